// The manifest as text: UTF-8 with or without a byte-order mark, LF or CR LF,
// its texts converted to the archive's Windows-1252 and what that code page
// lacks refused with the file and line.
#include <gtest/gtest.h>

#include "tests/support/host_files.h"
#include "tools/mksetup/mksetup.h"

namespace {

// Feeds variants of one small manifest to ReadManifest and looks at the texts it returns or at its
// refusal. Each variant is made by replacing a piece of the base text, written to disk next to the
// one source file it names, and parsed from there. Line numbers in the expected refusals count
// from the base text's first line, so adding or moving a line here shifts them.
const char Manifest[] =
    "[Setup]\n"
    "ProductName = Test Product\n"
    "GroupName = Tests\n"
    "IniFile = TEST.INI\n"
    "DefaultDir = C:\\TEST\n"
    "[Files]\n"
    "a.txt, app, common, file, \"Read Me\", 1996-05-17 14:30:00\n";

// The search goes on behind the inserted text; otherwise turning "\n" into "\r\n" would find the
// new line feed again and never finish. For the same reason the text searched for must not be
// empty.
std::string Replaced(std::string text, const std::string &from, const std::string &to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The source must exist, as ReadManifest refuses an entry it cannot read. On failure the directory
// and its slash are cut off the message, so expected texts can start with manifest.ini.
bool Read(const std::string &dir, const std::string &text, mksetup::Manifest *manifest, std::string *error) {
    support::WriteFile(dir + "/a.txt", "alpha\n");
    support::WriteFile(dir + "/manifest.ini", text);
    bool read = mksetup::ReadManifest(dir + "/manifest.ini", manifest, error);
    if (!read) *error = error->substr(dir.size() + 1);
    return read;
}

TEST(ManifestText, ByteOrderMarkAndLineEndsChangeNothing) {
    std::string dir = support::NewDirectory("text");
    mksetup::Manifest plain;
    std::string error;
    ASSERT_TRUE(Read(dir, Manifest, &plain, &error)) << error;
    // A mark left in place would spoil the first section name, and a carriage return left at a
    // line's end would become part of the last value.
    for (const std::string &text : {"\xEF\xBB\xBF" + std::string(Manifest), Replaced(Manifest, "\n", "\r\n"),
                                    "\xEF\xBB\xBF" + Replaced(Manifest, "\n", "\r\n")}) {
        mksetup::Manifest read;
        ASSERT_TRUE(Read(dir, text, &read, &error)) << error;
        EXPECT_EQ(read.productName, plain.productName);
        EXPECT_EQ(read.groupName, plain.groupName);
        EXPECT_EQ(read.defaultDir, plain.defaultDir);
        ASSERT_EQ(read.entries.size(), 1u);
        EXPECT_EQ(read.entries[0].title, "Read Me");
        EXPECT_EQ(read.entries[0].fileName, "A.TXT");
    }
}

TEST(ManifestText, TextsBecomeWindows1252) {
    std::string dir = support::NewDirectory("text");
    std::string text = Replaced(Manifest, "Test Product", "Caf\xC3\xA9 \xE2\x82\xAC \xC5\x93uvre \xE2\x84\xA2");
    // The literal is split because "b" is a hexadecimal digit and would be read as part of the
    // escape before it; the "F" of the next replacement has the same problem.
    text = Replaced(text, "Tests",
                    "\xC3\x9C"
                    "bung \xE2\x80\x9Cquoted\xE2\x80\x9D");
    text = Replaced(text, "C:\\TEST",
                    "C:\\PR\xC3\x9C"
                    "FEN");
    // 31 characters of two UTF-8 bytes each: as long as a title may be.
    std::string e31;
    for (int i = 0; i < 31; i++) e31 += "\xC3\xA9";
    // The title is 62 bytes in the manifest but 31 once converted, so it passes only if its length
    // is measured after the conversion.
    text = Replaced(text, "\"Read Me\"", e31);
    mksetup::Manifest read;
    std::string error;
    ASSERT_TRUE(Read(dir, text, &read, &error)) << error;
    EXPECT_EQ(read.productName, "Caf\xE9 \x80 \x9Cuvre \x99");
    EXPECT_EQ(read.groupName,
              "\xDC"
              "bung \x93quoted\x94");
    EXPECT_EQ(read.defaultDir,
              "C:\\PR\xDC"
              "FEN");
    EXPECT_EQ(read.entries[0].title, std::string(31, '\xE9'));
    EXPECT_EQ(mksetup::AnsiToUtf8(read.productName), "Caf\xC3\xA9 \xE2\x82\xAC \xC5\x93uvre \xE2\x84\xA2");
    // Each undefined byte becomes one U+FFFD, three bytes in UTF-8, so two bytes give six.
    EXPECT_EQ(mksetup::AnsiToUtf8("\x81\x9D"), "\xEF\xBF\xBD\xEF\xBF\xBD") << "bytes the code page leaves undefined";
}

TEST(ManifestText, RefusesWhatTheArchivesTextsCannotHold) {
    std::string dir = support::NewDirectory("text");
    const std::string lacks = ", a character that Windows-1252, the code page of the archive's texts, does not have";
    // Well-formed characters outside the code page are named with their code point: C2 81 decodes
    // to U+0081, which Windows-1252 leaves undefined. Malformed input is named by the first byte
    // of the bad sequence: C0 AF is an overlong form, E2 82 is cut off, and ED A0 80 encodes a
    // surrogate.
    struct Case {
        std::string from, to, refusal;
    } cases[] = {
        {"Test Product", "\xCE\xA9mega", "manifest.ini:2: ProductName holds '\xCE\xA9' (U+03A9)" + lacks},
        {"Tests", "Te\xE2\x82\xB9sts", "manifest.ini:3: GroupName holds '\xE2\x82\xB9' (U+20B9)" + lacks},
        {"\"Read Me\"", "Smile \xF0\x9F\x98\x80", "manifest.ini:7: title holds '\xF0\x9F\x98\x80' (U+1F600)" + lacks},
        {"C:\\TEST", "C:\\\xC2\x81", "manifest.ini:5: DefaultDir holds '\xC2\x81' (U+0081)" + lacks},
        {"TEST.INI", "T\xE9ST.INI",
         "manifest.ini:4: IniFile holds byte 0xE9, which is not UTF-8 (save the manifest as UTF-8)"},
        {"Tests", "Te\xC0\xAFsts",
         "manifest.ini:3: GroupName holds byte 0xC0, which is not UTF-8 (save the manifest as UTF-8)"},
        {"Tests", "Tests\xE2\x82",
         "manifest.ini:3: GroupName holds byte 0xE2, which is not UTF-8 (save the manifest as UTF-8)"},
        {"Tests", "\xED\xA0\x80",
         "manifest.ini:3: GroupName holds byte 0xED, which is not UTF-8 (save the manifest as UTF-8)"},
        {"[Setup]", "\xFF\xFE[Setup]", "manifest.ini:1: the manifest is UTF-16; save it as UTF-8"},
    };
    for (const Case &c : cases) {
        mksetup::Manifest read;
        std::string error;
        EXPECT_FALSE(Read(dir, Replaced(Manifest, c.from, c.to), &read, &error)) << c.to;
        EXPECT_EQ(error, c.refusal);
    }
}

}  // namespace
