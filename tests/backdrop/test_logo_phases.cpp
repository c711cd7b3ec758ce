// The logo at chosen virtual times: where the words' white pixels lie after
// each phase's erase and while they move, nothing left outside where the erase
// has cleared the screen, the tilt at the end, and a late step advancing one
// phase only.
#include "backdrop_fixture.h"

#include "backdrop/backdrop.h"

using namespace backdrop_test;

namespace {

const int Width = 800, Height = 600;

// The logo's places as the screen and the lettering give them, worked out here
// and not by the backdrop's layout: the two words of line one meet at the middle
// of the screen, line one sits just above the middle and line two just below.
struct Expected {
    int wordWidth, wordHeight;  // "ZAFRO" in the logo's first font
    int secondWordWidth;        // "Lask"
    int lineOneTop, lineTwoTop, restLeft;
};

SIZE Measured(LPCSTR text) {
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ previous = SelectObject(dc, ctx.logoFonts[0]);
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return size;
}

Expected ExpectedPlaces() {
    SIZE word = Measured("ZAFRO");
    Expected e;
    e.wordWidth = word.cx;
    e.wordHeight = word.cy;
    e.secondWordWidth = Measured("Lask").cx;
    e.lineOneTop = Height / 2 - word.cy;
    e.lineTwoTop = Height / 2;
    e.restLeft = Width / 2 - word.cx;
    return e;
}

// Where every white pixel must lie; the moving word and the wipe where the
// animation has them now.
typedef RECT (*BoxOf)(const Expected &e);

RECT LineOneBand(const Expected &e, int left, int right) { return RECT{left, e.lineOneTop, right, e.lineTwoTop}; }
RECT FirstWordMoving(const Expected &e) {
    return LineOneBand(e, ctx.logoAnimation.movingLeft, ctx.logoAnimation.movingLeft + e.wordWidth);
}
RECT FirstWordAtRest(const Expected &e) { return LineOneBand(e, e.restLeft, Width / 2); }
RECT LineOneSoFar(const Expected &e) { return LineOneBand(e, e.restLeft, Width); }
RECT BothWordsAtRest(const Expected &e) { return LineOneBand(e, e.restLeft, Width / 2 + e.secondWordWidth); }
RECT LineTwoRevealed(const Expected &e) {
    return RECT{e.restLeft, e.lineOneTop, Width, ctx.logoAnimation.revealBottom};
}
RECT LinesJoined(const Expected &e) {
    return RECT{e.restLeft - 10, e.lineOneTop - 5, Width - 20, e.lineOneTop + 2 * e.wordHeight + 5};
}
RECT Nowhere(const Expected &) { return RECT{0, 0, 0, 0}; }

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
    RECT box = c.whiteBox(ExpectedPlaces());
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
    Expected e = ExpectedPlaces();
    EXPECT_EQ(Width / 2, ctx.logoLayout.secondWordLeft);
    EXPECT_GT(Find(White, LineOneBand(e, e.restLeft, Width / 2)).count, 0);
    EXPECT_GT(Find(White, LineOneBand(e, Width / 2, Width)).count, 0);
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
    Expected e = ExpectedPlaces();
    int revealed = ctx.logoAnimation.revealBottom;
    EXPECT_GT(revealed, e.lineTwoTop);
    EXPECT_LT(revealed, e.lineTwoTop + e.wordHeight);
    Found lineTwo = Find(White, RECT{0, e.lineTwoTop, Width, Height});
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
    EXPECT_TRUE(white.Within(FirstWordAtRest(ExpectedPlaces())));
    StepAt(5001);
    EXPECT_EQ(PHASE_SECOND_WORD_IN, ctx.logoAnimation.phase);
}

}  // namespace
