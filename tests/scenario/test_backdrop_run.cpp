// The backdrop in a whole run of setup: the twinkle timer starts when the logo
// animation enters its last timed phase, 4,625 ms after CMD_START, on the main
// window, and is killed when the main window goes; a screen without a backdrop
// palette gets no timer.
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

using namespace support;

namespace {

struct ScreenCase {
    const char *name;
    const char *screen;
    bool twinkles;
};

std::ostream &operator<<(std::ostream &out, const ScreenCase &c) { return out << c.name; }

const ScreenCase ScreenCases[] = {
    {"Palette1024", "1024x768, palette", true},
    {"TrueColour800", "800x600", true},
    {"NoPaletteAt1152", "1152x864, palette", false},
};

class BackdropRun : public testing::TestWithParam<ScreenCase> {};

TEST_P(BackdropRun, TheTwinkleTimerRunsFromTheLastLogoPhaseToTheEnd) {
    const ScreenCase &c = GetParam();
    Sandbox sandbox;
    DesktopFile desktop = UsualDesktop();
    desktop.Desktop("screen", c.screen);
    RunResult run = sandbox.Install(SampleProduct(), desktop);
    const Transcript &t = run.transcript;
    ASSERT_FALSE(run.timedOut) << t.Dump();
    ASSERT_EQ(0, t.ExitCode()) << run.errors << t.Dump();

    std::vector<const Event *> started = t.All("settimer", "setup");
    if (!c.twinkles) {
        EXPECT_TRUE(started.empty()) << t.Dump();
        return;
    }
    ASSERT_EQ(1u, started.size()) << t.Dump();
    const Event *mainWindow = t.First("window", "class", "MYSETUP");
    ASSERT_NE(nullptr, mainWindow);
    EXPECT_EQ(mainWindow->Number("hwnd"), started[0]->Number("hwnd"));
    EXPECT_EQ(1, started[0]->Number("id"));
    EXPECT_EQ(60, started[0]->Number("period"));
    // CMD_START destroys the splash box; the last timed phase begins 4,625 ms
    // later, and the first dialog (the Windows check: the product has no
    // license) comes after the 7,660 ms of the animation.
    const Event *splashGone = t.First("destroy", "hwnd", std::to_string(t.Dialog("MYSPLASH")->Number("hwnd")));
    const Event *firstDialog = t.Dialog("MYWINCHK");
    ASSERT_NE(nullptr, splashGone);
    ASSERT_NE(nullptr, firstDialog);
    EXPECT_GE(started[0]->Time() - splashGone->Time(), 4625);
    EXPECT_LT(started[0]->Time(), firstDialog->Time());
    EXPECT_GE(firstDialog->Time() - splashGone->Time(), 7660);

    std::vector<const Event *> killed = t.All("killtimer", "setup");
    ASSERT_EQ(1u, killed.size()) << t.Dump();
    EXPECT_EQ(1, killed[0]->Number("id"));
    EXPECT_GT(killed[0]->Time(), firstDialog->Time());
}

INSTANTIATE_TEST_SUITE_P(Screens, BackdropRun, testing::ValuesIn(ScreenCases),
                         [](const testing::TestParamInfo<ScreenCase> &info) { return info.param.name; });

}  // namespace
