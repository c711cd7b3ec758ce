// Numbers with a comma between groups of three digits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialogs/dialogs.h"

namespace {

// Runs FormatThousands over a table from 0 to the largest LONGLONG, checking both the text and the
// returned pointer, which must stand on the terminating zero.
TEST(FormatThousands, GroupsDigitsInThrees) {
    const struct {
        LONGLONG number;
        const char *text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {1001, "1,001"},
        {10050, "10,050"},
        {987654, "987,654"},
        {1000000, "1,000,000"},
        {12000345, "12,000,345"},
        {2147483647, "2,147,483,647"},
        {4294967296LL, "4,294,967,296"},
        {9223372036854775807LL, "9,223,372,036,854,775,807"},
    };
    for (const auto &c : cases) {
        char text[32];
        // Filled with '#' so that a missing terminator shows as stray characters in the comparison
        // below.
        memset(text, '#', sizeof text);
        char *end = FormatThousands(text, c.number);
        EXPECT_EQ(std::string(text), c.text);
        EXPECT_EQ(end, text + strlen(c.text)) << c.number;
    }
}

}  // namespace
