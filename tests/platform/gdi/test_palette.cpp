// Palettes: the system palette of a palette screen with its static colours,
// logical palettes realised into it (and the messages that follow), colours
// named through a palette on palette and true-colour screens, palette animation
// that recolours what is drawn without drawing, raster operations on palette
// indices, and the graphics calls that the desktop's faults make fail.
#include "user_fixture.h"

#include "gdi/graphics.h"
#include "tests/support/picture.h"
#include "w32test.h"

#include <cstring>
#include <vector>

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

class Palettes : public UserDesktop {
protected:
    // The backdrop's kind of palette: the system palette's entries, a reserved
    // entry 32 and reserved blue shades from 33 on.
    HPALETTE MakePalette(HDC dc, int shades) {
        std::vector<unsigned char> record(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
        LOGPALETTE *lp = (LOGPALETTE *)record.data();
        lp->palVersion = 0x300;
        lp->palNumEntries = 256;
        GetSystemPaletteEntries(dc, 0, 256, lp->palPalEntry);
        lp->palPalEntry[32] = {250, 250, 250, PC_RESERVED};
        for (int i = 0; i < shades; i++) lp->palPalEntry[33 + i] = {0, 0, (BYTE)(254 - i), PC_RESERVED};
        return CreatePalette(lp);
    }
    void Fill(HDC dc, RECT r, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    int Sent(UINT msg) const { return (int)Logged(msg).size(); }
};

TEST_F(Palettes, APaletteScreenStartsWithTheStaticColours) {
    struct Case {
        int index;
        COLORREF colour;
    } statics[] = {{0, kBlack},
                   {1, RGB(128, 0, 0)},
                   {7, RGB(192, 192, 192)},
                   {8, RGB(192, 220, 192)},
                   {9, RGB(166, 202, 240)},
                   {10, kBlack},  // a free entry
                   {246, RGB(255, 251, 240)},
                   {248, RGB(128, 128, 128)},
                   {252, RGB(0, 0, 255)},
                   {255, kWhite}};
    Load("screen = 640x480, palette\n");
    HDC dc = GetDC(nullptr);
    PALETTEENTRY entries[256];
    ASSERT_EQ(GetSystemPaletteEntries(dc, 0, 256, entries), 256u);
    for (const Case &c : statics)
        EXPECT_EQ(RGB(entries[c.index].peRed, entries[c.index].peGreen, entries[c.index].peBlue), c.colour) << c.index;
    // A plain colour is drawn in the nearest static colour.
    Fill(dc, RECT{0, 0, 2, 2}, RGB(250, 10, 0));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    ReleaseDC(nullptr, dc);
}

// A brush of a colour between static ones is dithered on a palette screen, as
// the platform draws it: the dark grey brush is black and grey in a checkerboard;
// a true-colour screen shows the grey itself.
TEST_F(Palettes, ABrushThePaletteLacksIsDithered) {
    for (bool palette : {true, false}) {
        w32test::ResetDesktop();
        Load(palette ? "screen = 640x480, palette\n" : "");
        HDC dc = GetDC(nullptr);
        RECT area = {0, 0, 4, 4};
        FillRect(dc, &area, (HBRUSH)GetStockObject(DKGRAY_BRUSH));
        COLORREF even = GetPixel(dc, 0, 0), odd = even == kBlack ? RGB(128, 128, 128) : kBlack;
        if (palette) {
            EXPECT_TRUE(even == kBlack || even == RGB(128, 128, 128)) << even;
        }
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++) {
                COLORREF expected = !palette ? RGB(64, 64, 64) : (x + y) % 2 ? odd : even;
                EXPECT_EQ(GetPixel(dc, x, y), expected) << palette << " " << x << "," << y;
            }
        // A colour of the palette stays solid.
        FillRect(dc, &area, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
        EXPECT_EQ(GetPixel(dc, 1, 0), RGB(192, 192, 192));
        ReleaseDC(nullptr, dc);
    }
}

TEST_F(Palettes, ATrueColourScreenHasNoSystemPalette) {
    Load();
    HDC dc = GetDC(nullptr);
    PALETTEENTRY entries[4];
    memset(entries, 0x5A, sizeof entries);
    EXPECT_EQ(GetSystemPaletteEntries(dc, 0, 4, entries), 0u);
    EXPECT_EQ(entries[0].peRed, 0x5A);  // left as it was
    // PALETTEINDEX names the logical palette's entry all the same.
    HPALETTE palette = MakePalette(dc, 10);
    SelectPalette(dc, palette, FALSE);
    EXPECT_EQ(RealizePalette(dc), 0u);
    Fill(dc, RECT{0, 0, 2, 2}, PALETTEINDEX(35));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 252));
    ReleaseDC(nullptr, dc);
}

TEST_F(Palettes, RealisingTakesFreeEntriesOnceAndTellsTheWindows) {
    Load("screen = 640x480, palette\n");
    HWND w = MakeWindow(0, 0, 100, 100);
    Pump();
    log.clear();
    HDC dc = GetDC(w);
    HPALETTE palette = MakePalette(dc, 120);
    SelectPalette(dc, palette, FALSE);
    // Entry 32 and the 120 shades each take an entry of their own; the copied
    // system entries are there already.
    EXPECT_EQ(RealizePalette(dc), 121u);
    ASSERT_EQ(Sent(WM_PALETTECHANGED), 1);
    EXPECT_EQ(Logged(WM_PALETTECHANGED)[0].wParam, (WPARAM)w);
    EXPECT_EQ(RealizePalette(dc), 0u);  // nothing changes the second time
    EXPECT_EQ(Sent(WM_PALETTECHANGED), 1);
    Fill(dc, RECT{0, 0, 10, 10}, PALETTEINDEX(33));
    Fill(dc, RECT{10, 0, 20, 10}, PALETTEINDEX(152));
    Fill(dc, RECT{20, 0, 30, 10}, PALETTERGB(0, 0, 200));
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 254));
    EXPECT_EQ(GetPixel(dc, 15, 5), RGB(0, 0, 135));
    EXPECT_EQ(GetPixel(dc, 25, 5), RGB(0, 0, 200));  // the logical palette's nearest entry
    // Forced to the background, another palette takes no entry.
    HPALETTE other = MakePalette(dc, 5);
    PALETTEENTRY green = {0, 200, 0, PC_RESERVED};
    SetPaletteEntries(other, 32, 1, &green);
    SelectPalette(dc, other, TRUE);
    EXPECT_EQ(RealizePalette(dc), 0u);
    SelectPalette(dc, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
    ReleaseDC(w, dc);
    DeleteObject(other);
    DeleteObject(palette);
}

TEST_F(Palettes, AnimationRecoloursWhatIsDrawnWithoutDrawing) {
    Load("screen = 640x480, palette\n");
    HWND w = MakeWindow(0, 0, 100, 100);
    Pump();
    HDC dc = GetDC(w);
    HPALETTE palette = MakePalette(dc, 20);
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    Fill(dc, RECT{0, 0, 10, 10}, PALETTEINDEX(32));
    Fill(dc, RECT{10, 0, 20, 10}, PALETTEINDEX(0));
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(250, 250, 250));
    struct Case {
        UINT entry;
        PALETTEENTRY to;
        int x;
        COLORREF shown;
    } cases[] = {
        {32, {90, 90, 90, PC_RESERVED}, 5, RGB(90, 90, 90)},  // a reserved entry changes at once
        {32, {253, 253, 253, PC_RESERVED}, 5, RGB(253, 253, 253)},
        {0, {9, 9, 9, PC_RESERVED}, 15, kBlack},  // entry 0 is not reserved: nothing changes
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(AnimatePalette(palette, c.entry, 1, &c.to));
        EXPECT_EQ(GetPixel(dc, c.x, 5), c.shown) << c.entry;
    }
    // A picture shows the screen through the system palette as it is now.
    std::string file = sandbox + "/animated.png";
    ASSERT_TRUE(w32::WritePngFile(w32::Screen(), file));
    support::Picture picture = support::ReadPicture(file);
    EXPECT_TRUE(picture.indexed);
    EXPECT_EQ(picture.At(5, 5), 0xFDFDFDu);
    // The logical palette keeps the animated colour.
    PALETTEENTRY now;
    GetPaletteEntries(palette, 32, 1, &now);
    EXPECT_EQ(now.peRed, 253);
    SelectPalette(dc, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
    ReleaseDC(w, dc);
    DeleteObject(palette);
}

TEST_F(Palettes, TilesAndTheLogoCombineAsPaletteIndices) {
    Load("screen = 640x480, palette\n");
    HWND w = MakeWindow(0, 0, 100, 100);
    Pump();
    HDC dc = GetDC(w);
    HPALETTE palette = MakePalette(dc, 40);
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    // A monochrome tile: its 0 bits take the text colour, its 1 bits the background colour.
    HDC tile = CreateCompatibleDC(dc);
    unsigned char bits[2] = {0x40, 0};  // one row: 0 1 0 0 ...
    SelectObject(tile, CreateBitmap(4, 1, 1, 1, bits));
    SetTextColor(dc, PALETTEINDEX(40));
    SetBkColor(dc, PALETTEINDEX(32));
    BitBlt(dc, 0, 0, 4, 1, tile, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 247));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(250, 250, 250));
    // White on black in a buffer of the screen's kind, ORed over it: white stays
    // white, black leaves the tile as it was.
    HDC buffer = CreateCompatibleDC(dc);
    HBITMAP image = CreateCompatibleBitmap(dc, 4, 1);
    BITMAP bm;
    GetObjectA(image, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 8);
    SelectObject(buffer, image);
    Fill(buffer, RECT{0, 0, 4, 1}, kBlack);
    SetPixel(buffer, 0, 0, kWhite);
    BitBlt(dc, 0, 0, 4, 1, buffer, 0, 0, SRCPAINT);
    EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(250, 250, 250));
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 0, 247));
    DeleteDC(buffer);
    DeleteDC(tile);
    SelectPalette(dc, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
    ReleaseDC(w, dc);
}

TEST_F(Palettes, ActivationOffersThePaletteOnPaletteScreensOnly) {
    for (bool palette : {true, false}) {
        Load(palette ? "screen = 640x480, palette\n" : "");
        log.clear();
        HWND w = MakeWindow(0, 0, 100, 100);
        Pump();
        EXPECT_EQ(Sent(WM_QUERYNEWPALETTE), palette ? 1 : 0);
        DestroyWindow(w);
    }
}

TEST_F(Palettes, FaultsMakeGraphicsCallsFail) {
    Load("[faults]\ngdi CreateCompatibleBitmap = fail\ngdi CreatePalette = fail\n");
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 10, 10), nullptr);
    EXPECT_EQ(MakePalette(dc, 4), nullptr);
    HDC memory = CreateCompatibleDC(dc);
    EXPECT_NE(memory, nullptr);  // what the desktop does not name still works
    DeleteDC(memory);
    ReleaseDC(nullptr, dc);
}

}  // namespace
