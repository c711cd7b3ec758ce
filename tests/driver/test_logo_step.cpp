// LogoStep: the phase moves on by at most one per step and only past a phase's
// end, fraction and fontIndex follow the elapsed time, the twinkle timer starts
// with phase 8 when there is a palette, and CMD_LICENSE is posted once.
#include "tests/base/window_fixture.h"

#include "backdrop/backdrop.h"
#include "driver/commands.h"

using namespace window_test;

namespace {

struct StepCase {
    int phase;
    DWORD elapsed;
    int phaseAfter;
    int fraction;
    int fontIndex;
    WPARAM posted;
};

std::ostream &operator<<(std::ostream &out, const StepCase &c) {
    return out << "phase " << c.phase << " at " << c.elapsed << " ms";
}

const StepCase StepCases[] = {
    {0, 0, 0, -1, 0, CMD_LOGO_STEP},  // no phase start yet: nothing measured
    {0, 10, 1, 3, 0, CMD_LOGO_STEP},
    {1, 335, 1, 127, 0, CMD_LOGO_STEP},
    {1, 671, 1, 256, 0, CMD_LOGO_STEP},  // a phase ends only once its end has passed
    {1, 672, 2, 0, 0, CMD_LOGO_STEP},
    {1, 5000, 2, 3834, 0, CMD_LOGO_STEP},  // late: one phase only, fraction beyond 256
    {6, 2847, 7, 0, 0, CMD_LOGO_STEP},
    {7, 3735, 7, 127, 7, CMD_LOGO_STEP},
    {7, 4625, 7, 256, 15, CMD_LOGO_STEP},  // 16 would be one font too many
    {7, 9000, 8, 369, 0, CMD_LOGO_STEP},
    {8, 7660, 8, 256, 0, CMD_LOGO_STEP},
    {8, 7661, 9, -1, 15, CMD_LICENSE},
};

class LogoStepCase : public WindowTest, public testing::WithParamInterface<StepCase> {};

TEST_P(LogoStepCase, AdvancesMeasuresAndPostsTheNextCommand) {
    const StepCase &c = GetParam();
    StartDesktop();
    ctx.mainWindow = MakeWindow();
    ctx.logoAnimation.phase = c.phase;
    ctx.logoAnimation.fraction = -1;
    ctx.logoAnimation.startTick = GetTickCount() - c.elapsed;
    LogoStep();
    EXPECT_EQ(c.phaseAfter, ctx.logoAnimation.phase);
    EXPECT_EQ(c.fraction, ctx.logoAnimation.fraction);
    EXPECT_EQ(c.fontIndex, ctx.logoAnimation.fontIndex);
    EXPECT_EQ(std::vector<WPARAM>{c.posted}, TakePostedCommands(ctx.mainWindow));
}

INSTANTIATE_TEST_SUITE_P(Phases, LogoStepCase, testing::ValuesIn(StepCases));

// Stepping through the whole animation as the posted commands come: every phase
// in turn and CMD_LICENSE once, no sooner than 7,660 ms after the start.
TEST_F(WindowTest, WholeAnimationEndsWithOneLicenseCommand) {
    StartDesktop();
    ctx.mainWindow = MakeWindow();
    ctx.logoAnimation.phase = 1;
    ctx.logoAnimation.startTick = GetTickCount();
    std::vector<int> phases;
    int licenses = 0;
    for (int step = 0; step < 1000; step++) {
        Sleep(37);
        LogoStep();
        if (phases.empty() || phases.back() != ctx.logoAnimation.phase) phases.push_back(ctx.logoAnimation.phase);
        std::vector<WPARAM> posted = TakePostedCommands(ctx.mainWindow);
        ASSERT_EQ(1u, posted.size());
        if (posted[0] == CMD_LICENSE) {
            licenses++;
            EXPECT_GT(GetTickCount() - ctx.logoAnimation.startTick, 7660u);
            break;
        }
        ASSERT_EQ((WPARAM)CMD_LOGO_STEP, posted[0]);
    }
    EXPECT_EQ(1, licenses);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}), phases);
    EXPECT_EQ(15, ctx.logoAnimation.fontIndex);
    LogoStep();  // a stray step after the end changes nothing and posts nothing
    EXPECT_TRUE(TakePostedCommands(ctx.mainWindow).empty());
}

class TwinkleStart : public WindowTest, public testing::WithParamInterface<bool> {};

TEST_P(TwinkleStart, StartsWithPhase8OnlyWithAPalette) {
    bool palette = GetParam();
    StartDesktop();
    ctx.mainWindow = MakeWindow();
    // Only whether a palette exists matters to the step.
    ctx.backdropPalette = palette ? (HPALETTE)(ULONG_PTR)1 : NULL;
    ctx.logoAnimation.phase = 7;
    ctx.logoAnimation.startTick = GetTickCount() - 4626;
    LogoStep();
    ASSERT_EQ(8, ctx.logoAnimation.phase);
    std::vector<support::Event> timers = support::RecordedEvents("settimer");
    if (palette) {
        EXPECT_NE(0u, ctx.twinkleTimer);
        ASSERT_EQ(1u, timers.size());
        EXPECT_EQ("1", timers[0].Text("id"));
        EXPECT_EQ("60", timers[0].Text("period"));
    } else {
        EXPECT_EQ(0u, ctx.twinkleTimer);
        EXPECT_TRUE(timers.empty());
    }
    ctx.backdropPalette = NULL;
}

INSTANTIATE_TEST_SUITE_P(Palette, TwinkleStart, testing::Bool());

}  // namespace
