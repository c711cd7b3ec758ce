// The logo's lines: the maker's from setup's string table, the same when the
// table is missing, and line one's split into the two sliding words.
#include "backdrop_fixture.h"

#include <string>

#include "backdrop/backdrop.h"
#include "resources/resource.h"

using namespace backdrop_test;

namespace {

class LogoLines : public BackdropTest {};

std::string LineOne() { return std::string(ctx.logoText.lineOne, ctx.logoText.lineOneLength); }
std::string FirstWord() { return std::string(ctx.logoText.lineOne, ctx.logoText.firstWordLength); }
std::string LineTwo() { return std::string(ctx.logoText.lineTwo, ctx.logoText.lineTwoLength); }

TEST_F(LogoLines, TheStringTableGivesTheMakersLines)
{
    StartScreen(640, 480, false);
    EXPECT_EQ("ZAFROLask", LineOne());
    EXPECT_EQ("ZAFRO", FirstWord());
    EXPECT_EQ("Brellowick", LineTwo());
}

TEST_F(LogoLines, WithoutAStringTableTheMakersLinesStay)
{
    StartScreen(640, 480, false, "", NULL);
    EXPECT_EQ("ZAFROLask", LineOne());
    EXPECT_EQ("ZAFRO", FirstWord());
    EXPECT_EQ("Brellowick", LineTwo());
}

TEST_F(LogoLines, AMissingStringGivesTheDefault)
{
    StartScreen(640, 480, false);
    char line[LOGO_LINE_CHARS];
    EXPECT_EQ(7, LoadLogoLine(IDS_LOGO_LINE_TWO + 50, "Default", line));
    EXPECT_STREQ("Default", line);
    EXPECT_EQ(10, LoadLogoLine(IDS_LOGO_LINE_TWO, "Default", line));
    EXPECT_STREQ("Brellowick", line);
}

struct SplitCase {
    const char *line;
    const char *firstWord;
};

TEST(LogoLineSplit, AtTheSpaceNearestTheMiddleElseInTheMiddle)
{
    const SplitCase cases[] = {
        { "ZAFROLask", "ZAFRO" },      { "Acme", "Ac" },
        { "A", "A" },                  { "Acme Tools", "Acme " },
        { "My Big Product", "My Big " }, { "X Longername", "X " },
        { "Ab Cd Efghij", "Ab Cd " },
    };
    for (const SplitCase &c : cases) {
        int length = (int)std::string(c.line).size();
        EXPECT_EQ(c.firstWord, std::string(c.line, FirstWordLength(c.line, length))) << c.line;
    }
}

}  // namespace
