// The classification of version words and the version texts.
#include <gtest/gtest.h>

#include "archive/setup_context.h"
#include "driver/version_detect.h"

namespace {

// In the word the low byte is the major version and the next byte the minor: 0x00000A03 has 3 and
// 0x0A, so it reads 3.10.
struct ClassCase {
    DWORD word;
    int windowsClass;
    const char *text;  // null for the unsupported class
};

std::ostream &operator<<(std::ostream &out, const ClassCase &c) {
    // The hex setting stays on the stream, so it is put back to decimal for whatever is printed
    // next.
    return out << "version word 0x" << std::hex << c.word << std::dec;
}

// The rows sit on both sides of each limit. With major 3, minor 94 is unsupported while 95 up to
// 255 count as 95/98. From major 4 the top bit decides: 0xC0000A04 and 0x7FFF0A04 are both 4.10,
// yet only the first is 95/98.
const ClassCase ClassCases[] = {
    {0x00000003, WINDOWS_UNSUPPORTED, nullptr},  // 3.0
    {0x00000103, WINDOWS_3X, "3.1"},
    {0x00000A03, WINDOWS_3X, "3.10"},
    {0x00000B03, WINDOWS_311, "3.11"},
    {0x00000C03, WINDOWS_UNSUPPORTED, nullptr},  // 3.12
    {0x00003203, WINDOWS_UNSUPPORTED, nullptr},  // 3.50
    {0x00003303, WINDOWS_NT351, "NT 3.51"},
    {0x00003403, WINDOWS_UNSUPPORTED, nullptr},  // 3.52
    {0x00005E03, WINDOWS_UNSUPPORTED, nullptr},  // 3.94
    {0x00005F03, WINDOWS_95_98, "95/98"},        // 3.95
    {0x0000FF03, WINDOWS_95_98, "95/98"},        // 3.255
    {0x80005F03, WINDOWS_95_98, "95/98"},        // bit 31 plays no part below 4
    {0x00000502, WINDOWS_3X, "2.5"},
    {0x00000000, WINDOWS_UNSUPPORTED, nullptr},
    {0xC0000A04, WINDOWS_95_98, "95/98"},  // 4.10 of the 95/98 family
    {0x80000004, WINDOWS_95_98, "95/98"},
    {0x00000004, WINDOWS_NT4_OR_LATER, "NT 4.0"},
    {0x00000105, WINDOWS_NT4_OR_LATER, "NT 5.1"},
    {0x00003304, WINDOWS_NT4_OR_LATER, "NT 4.51"},  // the minor plays no part from 4 on
    {0x000000FF, WINDOWS_NT4_OR_LATER, "NT 255.0"},
    {0x7FFF0A04, WINDOWS_NT4_OR_LATER, "NT 4.10"},  // only bit 31 tells the family
};

class VersionClasses : public testing::TestWithParam<ClassCase> {};

TEST_P(VersionClasses, ClassAndText) {
    const ClassCase &c = GetParam();
    int windowsClass = ClassifyWindowsVersion(c.word);
    EXPECT_EQ(c.windowsClass, windowsClass);
    // An unsupported class has no expected text, so FormatVersionText is not called for it.
    if (c.text != nullptr) {
        char text[VERSION_TEXT_CHARS];
        // Class and word both shape the text: 95/98 reads the same for any listed word, while the
        // NT 4 class prints the word's own numbers.
        FormatVersionText(text, windowsClass, c.word);
        EXPECT_STREQ(c.text, text);
    }
}

INSTANTIATE_TEST_SUITE_P(Words, VersionClasses, testing::ValuesIn(ClassCases));

}  // namespace
