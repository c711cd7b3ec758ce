// The texts of the install report boxes: which reason lines appear, in which order,
// and that the longest possible text is built whole.
#include <gtest/gtest.h>

#include <string>

#include "install/install.h"
#include "install/install_result.h"

namespace {

// Hands sets of result bits to the two formatters and compares the finished texts with literal
// ones, so wording, line order and line breaks are all fixed here. The mismatch text has a heading
// that depends on the forced flag, while the failure text has one heading for every result. A last
// test sets all bits at once to show that neither text is cut short or runs past a buffer of
// MESSAGE_CHARS.
struct MismatchCase {
    const char *name;
    BOOL forced;
    DWORD bits;
    const char *text;
};

TEST(MismatchText, ShowsTheLinesOfTheBitsGiven) {
    // Lines come in the formatter's own order, not in that of the flags: B.DRV names the type bit
    // first, yet its line is last. The IGNOREing hint belongs to VIF_SRCOLD and is missing without
    // it.
    const MismatchCase cases[] = {
        {"OLD.DLL", FALSE, VIF_SRCOLD,
         "OLD.DLL:\nFile not installed\n"
         "\n  Trying to install older version (not recommended)\n  (IGNOREing will skip this file)"},
        {"A.EXE", TRUE, VIF_MISMATCH | VIF_TEMPFILE | VIF_SRCOLD,
         "A.EXE:\nFile still not installed\n\n  New and existing files mismatch\n  Could not delete TEMP file"
         "\n  Trying to install older version (not recommended)\n  (IGNOREing will skip this file)"},
        {"B.DRV", FALSE, VIF_DIFFTYPE | VIF_DIFFLANG | VIF_DIFFCODEPG,
         "B.DRV:\nFile not installed\n\n  Trying to install different language version of Windows"
         "\n  Windows code page mismatch\n  Different application type already exists"},
        {"C.DAT", FALSE, 0, "C.DAT:\nFile not installed\n"},
    };
    for (const MismatchCase &c : cases) {
        char text[MESSAGE_CHARS];
        FormatMismatchText(text, c.name, c.forced, c.bits);
        EXPECT_EQ(std::string(text), c.text) << c.name;
    }
}

struct FailureCase {
    DWORD result;
    const char *reasons;
};

TEST(FailureText, ListsEachReasonInItsPlace) {
    // VIF_TEMPFILE adds no line here, beside VIF_CANNOTRENAME or VIF_WRITEPROT. A result with no
    // reason line of its own leaves the heading and the name alone.
    const FailureCase cases[] = {
        {VIF_CANNOTRENAME, "\n  Cannot rename TEMP file"},
        {VIF_CANNOTRENAME | VIF_TEMPFILE, "\n  Cannot rename TEMP file"},
        {VIF_CANNOTCREATE, "\n  Cannot create file"},
        {VIF_WRITEPROT | VIF_TEMPFILE, "\n  Existing file write-protected"},
        {VIF_OUTOFSPACE | VIF_ACCESSVIOLATION, "\n  Out of disk space\n  Access violation"},
        {VIF_BUFFTOOSMALL | VIF_FILEINUSE, "\n  Existing file in use\n  Buffer too small"},
        {VIF_CANNOTREADDST | VIF_CANNOTREADSRC, "\n  Cannot read source file\n  Cannot examine existing file"},
        {VIF_SHARINGVIOLATION | VIF_OUTOFMEMORY | VIF_CANNOTDELETE,
         "\n  Sharing violation\n  Out of memory\n  Cannot delete existing file"},
        {INSTALL_OTHER_ERROR, ""},
        {INSTALL_ERROR_81, ""},
    };
    for (const FailureCase &c : cases) {
        char text[MESSAGE_CHARS];
        FormatFailureText(text, "SETUP.DLL", c.result);
        EXPECT_EQ(std::string(text), std::string("Install failed for the following reasons:\nSETUP.DLL") + c.reasons)
            << std::hex << c.result;
    }
}

// The length test must come first: for a text shorter than the tail the unsigned subtraction would
// wrap and compare would throw.
bool EndsWith(const std::string &text, const std::string &tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(ReportTexts, EveryBitAtOnceFitsTheMessageBuffer) {
    // The extra character lies just past the room the formatter may use; a text even one character
    // too long overwrites the '#'.
    char text[MESSAGE_CHARS + 1];
    text[MESSAGE_CHARS] = '#';
    FormatFailureText(text, "ABCDEFGH.IJKL", 0xFFFFFFFFu);
    std::string failure = text;
    EXPECT_EQ(text[MESSAGE_CHARS], '#');
    EXPECT_TRUE(EndsWith(failure, "\n  Cannot rename TEMP file\n  Buffer too small")) << failure;
    EXPECT_NE(failure.find("ABCDEFGH.IJKL\n  Existing file write-protected\n  Existing file in use"),
              std::string::npos);

    // The same buffer serves again; its '#' was found intact above, so a change now comes from
    // this call.
    FormatMismatchText(text, "ABCDEFGH.IJKL", TRUE, 0xFFFFFFFFu);
    std::string mismatch = text;
    EXPECT_EQ(text[MESSAGE_CHARS], '#');
    EXPECT_TRUE(EndsWith(mismatch, "\n  Windows code page mismatch\n  Different application type already exists"))
        << mismatch;
}

}  // namespace
