// The logo at chosen virtual times: where the words' white pixels lie after
// each phase's erase and while they move, nothing left outside where the erase
// has cleared the screen, the tilt at the end, and a late step advancing one
// phase only.
#include "backdrop_fixture.h"

#include "backdrop/backdrop.h"

using namespace backdrop_test;

namespace {

const int Width = 800, Height = 600;

// Where every white pixel must lie, from the layout; the whole screen when
// the case only asks for white somewhere.
typedef RECT (*BoxOf)(const LogoLayout &layout);

RECT LineOneBand(int left, int right) {
    const LogoLayout &l = ctx.logoLayout;
    return RECT{left, l.lineOneTop, right, l.lineTwoTop};
}
RECT FirstWordMoving(const LogoLayout &l) {
    return LineOneBand(ctx.logoAnimation.movingLeft, ctx.logoAnimation.movingLeft + l.firstWordWidth);
}
RECT FirstWordAtRest(const LogoLayout &l) { return LineOneBand(l.logoLeft, Width / 2); }
RECT LineOneSoFar(const LogoLayout &l) { return LineOneBand(l.logoLeft, Width); }
RECT BothWordsAtRest(const LogoLayout &l) { return LineOneBand(l.logoLeft, l.secondWordLeft + Width / 2); }
RECT LineTwoRevealed(const LogoLayout &l) {
    return RECT{l.logoLeft, l.lineOneTop, Width, ctx.logoAnimation.revealBottom};
}
RECT LinesJoined(const LogoLayout &l) {
    return RECT{l.logoLeft - 10, l.lineOneTop - 5, Width - 20, l.lineOneTop + 2 * l.wordHeight + 5};
}
RECT Nowhere(const LogoLayout &) { return RECT{0, 0, 0, 0}; }

struct PhaseCase {
    const char *name;
    std::vector<DWORD> times;  // the steps' times after the start, in order
    int phase;                 // the phase after the last step
    BoxOf whiteBox;            // every white pixel lies in it
    bool someWhite;
};

std::ostream &operator<<(std::ostream &out, const PhaseCase &c) { return out << c.name; }

const PhaseCase PhaseCases[] = {
    {"FirstWordSlidingIn", {335}, PHASE_FIRST_WORD_IN, FirstWordMoving, true},
    {"FirstWordAtRestAfterTheErase", {200, 335, 500, 700}, PHASE_FIRST_WORD_RESTS, FirstWordAtRest, true},
    {"SecondWordSlidingIn", {335, 700, 1000, 1300}, PHASE_SECOND_WORD_IN, LineOneSoFar, true},
    {"BothWordsAtRest", {335, 700, 1000, 1300, 1700}, PHASE_WORDS_REST, BothWordsAtRest, true},
    {"LineTwoHalfWipedIn", {335, 700, 1300, 1700, 2000, 2300}, PHASE_LINE_TWO_IN, LineTwoRevealed, true},
    {"LinesJoined", {335, 700, 1300, 1700, 2000, 2300, 2700}, PHASE_LINES_REST, LinesJoined, true},
    {"TravelStartsOnTheBareBackground", {335, 700, 1300, 1700, 2000, 2700, 2900}, PHASE_LINES_TRAVEL, Nowhere, false},
};

class LogoAtTimes : public BackdropTest, public testing::WithParamInterface<PhaseCase> {};

TEST_P(LogoAtTimes, WhitePixelsLieWhereTheWordsAre) {
    const PhaseCase &c = GetParam();
    StartScreen(Width, Height, true);
    for (DWORD t : c.times) StepAt(t);
    ASSERT_EQ(c.phase, ctx.logoAnimation.phase);
    Found white = Find(White);
    RECT box = c.whiteBox(ctx.logoLayout);
    EXPECT_TRUE(white.Within(box)) << "white in " << white.bounds.left << "," << white.bounds.top << "-"
                                   << white.bounds.right << "," << white.bounds.bottom << ", expected inside "
                                   << box.left << "," << box.top << "-" << box.right << "," << box.bottom;
    EXPECT_EQ(c.someWhite, white.count > 0) << white.count;
}

INSTANTIATE_TEST_SUITE_P(Phases, LogoAtTimes, testing::ValuesIn(PhaseCases),
                         [](const testing::TestParamInfo<PhaseCase> &info) { return info.param.name; });

// Both words at rest meet at the middle of the screen: "ZAFRO" ends and "Lask"
// begins there.
TEST_F(BackdropTest, TheWordsMeetAtTheMiddle) {
    StartScreen(Width, Height, true);
    StepThrough({335, 700, 1300, 1700});
    const LogoLayout &l = ctx.logoLayout;
    EXPECT_EQ(Width / 2, l.secondWordLeft);
    EXPECT_GT(Find(White, LineOneBand(l.logoLeft, Width / 2)).count, 0);
    EXPECT_GT(Find(White, LineOneBand(Width / 2, Width)).count, 0);
}

// At the end both lines sit at their corners, turned 15 degrees about their
// top-left points: line one rises above its top, and the middle of the screen
// is clear of the travelling trail.
TEST_F(BackdropTest, TheEndShowsTheTiltedLogoAtTheCorners) {
    StartScreen(Width, Height, true);
    StepThrough({335, 700, 1300, 1700, 2000, 2700, 2900, 3500, 4000, 4600, 4700, 7700});
    ASSERT_EQ(PHASE_ENDED, ctx.logoAnimation.phase);
    EXPECT_EQ(LOGO_FONT_COUNT - 1, ctx.logoAnimation.fontIndex);
    const LogoLayout &l = ctx.logoLayout;
    RECT aboveLineOne = {0, 0, Width / 2, l.cornerTop};
    EXPECT_GT(Find(White, aboveLineOne).count, 0);
    RECT lineTwo = {l.cornerLeft, Height - 2 * l.wordHeight - 5, Width, Height};
    EXPECT_GT(Find(White, lineTwo).count, 0);
    RECT middle = {0, l.cornerTop + 2 * l.wordHeight, Width, Height - 2 * l.wordHeight - 5};
    ASSERT_LT(middle.top, middle.bottom);
    EXPECT_EQ(0, Find(White, middle).count);
}

// Line two comes in from its top edge: halfway through its phase only its upper
// part shows.
TEST_F(BackdropTest, LineTwoIsWipedInFromItsTop) {
    StartScreen(Width, Height, true);
    StepThrough({335, 700, 1300, 1700, 2000, 2300});
    const LogoLayout &l = ctx.logoLayout;
    int revealed = ctx.logoAnimation.revealBottom;
    EXPECT_GT(revealed, l.lineTwoTop);
    EXPECT_LT(revealed, l.lineTwoTop + l.wordHeight);
    Found lineTwo = Find(White, RECT{0, l.lineTwoTop, Width, Height});
    EXPECT_GT(lineTwo.count, 0);
    EXPECT_LE(lineTwo.bounds.bottom, revealed);
}

// A step that comes after the next phase's end too advances one phase only:
// "ZAFRO" at rest, no "Lask" yet; the next step advances again.
TEST_F(BackdropTest, ALateStepAdvancesOnePhaseOnly) {
    StartScreen(Width, Height, true);
    StepThrough({100, 5000});
    EXPECT_EQ(PHASE_FIRST_WORD_RESTS, ctx.logoAnimation.phase);
    EXPECT_GT(ctx.logoAnimation.fraction, 256);
    Found white = Find(White);
    EXPECT_GT(white.count, 0);
    EXPECT_TRUE(white.Within(FirstWordAtRest(ctx.logoLayout)));
    StepAt(5001);
    EXPECT_EQ(PHASE_SECOND_WORD_IN, ctx.logoAnimation.phase);
}

}  // namespace
