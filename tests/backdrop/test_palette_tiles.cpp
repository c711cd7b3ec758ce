// The backdrop palette and the tiles by screen width: which widths get a
// palette and how many shades, the tile that is drawn, and the shade read back
// at the screen's corners and in a repaint of part of the screen.
#include "backdrop_fixture.h"

#include "backdrop/backdrop.h"

using namespace backdrop_test;

namespace {

const int ScreenHeight = 480;
const int TileSize = 32;

struct WidthCase {
    int width;
    bool palette;    // a palette device
    int shadeCount;  // 0: no backdrop palette
    DWORD step;      // the shades' step in ten-thousandths of a blue level
};

std::ostream &operator<<(std::ostream &out, const WidthCase &c) {
    return out << c.width << (c.palette ? " palette" : " true colour");
}

std::vector<WidthCase> WidthCases() {
    struct Width {
        int width, shadeCount;
        DWORD step;
    } widths[] = {{480, 0, 0},       {481, 120, 16000},  {639, 120, 16000},  {640, 120, 16000},
                  {800, 114, 16842}, {959, 114, 16842},  {960, 120, 16000},  {1119, 120, 16000},
                  {1152, 0, 0},      {1280, 128, 15000}, {1439, 128, 15000}, {1440, 0, 0}};
    std::vector<WidthCase> cases;
    for (bool palette : {true, false})
        for (const Width &w : widths) cases.push_back({w.width, palette, w.shadeCount, w.step});
    return cases;
}

// The blue of the shade entry that a tile at (x, y) gets when the range
// (0, 0)-(right, bottom) is painted.
int ShadeBlue(const WidthCase &c, int x, int y, int right, int bottom) {
    unsigned shade = (unsigned)((y + x / 3) * c.shadeCount) / (unsigned)(bottom + right / 3);
    return 255 - (int)((10000 + shade * c.step) / 10000);
}

class PaletteAndTiles : public BackdropTest, public testing::WithParamInterface<WidthCase> {};

TEST_P(PaletteAndTiles, ShadesTheTilesAcrossTheScreen) {
    const WidthCase &c = GetParam();
    StartScreen(c.width, ScreenHeight, c.palette);
    bool shaded = c.shadeCount > 0;
    ASSERT_EQ(shaded, ctx.backdropPalette != NULL);
    EXPECT_EQ(c.palette, ctx.isPaletteDevice != FALSE);
    if (shaded) {
        EXPECT_EQ(c.shadeCount, ctx.shadeCount);
    }
    EXPECT_EQ(TileSize, ctx.backdropTile.tileWidth);
    EXPECT_EQ(TileSize, ctx.backdropTile.tileHeight);

    // The glyph is black on both tiles; the field is the colour tile's pure blue
    // or the shade of the tile's place, from 254 at the top-left corner on.
    EXPECT_EQ(Black, Pixel(2, 2));
    RECT shown = Shown();
    EXPECT_EQ(Black, Pixel((shown.right / TileSize - 1) * TileSize + 2, (shown.bottom / TileSize - 1) * TileSize + 2));
    // The corners of what the screen shows of the client area.
    int lastX = (shown.right - 1) / TileSize * TileSize, lastY = (shown.bottom - 1) / TileSize * TileSize;
    struct Corner {
        int x, y;
    } corners[] = {{0, 0}, {lastX, 0}, {0, lastY}, {lastX, lastY}};
    for (const Corner &corner : corners) {
        COLORREF expected = shaded ? RGB(0, 0, ShadeBlue(c, corner.x, corner.y, c.width, ScreenHeight)) : PureBlue;
        EXPECT_EQ(expected, Pixel(corner.x, corner.y)) << corner.x << "," << corner.y;
    }
    if (shaded) {
        EXPECT_EQ(RGB(0, 0, 254), Pixel(0, 0));
    }
}

// A repaint of part of the screen shades its tiles against that part: darker
// than the same tiles painted for the whole screen.
TEST_P(PaletteAndTiles, ShadesAPartialRepaintAgainstItsRange) {
    const WidthCase &c = GetParam();
    StartScreen(c.width, ScreenHeight, c.palette);
    int left = c.width / 2, top = ScreenHeight / 2, right = left + 2 * TileSize, bottom = top + 2 * TileSize;
    int x = left / TileSize * TileSize, y = top / TileSize * TileSize;
    COLORREF before = Pixel(x, y);

    HDC dc = GetDC(ctx.mainWindow);
    HPALETTE previous = NULL;
    if (ctx.backdropPalette) {
        previous = SelectPalette(dc, ctx.backdropPalette, FALSE);
        RealizePalette(dc);
    }
    PaintTiles(dc, left, top, right, bottom);
    if (previous) SelectPalette(dc, previous, FALSE);
    ReleaseDC(ctx.mainWindow, dc);

    if (c.shadeCount == 0) {
        EXPECT_EQ(PureBlue, Pixel(x, y));
        return;
    }
    EXPECT_EQ(RGB(0, 0, ShadeBlue(c, x, y, c.width, ScreenHeight)), before);
    EXPECT_EQ(RGB(0, 0, ShadeBlue(c, x, y, right, bottom)), Pixel(x, y));
    EXPECT_LT(GetBValue(Pixel(x, y)), GetBValue(before));
}

INSTANTIATE_TEST_SUITE_P(Widths, PaletteAndTiles, testing::ValuesIn(WidthCases()));

}  // namespace
