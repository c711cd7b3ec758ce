// The twinkle with the virtual clock: the rest, the pick, the glow's ramp by
// palette animation on a palette screen (the picture changes, nothing is
// repainted) or by repaints in grey on a true-colour screen, the glyph going
// back to black, and where a pick may fall.
#include "backdrop_fixture.h"

#include "backdrop/backdrop.h"

#include <algorithm>
#include <vector>

using namespace backdrop_test;

namespace {

const int Width = 640, Height = 480;
const BYTE Ramp[16] = {253, 253, 253, 253, 252, 250, 240, 230, 210, 190, 170, 150, 120, 90, 60, 30};

class Twinkle : public BackdropTest {
protected:
    // The backdrop as the animation leaves it.
    void StartEnded(bool palette, int width = Width, int height = Height) {
        StartScreen(width, height, palette);
        ctx.logoAnimation.phase = PHASE_ENDED;
        ctx.logoAnimation.fontIndex = LOGO_FONT_COUNT - 1;
        InvalidateRect(ctx.mainWindow, NULL, TRUE);
        UpdateWindow(ctx.mainWindow);
    }
    // One tick as the message loop delivers it; the rectangle it asked to
    // repaint (empty when none), then the repaint.
    RECT TickAndRepaint() {
        SendMessageA(ctx.mainWindow, WM_TIMER, TWINKLE_TIMER_ID, 0);
        RECT update = {0, 0, 0, 0};
        if (!GetUpdateRect(ctx.mainWindow, &update, FALSE)) update = RECT{0, 0, 0, 0};
        UpdateWindow(ctx.mainWindow);
        return update;
    }
    COLORREF Glyph() { return Pixel(ctx.twinkle.tileLeft + 2, ctx.twinkle.tileTop + 2); }
    // A top-level window standing for the current dialog.
    HWND MakeDialog(RECT r) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "TWINKLEDIALOG";
        RegisterClassA(&windowClass);
        HWND dialog = CreateWindowExA(0, "TWINKLEDIALOG", "dialog", WS_POPUP, r.left, r.top, r.right - r.left,
                                      r.bottom - r.top, ctx.mainWindow, NULL, NULL, NULL);
        ShowWindow(dialog, SW_SHOW);
        ctx.currentDialog = dialog;
        return dialog;
    }
};

bool IsEmpty(const RECT &r) { return r.right <= r.left || r.bottom <= r.top; }

class TwinkleStates : public Twinkle, public testing::WithParamInterface<bool> {};

TEST_P(TwinkleStates, RestPickRampAndBlackAgain) {
    bool palette = GetParam();
    StartEnded(palette);
    // Six ticks of rest after seeding; nothing drawn.
    for (int tick = 1; tick <= 6; tick++) {
        EXPECT_TRUE(IsEmpty(TickAndRepaint())) << tick;
        EXPECT_EQ(-1 - tick, ctx.twinkle.countdown);
    }
    for (int twinkle = 0; twinkle < 2; twinkle++) {
        SCOPED_TRACE(twinkle);
        // The pick: a whole tile, repainted with its glyph at 253.
        RECT picked = TickAndRepaint();
        ASSERT_EQ(16, ctx.twinkle.countdown);
        int left = ctx.twinkle.tileLeft, top = ctx.twinkle.tileTop;
        EXPECT_EQ(0, left % 32);
        EXPECT_EQ(0, top % 32);
        EXPECT_LE(left + 32, Width);
        EXPECT_LE(top + 32, Height);
        EXPECT_EQ(left, picked.left);
        EXPECT_EQ(top, picked.top);
        EXPECT_EQ(left + 33, picked.right);
        EXPECT_EQ(top + 33, picked.bottom);
        EXPECT_EQ(RGB(253, 253, 253), Glyph());
        COLORREF field = Pixel(left, top);
        // The glow fades: the palette entry alone on a palette screen, a repaint
        // of the tile in grey elsewhere.
        for (int step = 1; step < 16; step++) {
            RECT update = TickAndRepaint();
            EXPECT_EQ(palette, IsEmpty(update)) << step;
            BYTE level = Ramp[step];
            EXPECT_EQ(RGB(level, level, level), Glyph()) << step;
            EXPECT_EQ(field, Pixel(left, top)) << step;
        }
        // The glow is over: the tile is repainted with a black glyph.
        EXPECT_FALSE(IsEmpty(TickAndRepaint()));
        EXPECT_EQ(0, ctx.twinkle.countdown);
        EXPECT_EQ(Black, Glyph());
        // Seven ticks of rest, then the next pick.
        for (int tick = 1; tick <= 7; tick++) EXPECT_TRUE(IsEmpty(TickAndRepaint())) << tick;
        EXPECT_EQ(-7, ctx.twinkle.countdown);
    }
}

// A tile repainted alone, as the twinkle has it repainted, comes out as the
// repaint of the whole screen shows it: the field's shade across the whole
// screen, the tiles at the edges of the repainted part, and the lines of the
// logo that cross the tile. Each tile is spoilt on the screen first, so a
// repaint that leaves anything out shows.
TEST_P(TwinkleStates, ATileRepaintedAloneMatchesTheWholeRepaint) {
    StartEnded(GetParam());
    RECT shown = Shown();
    HDC screen = GetDC(NULL);
    std::vector<COLORREF> whole;
    for (int y = shown.top; y < shown.bottom; y++)
        for (int x = shown.left; x < shown.right; x++) whole.push_back(GetPixel(screen, x + origin_.x, y + origin_.y));
    auto wholeAt = [&](int x, int y) { return whole[(size_t)(y - shown.top) * (shown.right - shown.left) + (x - shown.left)]; };
    HBRUSH spoil = CreateSolidBrush(RGB(255, 0, 0));
    int tile = ctx.backdropTile.tileWidth;
    ASSERT_GT(tile, 0);
    int differing = 0;
    for (int top = 0; top < Height; top += tile) {
        for (int left = 0; left < Width; left += tile) {
            RECT part = {left, top, left + tile + 1, top + tile + 1};
            HDC dc = GetDC(ctx.mainWindow);
            FillRect(dc, &part, spoil);
            ReleaseDC(ctx.mainWindow, dc);
            InvalidateRect(ctx.mainWindow, &part, TRUE);
            UpdateWindow(ctx.mainWindow);
            for (int y = std::max<int>(top, shown.top); y < std::min<int>(part.bottom, shown.bottom); y++)
                for (int x = std::max<int>(left, shown.left); x < std::min<int>(part.right, shown.right); x++)
                    if (GetPixel(screen, x + origin_.x, y + origin_.y) != wholeAt(x, y) && differing++ < 5)
                        ADD_FAILURE() << "the pixel at " << x << "," << y << " of the tile at " << left << "," << top;
        }
    }
    EXPECT_EQ(0, differing);
    DeleteObject(spoil);
    ReleaseDC(NULL, screen);
}

INSTANTIATE_TEST_SUITE_P(Palette, TwinkleStates, testing::Bool(), [](const testing::TestParamInfo<bool> &info) {
    return info.param ? "PaletteScreen" : "TrueColourScreen";
});

// Picks never fall strictly inside the visible dialog; a corner on its edge
// may be picked. With the dialog hidden they do fall inside.
TEST_F(Twinkle, NeverPicksStrictlyInsideTheVisibleDialog) {
    StartEnded(true);
    RECT inside = {96, 64, Width - 96, Height - 64};  // edges on tile corners
    HWND dialog = MakeDialog(inside);
    GetWindowRect(dialog, &inside);
    int onEdge = 0, insideWhenHidden = 0;
    for (int pick = 0; pick < 300; pick++) {
        if (pick == 200) ShowWindow(dialog, SW_HIDE);
        ctx.twinkle.countdown = -7;
        TickAndRepaint();
        ASSERT_EQ(16, ctx.twinkle.countdown);
        int x = ctx.twinkle.tileLeft, y = ctx.twinkle.tileTop;
        bool strictlyInside = inside.left < x && x < inside.right && inside.top < y && y < inside.bottom;
        bool edge = !strictlyInside && x >= inside.left && x <= inside.right && y >= inside.top && y <= inside.bottom;
        if (pick < 200) {
            EXPECT_FALSE(strictlyInside) << x << "," << y;
            if (edge) onEdge++;
        } else if (strictlyInside) {
            insideWhenHidden++;
        }
    }
    EXPECT_GT(onEdge, 0);
    EXPECT_GT(insideWhenHidden, 0);
}

// A dialog covering every tile corner: the pick gives up for that tick
// instead of trying forever, and picks again once the dialog is gone.
TEST_F(Twinkle, ADialogCoveringEveryCornerDoesNotHang) {
    StartEnded(true);
    HWND dialog = MakeDialog(RECT{-1, -1, Width + 1, Height + 1});
    for (int tick = 0; tick < 5; tick++) {
        ctx.twinkle.countdown = -7;
        EXPECT_TRUE(IsEmpty(TickAndRepaint()));
        EXPECT_EQ(-8, ctx.twinkle.countdown);
    }
    EXPECT_TRUE(IsEmpty(TickAndRepaint()));  // still waiting to pick
    DestroyWindow(dialog);
    TickAndRepaint();
    EXPECT_EQ(16, ctx.twinkle.countdown);
}

// A screen lower than a tile has no whole tile to twinkle: nothing is picked
// and nothing divides by zero; the animation runs to its end as usual.
TEST_F(Twinkle, AScreenLowerThanATileNeverTwinkles) {
    StartScreen(Width, 20, true);
    ASSERT_NE(nullptr, ctx.backdropPalette);
    StepThrough({335, 700, 1300, 1700, 2000, 2300, 2700, 2900, 3500, 4700, 7700});
    EXPECT_EQ(PHASE_ENDED, ctx.logoAnimation.phase);
    ValidateRect(ctx.mainWindow, NULL);  // what the steps left to repaint
    for (int tick = 0; tick < 30; tick++) EXPECT_TRUE(IsEmpty(TickAndRepaint())) << tick;
    EXPECT_EQ(-8, ctx.twinkle.countdown);
}

// The palette messages: one caused by the main window itself realises nothing;
// when another window realises a palette of its own, the WM_PALETTECHANGED that
// it causes makes the backdrop realise its palette again and repaint.
TEST_F(Twinkle, PaletteMessagesRealiseTheBackdropPalette) {
    StartEnded(true);
    EXPECT_EQ(0, SendMessageA(ctx.mainWindow, WM_PALETTECHANGED, (WPARAM)ctx.mainWindow, 0));
    EXPECT_TRUE(NothingToRepaint());
    COLORREF shade = Pixel(200, 0);

    HWND other = MakeDialog(RECT{0, 0, 100, 100});
    struct {
        WORD version, count;
        PALETTEENTRY entries[200];
    } record = {0x300, 200, {}};
    for (int i = 0; i < 200; i++) record.entries[i] = PALETTEENTRY{(BYTE)i, 200, 10, PC_NOCOLLAPSE};
    HPALETTE greens = CreatePalette((const LOGPALETTE *)&record);
    HDC dc = GetDC(other);
    HPALETTE previous = SelectPalette(dc, greens, FALSE);
    ASSERT_GT(RealizePalette(dc), 0u);
    SelectPalette(dc, previous, FALSE);
    ReleaseDC(other, dc);

    EXPECT_FALSE(NothingToRepaint());
    UpdateWindow(ctx.mainWindow);
    EXPECT_EQ(shade, Pixel(200, 0));
    DestroyWindow(other);
    DeleteObject(greens);
}

}  // namespace
