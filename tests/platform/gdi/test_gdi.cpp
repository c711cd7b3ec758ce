// The raster GDI: filling and reading pixels through window and memory device
// contexts, clipping to windows and regions, raster operations, device
// capabilities, and the images of resources.
#include "user_fixture.h"

#include "user/resources.h"
#include "test_ids.h"
#include "w32test.h"

namespace {

// The tests draw through a device context and read single pixels back, often through a second
// context, such as the screen's, to see where the drawing really landed. Window tests load a
// desktop, make windows and pump messages first, so that the initial painting is done before they
// draw. Tests that need no window draw into a memory context with a bitmap of known colour. A
// pixel that a context cannot reach reads as CLR_INVALID, which tells "clipped away" from "not
// changed".
const COLORREF kRed = RGB(255, 0, 0);
// A COLORREF keeps red in its low byte: kRed is 0x0000FF and kBlue 0xFF0000.
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

class Gdi : public UserDesktop {
protected:
    // FillRect takes the brush as an argument and never leaves it selected, so it can be deleted
    // at once.
    void Fill(HDC dc, RECT r, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    // A memory DC holding a colour bitmap of the size, filled with a colour.
    HDC Memory(int cx, int cy, COLORREF fill) {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // The bitmap is made to match the screen, not the new DC: a fresh memory DC holds a 1 x 1
        // monochrome bitmap, and a bitmap compatible with that would be monochrome too.
        SelectObject(dc, CreateCompatibleBitmap(screen, cx, cy));
        ReleaseDC(nullptr, screen);
        Fill(dc, RECT{0, 0, cx, cy}, fill);
        return dc;
    }
};

TEST_F(Gdi, FillRectLeavesTheRightAndBottomEdgesOut) {
    Load();
    HWND w = MakeWindow(10, 20, 40, 30);
    Pump();
    HDC dc = GetDC(w);
    // Covers x 2 to 4 and y 3 to 6. The probes take the first and last pixel inside, then the
    // nearest neighbours beyond each of the four edges.
    Fill(dc, RECT{2, 3, 5, 7}, kRed);
    struct Probe {
        int x, y;
        bool red;
    } probes[] = {{2, 3, true}, {4, 6, true}, {5, 6, false}, {4, 7, false}, {1, 3, false}, {2, 2, false}};
    for (const Probe &p : probes) EXPECT_EQ(GetPixel(dc, p.x, p.y) == kRed, p.red) << p.x << "," << p.y;
    // The window's client area sits on the screen at its position.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 12, 23), kRed);
    ReleaseDC(nullptr, screen);
    ReleaseDC(w, dc);
}

TEST_F(Gdi, DrawingStaysInsideTheWindowAndOutOfWindowsAbove) {
    Load();
    HWND below = MakeWindow(0, 0, 100, 100);
    HWND above = MakeWindow(50, 50, 100, 100);
    Pump();
    HDC screen = GetDC(nullptr);
    // Both pixels are read before the fill, so the test need not know what colour the desktop or
    // the upper window has there.
    COLORREF beside = GetPixel(screen, 120, 10);
    COLORREF covered = GetPixel(screen, 60, 60);
    HDC dc = GetDC(below);
    // The rectangle reaches beyond the window on all sides, so only clipping can keep the other
    // pixels as they were.
    Fill(dc, RECT{-20, -20, 300, 300}, kBlue);
    EXPECT_EQ(GetPixel(screen, 10, 10), kBlue);
    EXPECT_EQ(GetPixel(screen, 120, 10), beside);  // outside the window
    EXPECT_EQ(GetPixel(screen, 60, 60), covered);  // under the window above
    EXPECT_EQ(GetPixel(dc, 60, 60), CLR_INVALID);  // not visible through this DC
    EXPECT_EQ(GetPixel(dc, 200, 10), CLR_INVALID);
    ReleaseDC(below, dc);
    // Hiding the window above uncovers that part of the one below for repainting.
    ShowWindow(above, SW_HIDE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(below, &update, FALSE));
    // The windows overlap from 50,50 to the lower window's corner at 100,100, so the update area
    // starts at 50,50 rather than at the window's origin.
    EXPECT_EQ(update.left, 50);
    EXPECT_EQ(update.top, 50);
    ReleaseDC(nullptr, screen);
}

// What a window's DC reaches is worked out again after each change of the
// window tree, through a DC taken before the changes.
TEST_F(Gdi, DrawingFollowsEveryChangeOfTheWindowsAbove) {
    Load();
    HWND below = MakeWindow(0, 0, 100, 100);
    HWND other = MakeWindow(200, 0, 100, 100);
    Pump();
    HDC screen = GetDC(nullptr);
    HDC dc = GetDC(below);
    HWND added = nullptr;
    const struct {
        const char *change;
        bool reached;  // the pixel at 60,60 is drawn
    } steps[] = {
        {"nothing above", true}, {"moved over it", false},        {"hidden", true},
        {"shown again", false},  {"put at the bottom", true},     {"brought to the top", false},
        {"destroyed", true},     {"a new window over it", false}, {"its style without WS_VISIBLE", true},
    };
    COLORREF colour = kRed;
    // The steps build on each other and must stay in this order: "other" is moved, hidden, shown
    // and restacked before it is destroyed, and the last two steps work on "added".
    for (const auto &step : steps) {
        std::string change = step.change;
        if (change == "moved over it")
            SetWindowPos(other, nullptr, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (change == "hidden") ShowWindow(other, SW_HIDE);
        if (change == "shown again") ShowWindow(other, SW_SHOWNA);
        if (change == "put at the bottom") SetWindowPos(other, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        if (change == "brought to the top") SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        if (change == "destroyed") DestroyWindow(other);
        // Covers 40 to 89 both ways, which includes the probe at 60,60 but not the one at 10,10.
        if (change == "a new window over it") added = MakeWindow(40, 40, 50, 50);
        if (change == "its style without WS_VISIBLE")
            SetWindowLongPtrA(added, GWL_STYLE, GetWindowLongPtrA(added, GWL_STYLE) & ~(LONG_PTR)WS_VISIBLE);
        // The colour alternates so that a fill which fails to arrive cannot be mistaken for one
        // that does.
        colour = colour == kRed ? kBlue : kRed;
        // Read after the change and before the fill, so whatever the change itself did to the
        // screen is not taken for drawing.
        COLORREF before = GetPixel(screen, 60, 60);
        Fill(dc, RECT{0, 0, 100, 100}, colour);
        EXPECT_EQ(GetPixel(screen, 60, 60), step.reached ? colour : before) << step.change;
        // No window ever covers this pixel, so it shows that the fill worked even in the steps
        // where 60,60 must stay as it was.
        EXPECT_EQ(GetPixel(screen, 10, 10), colour) << step.change;
    }
    ReleaseDC(below, dc);
    ReleaseDC(nullptr, screen);
}

TEST_F(Gdi, PaintingErasesWithTheClassBrushAndValidates) {
    Load();
    HWND w = MakeWindow(0, 0, 20, 20);
    // Drops the messages of the window's creation, so the counts below belong to this one round of
    // painting.
    log.clear();
    Pump();
    EXPECT_EQ(Logged(WM_PAINT).size(), 1u);
    EXPECT_EQ(Logged(WM_ERASEBKGND).size(), 1u);
    HDC dc = GetDC(w);
    EXPECT_EQ(GetPixel(dc, 5, 5), kWhite);  // the class's white brush
    ReleaseDC(w, dc);
    InvalidateRect(w, nullptr, FALSE);
    log.clear();
    Pump();
    EXPECT_EQ(Logged(WM_PAINT).size(), 1u);
    EXPECT_EQ(Logged(WM_ERASEBKGND).size(), 0u);  // no erase was asked
    RECT r;
    // An empty update area shows that the paint validated the window; otherwise WM_PAINT would
    // keep coming.
    EXPECT_FALSE(GetUpdateRect(w, &r, FALSE));
}

TEST_F(Gdi, RasterOperations) {
    Load();
    // The blue bytes 0x33 and 0x55 hold all four pairings of a source and a destination bit. AND
    // gives 0x11, OR 0x77 and XOR 0x66, so no two of these operations can be confused.
    const COLORREF source = RGB(0xF0, 0x0F, 0x33), dest = RGB(0x3C, 0x3C, 0x55), pattern = RGB(1, 2, 3);
    struct Case {
        const char *name;
        DWORD rop;
        // Expected values are masked to 24 bits where needed, because ~ also sets the top byte,
        // which is zero in the colours that GetPixel returns.
        COLORREF result;
    } cases[] = {
        {"SRCCOPY", SRCCOPY, source},
        {"SRCPAINT", SRCPAINT, (source | dest) & 0xFFFFFF},
        {"SRCAND", SRCAND, source & dest},
        {"SRCINVERT", SRCINVERT, (source ^ dest) & 0xFFFFFF},
        {"NOTSRCCOPY", NOTSRCCOPY, ~source & 0xFFFFFF},
        {"DSTINVERT", DSTINVERT, ~dest & 0xFFFFFF},
        {"PATCOPY", PATCOPY, pattern},
        {"BLACKNESS", BLACKNESS, kBlack},
        {"WHITENESS", WHITENESS, kWhite},
    };
    HDC from = Memory(4, 4, source);
    for (const Case &c : cases) {
        // Each operation starts from a fresh destination, since the one before has overwritten its
        // block.
        HDC to = Memory(4, 4, dest);
        HBRUSH brush = CreateSolidBrush(pattern);
        HGDIOBJ old = SelectObject(to, brush);
        // The block covers pixels 1 and 2 both ways: 1,1 and 2,2 are its corners, and 3,3 is the
        // first pixel past it.
        EXPECT_TRUE(BitBlt(to, 1, 1, 2, 2, from, 0, 0, c.rop)) << c.name;
        EXPECT_EQ(GetPixel(to, 1, 1), c.result) << c.name;
        EXPECT_EQ(GetPixel(to, 2, 2), c.result) << c.name;
        EXPECT_EQ(GetPixel(to, 3, 3), dest) << c.name;  // outside the block
        // A brush still selected into a DC must not be deleted, so the old one goes back first.
        SelectObject(to, old);
        DeleteObject(brush);
    }
}

TEST_F(Gdi, MonochromeAndColourConvertThroughTheDcColours) {
    Load();
    HDC mono = CreateCompatibleDC(nullptr);
    HBITMAP bits = CreateCompatibleBitmap(mono, 2, 1);  // like the DC's 1 x 1 default: monochrome
    BITMAP bm;
    ASSERT_EQ(GetObjectA(bits, sizeof bm, &bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    SelectObject(mono, bits);
    SetPixel(mono, 0, 0, kWhite);
    SetPixel(mono, 1, 0, kBlack);
    HDC colour = Memory(2, 1, kBlack);
    SetBkColor(colour, kRed);
    SetTextColor(colour, kBlue);
    // The colours that replace white and black are those of the destination DC, set just above.
    BitBlt(colour, 0, 0, 2, 1, mono, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(colour, 0, 0), kRed);   // white takes the background colour
    EXPECT_EQ(GetPixel(colour, 1, 0), kBlue);  // black the text colour
    // To monochrome: the source's background colour becomes white.
    SetBkColor(colour, kBlue);
    BitBlt(mono, 0, 0, 2, 1, colour, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mono, 0, 0), kBlack);
    EXPECT_EQ(GetPixel(mono, 1, 0), kWhite);
}

TEST_F(Gdi, RegionsCombineAndClip) {
    Load();
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn writes into an existing region, so an empty one is made to receive the results.
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        int kind;
        // The probes at 0, 7 and 12 on the diagonal lie in a only, in both, and in b only. The
        // overlap, 5 to 9, is a single rectangle and so a simple region; the union, the difference
        // and the exclusive part are not. RGN_COPY takes a and ignores b.
        bool at0, at7, at12;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, false, true, false},   {RGN_OR, COMPLEXREGION, true, true, true},
        {RGN_DIFF, COMPLEXREGION, true, false, false}, {RGN_XOR, COMPLEXREGION, true, false, true},
        {RGN_COPY, SIMPLEREGION, true, true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CombineRgn(r, a, b, c.mode), c.kind) << c.mode;
        EXPECT_EQ(PtInRegion(r, 0, 0) != 0, c.at0) << c.mode;
        EXPECT_EQ(PtInRegion(r, 7, 7) != 0, c.at7) << c.mode;
        EXPECT_EQ(PtInRegion(r, 12, 12) != 0, c.at12) << c.mode;
    }
    EXPECT_EQ(OffsetRgn(a, 100, 0), SIMPLEREGION);
    RECT box;
    GetRgnBox(a, &box);
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(box.right, 110);
    // Replaces the moved region altogether; it now covers pixels 1 and 2 both ways.
    EXPECT_TRUE(SetRectRgn(a, 1, 1, 3, 3));
    HDC dc = Memory(5, 5, kBlack);
    EXPECT_EQ(SelectClipRgn(dc, a), SIMPLEREGION);
    Fill(dc, RECT{0, 0, 5, 5}, kRed);
    EXPECT_EQ(GetPixel(dc, 1, 1), kRed);
    EXPECT_EQ(GetPixel(dc, 3, 3), CLR_INVALID);  // outside the clip region
    SelectClipRgn(dc, nullptr);
    // With the clip region gone the pixel can be read, and black proves that the red fill never
    // touched it.
    EXPECT_EQ(GetPixel(dc, 3, 3), kBlack);
}

TEST_F(Gdi, DeviceCapabilitiesFollowTheDesktop) {
    struct Case {
        const char *screen;
        int width, bits, palette, reserved;
        bool rcPalette;
    } cases[] = {
        {"screen = 1024x768, palette\n", 1024, 8, 256, 20, true},
        {"screen = 800x600\n", 800, 24, 0, 0, false},
    };
    for (const Case &c : cases) {
        // The screen's mode belongs to the loaded desktop, so each case needs a new one.
        w32test::ResetDesktop();
        w32test::LoadDesktop(std::string("[desktop]\ndrive C = c\n") + c.screen, sandbox);
        HDC dc = GetDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width);
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), c.bits);
        EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), c.palette);
        EXPECT_EQ(GetDeviceCaps(dc, NUMRESERVED), c.reserved);
        EXPECT_EQ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0, c.rcPalette);
        RECT r;
        GetWindowRect(GetDesktopWindow(), &r);
        // The desktop window, the system metrics and the device capabilities must all report the
        // same width.
        EXPECT_EQ(r.right, c.width);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.width);
        ReleaseDC(nullptr, dc);
    }
}

TEST_F(Gdi, StockObjectsAndDeletion) {
    Load();
    HDC dc = Memory(3, 1, kWhite);
    struct Case {
        int stock;
        COLORREF colour;
    } cases[] = {{BLACK_BRUSH, kBlack},
                 {DKGRAY_BRUSH, RGB(64, 64, 64)},
                 {GRAY_BRUSH, RGB(128, 128, 128)},
                 {WHITE_BRUSH, kWhite}};
    for (const Case &c : cases) {
        RECT r = {0, 0, 1, 1};
        FillRect(dc, &r, (HBRUSH)GetStockObject(c.stock));
        EXPECT_EQ(GetPixel(dc, 0, 0), c.colour) << c.stock;
    }
    RECT all = {0, 0, 3, 1};
    Fill(dc, all, kRed);
    FillRect(dc, &all, (HBRUSH)GetStockObject(NULL_BRUSH));
    EXPECT_EQ(GetPixel(dc, 2, 0), kRed);  // the hollow brush paints nothing
    // Deleting a stock object reports success but does nothing: the next line still gets the
    // brush.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
    // A bitmap in a DC is not deleted; once deselected it is.
    HBITMAP held = (HBITMAP)SelectObject(dc, CreateCompatibleBitmap(dc, 1, 1));
    // Selecting returns the bitmap that was there before. The first call hands out the 3 x 1
    // bitmap; this one puts it back and returns the new bitmap, leaving "held" in the DC and
    // "replacement" free.
    HBITMAP replacement = (HBITMAP)SelectObject(dc, held);
    EXPECT_FALSE(DeleteObject(held));
    EXPECT_TRUE(DeleteObject(replacement));
    // The handle died with the first deletion, so a second one must fail.
    EXPECT_FALSE(DeleteObject(replacement));
}

TEST_F(Gdi, BlackRectangleRepaintsBlackOverWhatWasDrawn) {
    Load();
    HWND d = CreateDialogParamA((HINSTANCE)1, "TESTDLG", nullptr, LoggingDialogProc, 0);
    ShowWindow(d, SW_SHOW);
    Pump(d);
    HWND bar = GetDlgItem(d, IDC_BAR);
    HDC dc = GetDC(bar);
    EXPECT_EQ(GetPixel(dc, 100, 5), kBlack);
    // Painted straight onto the control, outside any WM_PAINT, so the blue lasts only until the
    // control is next repainted.
    Fill(dc, RECT{0, 2, 100, 12}, kBlue);
    EXPECT_EQ(GetPixel(dc, 50, 5), kBlue);
    ShowWindow(d, SW_SHOW);  // already shown: nothing to repaint
    Pump(d);
    EXPECT_EQ(GetPixel(dc, 50, 5), kBlue);
    InvalidateRect(bar, nullptr, TRUE);
    // Sends the paint at once, so no message loop is needed before the pixel is read.
    UpdateWindow(bar);
    EXPECT_EQ(GetPixel(dc, 50, 5), kBlack);
    ReleaseDC(bar, dc);
}

TEST_F(Gdi, IconsComeFromTheResourcesWithTheirTransparency) {
    Load();
    HICON icon = LoadIconA((HINSTANCE)1, MAKEINTRESOURCEA(IDI_TEST));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconA((HINSTANCE)1, MAKEINTRESOURCEA(IDI_TEST)), icon);  // shared
    EXPECT_EQ(LoadIconA((HINSTANCE)1, MAKEINTRESOURCEA(999)), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    // Green is none of the icon's expected colours, so a transparent pixel can be told from a
    // painted one. The four probes below take one pixel from each quarter.
    HDC dc = Memory(32, 32, RGB(0, 128, 0));
    EXPECT_TRUE(DrawIcon(dc, 0, 0, icon));
    EXPECT_EQ(GetPixel(dc, 3, 3), kRed);
    EXPECT_EQ(GetPixel(dc, 20, 3), RGB(0, 128, 0));  // transparent: what was there
    EXPECT_EQ(GetPixel(dc, 3, 20), kBlue);
    EXPECT_EQ(GetPixel(dc, 20, 20), kWhite);
}

TEST_F(Gdi, BitmapFilesOfEachDepth) {
    // A 2 x 2 bitmap file: one of 1, 4 and 24 bits per pixel, bottom row first.
    auto file = [](int bpp, const std::vector<unsigned char> &table, const std::vector<unsigned char> &rows) {
        std::string d = "BM";
        // Appends the lowest n bytes of v, low byte first, as the format wants: put(40, 4) adds
        // 40, 0, 0, 0.
        auto put = [&d](uint32_t v, int n) {
            for (int i = 0; i < n; i++) d += (char)(v >> (8 * i));
        };
        // The pixels follow the 14-byte file header, the 40-byte information header and the colour
        // table. With two table entries of 4 bytes they start at 54 + 8 = 62.
        uint32_t offset = 54 + (uint32_t)table.size();
        put(offset + (uint32_t)rows.size(), 4);
        put(0, 4);
        put(offset, 4);
        put(40, 4);
        put(2, 4);
        put(2, 4);
        put(1, 2);
        put((uint32_t)bpp, 2);
        put(0, 4);
        put((uint32_t)rows.size(), 4);
        put(0, 4);
        put(0, 4);
        // A table entry is 4 bytes, so this is the number of colours: 2, 3 and 0 in the cases
        // below.
        put((uint32_t)table.size() / 4, 4);
        put(0, 4);
        d.append(table.begin(), table.end());
        d.append(rows.begin(), rows.end());
        return d;
    };
    // Each row is padded to 4 bytes: two 24-bit pixels take 6 and fill 8. In the 4-bit case the
    // bottom row's 0x12 means entry 1, then entry 2, so the bottom right is entry 2; the table
    // stores blue first, which makes that entry blue.
    struct Case {
        int bpp;
        std::string data;
        COLORREF topLeft, bottomRight;
    } cases[] = {
        {1, file(1, {0, 0, 0, 0, 255, 255, 255, 0}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}), kWhite, kWhite},
        {4, file(4, {0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}, {0x12, 0, 0, 0, 0x21, 0, 0, 0}), kBlue, kBlue},
        {24, file(24, {}, {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0}), kRed, kRed},
    };
    for (const Case &c : cases) {
        std::unique_ptr<w32::Surface> image;
        ASSERT_TRUE(w32::DecodeBmp(c.data, image)) << c.bpp;
        EXPECT_EQ(image->width, 2);
        EXPECT_EQ(image->bitsPerPixel, c.bpp);
        // Row 0 is the top of the image but comes last in the file, so this fails if the decoder
        // does not turn the rows over.
        EXPECT_EQ(image->At(0, 0), c.topLeft) << c.bpp;
        EXPECT_EQ(image->At(1, 1), c.bottomRight) << c.bpp;
    }
    std::unique_ptr<w32::Surface> image;
    // The signature is right but the headers are cut short; the decoder must refuse it instead of
    // reading on.
    EXPECT_FALSE(w32::DecodeBmp("BM and then nothing", image));
}

}  // namespace
