// LoadStringA on the test resource script's string table: the length copied, the
// text cut to the buffer with a terminator, and nothing for a missing string.
#include "user_fixture.h"

#include "test_ids.h"
#include "w32test.h"

#include <cstring>

namespace {

// One parameterized test walks a table of string ids and buffer sizes, checking the returned
// length, the text and the byte just past the allowed room; a plain test covers a zero size and a
// null buffer.
const HINSTANCE kInstance = (HINSTANCE)0x00400000;

struct StringCase {
    const char *name;
    UINT id;
    // Includes the terminator, so 6 leaves room for five characters. It must not exceed the test's
    // 64-byte buffer.
    int bufferMax;
    int length;
    const char *text;
};

const StringCase kStringCases[] = {
    {"WholeString", IDS_GREETING, 64, 12, "Hello, world"},
    {"ExactFitWithTerminator", IDS_GREETING, 13, 12, "Hello, world"},
    {"CutToTheBuffer", IDS_GREETING, 6, 5, "Hello"},
    {"OneByteBufferHoldsTheTerminator", IDS_GREETING, 1, 0, ""},
    {"AnotherBlockOfTheTable", IDS_SECOND_BLOCK, 64, 12, "Second block"},
    {"MissingString", IDS_ABSENT, 64, 0, ""},
};

class LoadString : public ::testing::TestWithParam<StringCase> {};

TEST_P(LoadString, CopiesWhatFitsAndTerminates) {
    const StringCase &c = GetParam();
    char buffer[64];
    // The filler makes a stray write visible.
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(c.length, LoadStringA(kInstance, c.id, buffer, c.bufferMax));
    EXPECT_STREQ(c.text, buffer);
    // At 64 there is no byte after the room to look at.
    if (c.bufferMax < (int)sizeof buffer) {
        EXPECT_EQ('x', buffer[c.bufferMax]) << "wrote past the buffer";
    }
}

// Row names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Table, LoadString, ::testing::ValuesIn(kStringCases),
                         [](const ::testing::TestParamInfo<StringCase> &info) { return info.param.name; });

TEST(LoadStringBuffer, NoBufferOrNoRoomGivesNothing) {
    char buffer[4] = "abc";
    EXPECT_EQ(0, LoadStringA(kInstance, IDS_GREETING, buffer, 0));
    // With no room, not even a terminator is written.
    EXPECT_STREQ("abc", buffer);
    EXPECT_EQ(0, LoadStringA(kInstance, IDS_GREETING, nullptr, 10));
}

}  // namespace
