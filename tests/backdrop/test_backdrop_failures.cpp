// When the backdrop's objects cannot all be made: without the logo buffer a
// pure blue backdrop with the text in white on blue cells and the same timing;
// a tile that does not load gives the same plain fill; without a palette the
// colour tile in its own colours and no twinkle. Shutdown releases what was
// made, fonts included.
#include "backdrop_fixture.h"

#include "backdrop/backdrop.h"
#include "tests/support/recorded.h"

using namespace backdrop_test;

namespace {

const int Width = 640, Height = 480;

class BackdropFailures : public BackdropTest {
protected:
    // Every pixel on the screen is pure blue or white.
    void ExpectOnlyBlueAndWhite() { EXPECT_EQ(ShownPixels(), Find(PureBlue).count + Find(White).count); }
};

TEST_F(BackdropFailures, WithoutTheLogoBufferTheBackdropIsPureBlue) {
    StartScreen(Width, Height, false, "[faults]\ngdi CreateCompatibleBitmap = fail\n");
    ASSERT_EQ(nullptr, ctx.logoBuffer.bitmap);
    EXPECT_EQ(ShownPixels(), Find(PureBlue).count);
    // "ZAFRO" drawn straight onto the window, white on blue cells.
    StepThrough({335, 700});
    EXPECT_EQ(PHASE_FIRST_WORD_RESTS, ctx.logoAnimation.phase);
    ExpectOnlyBlueAndWhite();
    const LogoLayout &l = ctx.logoLayout;
    Found white = Find(White);
    EXPECT_GT(white.count, 0);
    EXPECT_TRUE(white.Within(RECT{l.logoLeft, l.lineOneTop, Width, l.lineTwoTop}));
    // The same phases at the same times, to the end.
    StepThrough({1000, 1700, 2000, 2700, 2900, 4700});
    EXPECT_EQ(PHASE_LOGO_AT_CORNERS, ctx.logoAnimation.phase);
    StepAt(7661);
    EXPECT_EQ(PHASE_ENDED, ctx.logoAnimation.phase);
    ExpectOnlyBlueAndWhite();
}

TEST_F(BackdropFailures, ATileThatDoesNotLoadGivesThePlainFill) {
    StartScreen(Width, Height, true, "", NULL);  // no resources without the program's instance
    EXPECT_EQ(0, ctx.backdropTile.tileWidth);
    EXPECT_EQ(nullptr, ctx.backdropTile.dc);
    EXPECT_EQ(nullptr, ctx.logoBuffer.dc);
    EXPECT_EQ(ShownPixels(), Find(PureBlue).count);
    // The palette was built, but there is no tile to twinkle.
    ASSERT_NE(nullptr, ctx.backdropPalette);
    ctx.logoAnimation.phase = PHASE_ENDED;
    for (int tick = 0; tick < 30; tick++) {
        SendMessageA(ctx.mainWindow, WM_TIMER, TWINKLE_TIMER_ID, 0);
        EXPECT_TRUE(NothingToRepaint()) << tick;
    }
}

struct NoPalette {
    const char *name;
    int width;
    const char *faults;
};

std::ostream &operator<<(std::ostream &out, const NoPalette &c) { return out << c.name; }

const NoPalette NoPaletteCases[] = {
    {"WidthClass3", 1152, ""},
    {"TooNarrow", 480, ""},
    {"NarrowerThanATile", 20, ""},
    {"PaletteRecordNotAllocated", 1024, "[faults]\nalloc * = fail\n"},
};

class WithoutPalette : public BackdropFailures, public testing::WithParamInterface<NoPalette> {};

TEST_P(WithoutPalette, TheColourTileInItsOwnColoursAndNoTwinkle) {
    const NoPalette &c = GetParam();
    StartScreen(c.width, Height, true, c.faults);
    ASSERT_EQ(nullptr, ctx.backdropPalette);
    EXPECT_EQ(PureBlue, Pixel(0, 0));
    EXPECT_EQ(Black, Pixel(2, 2));
    RECT shown = Shown();
    EXPECT_EQ(PureBlue, Pixel((shown.right - 1) / 32 * 32, (shown.bottom - 1) / 32 * 32));  // the last tile's field
    StepThrough({335, 700, 1300, 1700, 2000, 2700, 2900, 4700});
    EXPECT_EQ(PHASE_LOGO_AT_CORNERS, ctx.logoAnimation.phase);
    EXPECT_EQ(0u, ctx.twinkleTimer);
    EXPECT_TRUE(support::RecordedEvents("settimer").empty());
    SendMessageA(ctx.mainWindow, WM_TIMER, TWINKLE_TIMER_ID, 0);
    EXPECT_EQ(TWINKLE_UNSEEDED, ctx.twinkle.countdown);
}

INSTANTIATE_TEST_SUITE_P(Screens, WithoutPalette, testing::ValuesIn(NoPaletteCases),
                         [](const testing::TestParamInfo<NoPalette> &info) { return info.param.name; });

// Shutdown deletes every object the backdrop made, the logo font that the
// buffer still held included.
TEST_F(BackdropFailures, ShutdownReleasesEveryObject) {
    StartScreen(Width, Height, true);
    StepThrough({335, 700, 1300, 1700, 2000, 2700, 2900, 3800, 4700, 7700});
    std::vector<HGDIOBJ> made = {ctx.backdropBrush, ctx.logoAnimation.clipRegion, ctx.backdropTile.bitmap,
                                 ctx.logoBuffer.bitmap, ctx.backdropPalette};
    for (HFONT font : ctx.logoFonts) made.push_back(font);
    HDC tileDc = ctx.backdropTile.dc, bufferDc = ctx.logoBuffer.dc;
    ReleaseBackdrop();
    for (size_t i = 0; i < made.size(); i++) EXPECT_EQ(0u, GetObjectType(made[i])) << i;
    EXPECT_EQ(0u, GetObjectType(tileDc));
    EXPECT_EQ(0u, GetObjectType(bufferDc));
    ResetSetupContext();  // nothing left for the fixture to release
}

}  // namespace
