// The kernel's text routines: wsprintfA with the platform's rules and the lstr*
// copies and comparisons.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// A name field filled to its width with no terminating zero.
const char kUnterminated[4] = {'8', '.', '3', 'N'};

TEST(Wsprintf, FormatsAsThePlatformDoes) {
    char out[1100];
    // Each row formats into the shared buffer and then copies it into its own string, so the next
    // row may overwrite it. The precision in "%.4s" stops the read after four bytes, which the
    // name without a zero relies on. In "%05d" the sign counts towards the width, giving -0042;
    // "%#x" puts no prefix on 0; an unknown letter after a percent sign is printed without the
    // sign.
    const struct {
        std::string got;
        const char *want;
    } cases[] = {
        {(wsprintfA(out, "%s was not properly installed.", "Demo"), out), "Demo was not properly installed."},
        {(wsprintfA(out, "ZLINSTAL.%03d", 7), out), "ZLINSTAL.007"},
        {(wsprintfA(out, "[%12s]", "1,234"), out), "[       1,234]"},
        {(wsprintfA(out, "[%-12s]", "1,234"), out), "[1,234       ]"},
        {(wsprintfA(out, "[%.3s]", "abcdef"), out), "[abc]"},
        {(wsprintfA(out, "[%.4s]", kUnterminated), out), "[8.3N]"},
        {(wsprintfA(out, "%d %i %u", -5, 42, (unsigned)-1), out), "-5 42 4294967295"},
        {(wsprintfA(out, "%ld %lu %lx %lX", (LONG)-2147483647 - 1, (DWORD)4000000000u, (DWORD)0xBEEF, (DWORD)0xBEEF),
          out),
         "-2147483648 4000000000 beef BEEF"},
        {(wsprintfA(out, "%#x %#X %#x", 255u, 255u, 0u), out), "0xff 0XFF 0"},
        {(wsprintfA(out, "[%5d] [%-5d] [%05d] [%.4d]", 42, 42, -42, 7), out), "[   42] [42   ] [-0042] [0007]"},
        {(wsprintfA(out, "%c%c %5c", 'o', 'k', '!'), out), "ok     !"},
        {(wsprintfA(out, "100%% %q"), out), "100% q"},
        {(wsprintfA(out, "%s", (const char *)NULL), out), "(null)"},
        {(wsprintfA(out, " %lu", (DWORD)(uintptr_t)(HWND)(uintptr_t)70000), out), " 70000"},
    };
    for (const auto &c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Wsprintf, OutputStopsAt1024BytesWithItsTerminator) {
    std::string big(2000, 'x');
    // The buffer is larger than the whole input, so a missing limit would show up as a failed
    // check and not as an overrun.
    char out[2100];
    // The limit of 1024 includes the terminating zero, which leaves 1023 characters to be
    // returned.
    EXPECT_EQ(wsprintfA(out, "%s", big.c_str()), 1023);
    EXPECT_EQ(std::string(out), std::string(1023, 'x'));
}

TEST(Strings, CopiesAreBoundedAndComparisonsFoldCase) {
    char buf[8];
    // The count includes the terminating zero, so 8 keeps seven characters, and 1 below leaves
    // just the zero in place of the old text.
    EXPECT_STREQ(lstrcpynA(buf, "ABCDEFGHIJ", 8), "ABCDEFG");
    EXPECT_STREQ(lstrcpynA(buf, "AB", 8), "AB");
    EXPECT_STREQ(lstrcpynA(buf, "XYZ", 1), "");
    EXPECT_EQ(lstrlenA(NULL), 0);
    EXPECT_EQ(lstrlenA("four"), 4);
    lstrcpyA(buf, "ab");
    EXPECT_STREQ(lstrcatA(buf, "cd"), "abcd");
    EXPECT_EQ(lstrcmpA("FILE.DLL", "FILE.DLL"), 0);
    EXPECT_NE(lstrcmpA("file.dll", "FILE.DLL"), 0);
    EXPECT_EQ(lstrcmpiA("Windows_NT", "WINDOWS_NT"), 0);
    EXPECT_EQ(lstrcmpiA("\xe9t\xe9", "\xc9T\xc9"), 0);  // accented letters of the ANSI code page
    // By plain byte values "abc" would come after "ABD", since lower-case letters have the higher
    // codes. The negative result shows that case is folded before the order is decided.
    EXPECT_LT(lstrcmpiA("abc", "ABD"), 0);
    EXPECT_GT(lstrcmpiA("abd", "ABC"), 0);
}

}  // namespace
