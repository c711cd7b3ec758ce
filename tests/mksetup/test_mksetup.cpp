// mksetup: the manifest's refusals with file and line, the layout it writes, the
// listing, and byte-identical rebuilds.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <zlib.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "tests/archive/setup_fixture.h"
#include "tests/support/host_files.h"
#include "tests/support/setup_file.h"
#include "tools/mksetup/blocks.h"
#include "tools/mksetup/mksetup.h"

// Literals with a zero byte inside are std::string literals, so that no length
// is counted by hand.
using namespace std::string_literals;

namespace {

const char SetupSection[] =
    "[Setup]\n"
    "ProductName = Test Product\n"
    "GroupName = Tests\n"
    "IniFile = TEST.INI\n"
    "DefaultDir = C:\\TEST\n";

// Sources that the manifests of these tests name.
std::string SourceDirectory() {
    // The folder sub serves two ends: it gives a source below the manifest's directory, and it is
    // itself named as a source to get the refusal for a directory.
    std::string dir = support::NewDirectory("mksetup");
    support::WriteFile(dir + "/a.txt", "alpha\n");
    support::WriteFile(dir + "/longername.txt", "long\n");
    support::WriteFile(dir + "/readme.html", "<p>\n");
    support::WriteFile(dir + "/sub/b.dll", "bravo");
    return dir;
}

// Gives "(accepted)" or the message without the directory in front, so that a case can start with
// "manifest.ini:7:". Only the leading path is cut; where a message names a source further on, the
// case has to spell out dir again.
std::string Refusal(const std::string &dir, const std::string &manifest) {
    support::WriteFile(dir + "/manifest.ini", manifest);
    mksetup::Manifest parsed;
    std::string error;
    if (mksetup::ReadManifest(dir + "/manifest.ini", &parsed, &error)) return "(accepted)";
    return error.substr(dir.size() + 1);
}

TEST(Manifest, RefusalsNameTheFileAndLine) {
    std::string dir = SourceDirectory();
    // Limits are tried one past the edge: a title of 32 characters where 31 fit, a ProductKey or
    // Publisher of 64 where 63 fit. 2001-02-29 has the right form but is no day of that year. A
    // zero byte inside a line must not end it early, so "Cut" followed by one is refused whole.
    struct Case {
        std::string setup;  // lines after the [Setup] section's own (lines 6...)
        std::string files;  // lines after [Files]
        std::string refusal;
    } cases[] = {
        {"", "a.txt, app, common, file, , name=sub\\a.txt\n",
         "manifest.ini:7: file name 'sub\\a.txt' holds a path separator"},
        {"", "a.txt, app, common, file, , name=sub/a.txt\n",
         "manifest.ini:7: file name 'sub/a.txt' holds a path separator"},
        {"", "a.txt, app, common, file, , name=C:A.TXT\n", "manifest.ini:7: file name 'C:A.TXT' holds a colon"},
        {"", "a.txt, app, common, file, , name=A..TXT\n", "manifest.ini:7: file name 'A..TXT' holds '..'"},
        {"", "a.txt, app, common, file, " + std::string(32, 't') + "\n",
         "manifest.ini:7: title is longer than 31 characters"},
        {"", "a.txt, app, common, file, Say \"hi\"\n", "manifest.ini:7: title holds a double quote"},
        {"", "a.txt, app, common, file, \"Tool [beta]\"\n", "manifest.ini:7: title holds a square bracket"},
        {"", "a.txt, app, common, file, \"open\n", "manifest.ini:7: unbalanced double quote"},
        {"", "a.txt, desktop, common, file, \n",
         "manifest.ini:7: unknown destination kind 'desktop' (windows, system or app, and for app folders below it)"},
        {"", "a.txt, app, 64, file, \n", "manifest.ini:7: unknown package kind '64' (common, 16 or 32)"},
        {"", "a.txt, app, common, manual, \n",
         "manifest.ini:7: unknown role 'manual' (file, readme, license or a number)"},
        {"", "a.txt, app, common\n",
         "manifest.ini:7: expected SOURCE, DESTINATION, PACKAGE, ROLE, TITLE [, DATE TIME] [, name=NAME]"},
        {"", "a.txt, app, common, file, , 1979-12-31 23:59:59\n",
         "manifest.ini:7: date and time '1979-12-31 23:59:59' is not a valid YYYY-MM-DD HH:MM:SS between 1980 and 2107"},
        {"", "a.txt, app, common, file, , 2001-02-29 10:00:00\n",
         "manifest.ini:7: date and time '2001-02-29 10:00:00' is not a valid YYYY-MM-DD HH:MM:SS between 1980 and 2107"},
        {"", "a.txt, app, common, file, , 2001-02-28 10:00:00, 2001-03-01 10:00:00\n",
         "manifest.ini:7: a second date and time '2001-03-01 10:00:00'"},
        {"", "a.txt, app, common, file, , name=A.TXT, name=B.TXT\n", "manifest.ini:7: name= is given twice"},
        {"", "a.txt, app, common, file, ,\n", "manifest.ini:7: an empty field after the title (remove the extra comma)"},
        {"", "a.txt, app, common, file, , , name=A.TXT\n",
         "manifest.ini:7: an empty field after the title (remove the extra comma)"},
        {"", "a.txt, app, common, file, , newer\n",
         "manifest.ini:7: unknown field 'newer' (expected YYYY-MM-DD HH:MM:SS or name=NAME)"},
        {"", "missing.txt, app, common, file, \n",
         "manifest.ini:7: cannot read source file '" + dir + "/missing.txt': No such file or directory"},
        {"", "sub, app, common, file, \n",
         "manifest.ini:7: cannot read source file '" + dir + "/sub': it is a directory (write '" + dir +
             "/sub/' to take its whole tree)"},
        {"ProductName = Again\n", "", "manifest.ini:6: ProductName is given twice"},
        {"Release = 2\n", "", "manifest.ini:6: unknown key Release"},
        {"ProductKey = Sample\\Tools\n", "", "manifest.ini:6: ProductKey may hold only letters, digits and ._-{}"},
        {"ProductKey =\n", "", "manifest.ini:6: ProductKey is empty"},
        {"ProductKey = " + std::string(64, 'K') + "\n", "", "manifest.ini:6: ProductKey is longer than 63 characters"},
        {"Version = 1.0 beta\n", "", "manifest.ini:6: Version may hold only letters, digits and .-+_"},
        {"Publisher = " + std::string(64, 'P') + "\n", "", "manifest.ini:6: Publisher is longer than 63 characters"},
        {"Sound = none.wav\n", "", "manifest.ini:6: cannot read source file '" + dir + "/none.wav': No such file or directory"},
        {"[Extras]\n", "", "manifest.ini:6: unknown section [Extras]"},
        {"", "a.txt, app, common, file, , name=zlask.ini\n",
         "manifest.ini:7: file name 'ZLASK.INI' is one of setup's own files"},
        {"", "a.txt, app, common, file, , name=ZLINSTAL.LOG\n",
         "manifest.ini:7: file name 'ZLINSTAL.LOG' is one of setup's own files"},
        {"", "a.txt, app, common, file, , name=ZLINSTAL.000\n",
         "manifest.ini:7: file name 'ZLINSTAL.000' is one of setup's own files"},
        {"", "a.txt, system, common, file, , name=A=B.DLL\n", "manifest.ini:7: file name 'A=B.DLL' holds '=' or ';'"},
        {"", "a.txt, windows, common, file, , name=A;B.DLL\n", "manifest.ini:7: file name 'A;B.DLL' holds '=' or ';'"},
        {"", "a.txt, app, common, file, , name=con\n", "manifest.ini:7: file name 'CON' is a device name"},
        {"", "a.txt, app, common, file, , name=NUL.TXT\n", "manifest.ini:7: file name 'NUL.TXT' is a device name"},
        {"", "a.txt, app, common, file, , name=AUX\n", "manifest.ini:7: file name 'AUX' is a device name"},
        {"", "a.txt, app, common, file, , name=COM1.DLL\n", "manifest.ini:7: file name 'COM1.DLL' is a device name"},
        {"", "a.txt, app, common, file, , name=A\x7F.DLL\n",
         "manifest.ini:7: file name 'A\\x7F.DLL' holds a control character"},
        {"", "a.txt, app, common, file, \"Tab\there\"\n", "manifest.ini:7: title holds a control character"},
        {"", "a.txt, app, common, file, Line\rbreak\n", "manifest.ini:7: title holds a control character"},
        {"", "a.txt, app, common, file, Cut\0here\n"s, "manifest.ini:7: title holds a control character"},
        {"Vers\0ion = 2\n"s, "", "manifest.ini:6: unknown key Vers\\x00ion"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Refusal(dir, std::string(SetupSection) + c.setup + "[Files]\n" + c.files), c.refusal) << c.files;
}

// ${NAME} in a line takes the define's value before the line is read; comments
// are left as they are.
TEST(Manifest, DefinesGoIntoTheLines) {
    std::string dir = SourceDirectory();
    // EMPTY is defined with no text, which differs from a name that is not defined: ${EMPTY}
    // vanishes from the line, while ${RELEASE} is refused.
    mksetup::Defines defines = {{"VERSION", "2.1"}, {"SRC", "sub"}, {"EMPTY", ""}, {"NUMBER", "21"}};
    // Only "${" starts a define, so "$VERSION {VERSION}" passes unchanged. A value is put in
    // before the line is judged, which is why "ProductName = ${EMPTY}" is refused as empty just
    // like a line without a value.
    struct Case {
        std::string line;  // line 2, in [Setup]
        std::string productName;  // or the refusal
    } cases[] = {
        {"ProductName = Editor ${VERSION}", "Editor 2.1"},
        {"ProductName = ${VERSION}${EMPTY}-${VERSION}", "2.1-2.1"},
        {"ProductName = Editor ${RELEASE}", "manifest.ini:2: ${RELEASE} is not defined (give -D RELEASE=VALUE)"},
        {"ProductName = Editor ${VERSION", "manifest.ini:2: '${' without its '}'"},
        {"ProductName = Editor ${1X}", "manifest.ini:2: '${1X}' is not a define's name"},
        {"ProductName = Editor $VERSION {VERSION}", "Editor $VERSION {VERSION}"},
        {"ProductName = ${EMPTY}", "manifest.ini:2: ProductName is empty"},
    };
    for (const Case &c : cases) {
        support::WriteFile(dir + "/manifest.ini", "[Setup]\n" + c.line + "\n; ${UNDEFINED} in a comment\n[Files]\n" +
                                                      "${SRC}/b.dll, system, 32, file, , name=B${NUMBER}.DLL\n");
        mksetup::Manifest manifest;
        std::string error;
        bool read = mksetup::ReadManifest(dir + "/manifest.ini", &manifest, &error, defines);
        // One column serves both outcomes: the product name when the manifest is read, otherwise
        // the message without the directory.
        EXPECT_EQ(read ? manifest.productName : error.substr(dir.size() + 1), c.productName) << c.line;
        // A refused manifest has no entries worth checking, so the rest of the loop is for
        // accepted ones.
        if (!read) continue;
        ASSERT_EQ(manifest.entries.size(), 1u);
        EXPECT_EQ(manifest.entries[0].source, dir + "/sub/b.dll");
        EXPECT_EQ(manifest.entries[0].fileName, "B21.DLL");
    }
}

// Each field is tried at its longest and one beyond: 39 and 40 for ProductName and GroupName, 31
// and 32 for IniFile. For DefaultDir the three characters of "C:\" count too, so 92 more make the
// 95 that fit and 93 more do not.
TEST(Manifest, HeaderFieldsMustFitTheirWidths) {
    std::string dir = SourceDirectory();
    // A carriage return or a zero byte inside a value is refused, not taken as the end of the
    // line. DefaultDir may be left empty, unlike ProductName, but when it is given it needs drive,
    // colon and backslash.
    struct Case {
        std::string line;
        std::string refusal;
    } cases[] = {
        {"ProductName = " + std::string(39, 'p'), "(accepted)"},
        {"ProductName = " + std::string(40, 'p'), "manifest.ini:2: ProductName is longer than 39 characters"},
        {"ProductName =", "manifest.ini:2: ProductName is empty"},
        {"GroupName = " + std::string(39, 'g'), "(accepted)"},
        {"GroupName = " + std::string(40, 'g'), "manifest.ini:2: GroupName is longer than 39 characters"},
        {"GroupName = Tools [old]", "manifest.ini:2: GroupName holds a square bracket"},
        {"GroupName = Sample: Editor/2",
         "manifest.ini:2: GroupName holds a character that no folder name can hold (\\ / : * ? < > |)"},
        {"IniFile = " + std::string(31, 'i'), "(accepted)"},
        {"IniFile = " + std::string(32, 'i'), "manifest.ini:2: IniFile is longer than 31 characters"},
        {"DefaultDir = C:\\" + std::string(92, 'd'), "(accepted)"},
        {"DefaultDir = C:\\" + std::string(93, 'd'), "manifest.ini:2: DefaultDir is longer than 95 characters"},
        {"ProductName = Editor\tPro", "manifest.ini:2: ProductName holds a control character"},
        {"ProductName = Cut\0here"s, "manifest.ini:2: ProductName holds a control character"},
        {"ProductName = Editor\rFILE 1 KERNEL32.DLL", "manifest.ini:2: ProductName holds a control character"},
        {"GroupName = Tools\x7F", "manifest.ini:2: GroupName holds a control character"},
        {"IniFile = ..\\AUTOEXEC.BAT", "manifest.ini:2: IniFile '..\\AUTOEXEC.BAT' holds a path separator"},
        {"IniFile = C:AUTOEXEC.BAT", "manifest.ini:2: IniFile 'C:AUTOEXEC.BAT' holds a colon"},
        {"IniFile = ..", "manifest.ini:2: IniFile '..' holds '..'"},
        {"IniFile = ZLASK.INI", "manifest.ini:2: IniFile 'ZLASK.INI' is one of setup's own files"},
        {"IniFile = PRN.INI", "manifest.ini:2: IniFile 'PRN.INI' is a device name"},
        {"IniFile = A=B.INI", "manifest.ini:2: IniFile 'A=B.INI' holds '=' or ';'"},
        {"IniFile = A\tB.INI", "manifest.ini:2: IniFile 'A\\x09B.INI' holds a control character"},
        {"IniFile = A?.INI", "manifest.ini:2: IniFile 'A?.INI' is not a file name"},
        {"IniFile = Sample Editor.ini", "(accepted)"},
        {"DefaultDir = SAMPLE", "manifest.ini:2: DefaultDir is not a full path (drive letter, colon, backslash)"},
        {"DefaultDir = C:SAMPLE", "manifest.ini:2: DefaultDir is not a full path (drive letter, colon, backslash)"},
        {"DefaultDir = C:\\A\"B", "manifest.ini:2: DefaultDir holds a double quote"},
        {"DefaultDir = C:\\[A]", "manifest.ini:2: DefaultDir holds a square bracket"},
        {"DefaultDir = C:\\A\x01", "manifest.ini:2: DefaultDir holds a control character"},
        {"DefaultDir =", "(accepted)"},
    };
    for (const Case &c : cases) {
        std::string manifest = "[Setup]\n" + c.line + "\n";
        if (c.line.rfind("ProductName", 0) != 0) manifest += "ProductName = P\n";
        // The title has exactly 31 characters, so each accepted case also shows that the longest
        // title is taken.
        EXPECT_EQ(Refusal(dir, manifest + "[Files]\na.txt, app, common, file, " + std::string(31, 't') + "\n"),
                  c.refusal)
            << c.line;
    }
    // A key that is missing has no line of its own, so the refusal points to the line of [Setup].
    EXPECT_EQ(Refusal(dir, "[Setup]\nGroupName = G\n"), "manifest.ini:1: [Setup] has no ProductName");
    EXPECT_EQ(Refusal(dir, "ProductName = P\n"), "manifest.ini:1: line outside [Setup] and [Files]");
}

TEST(Manifest, KindsNamesAndDates) {
    std::string dir = SourceDirectory();
    support::WriteFile(dir + "/manifest.ini",
                       std::string(SetupSection) +
                           "[Files]\n"
                           "; a comment\n"
                           "a.txt, windows, 16, readme, \"Alpha, the first\", 1996-05-17 14:30:01\r\n"
                           "sub/b.dll, 1, 2, 7, Bravo, name=bravo32.dll, 2000-02-29 23:59:59\n"
                           "a.txt, APP, Common, LICENSE, \n");
    mksetup::Manifest manifest;
    std::string error;
    ASSERT_TRUE(mksetup::ReadManifest(dir + "/manifest.ini", &manifest, &error)) << error;
    ASSERT_EQ(manifest.entries.size(), 3u);
    const mksetup::ManifestEntry &a = manifest.entries[0];
    EXPECT_EQ(a.fileName, "A.TXT");
    EXPECT_EQ(a.source, dir + "/a.txt");
    // The words become small numbers: windows is 0, package 16 is 1 and readme is 1. The second
    // entry writes such numbers directly and gets them back unchanged.
    EXPECT_EQ(a.destination, 0);
    EXPECT_EQ(a.package, 1);
    EXPECT_EQ(a.role, 1);
    EXPECT_EQ(a.title, "Alpha, the first");
    // The year counts from 1980, so 1996-05-17 is 16, 5 and 17, or 8192 + 160 + 17 = 8369.
    EXPECT_EQ(a.dosDate, (16 << 9) | (5 << 5) | 17);
    EXPECT_EQ(a.dosTime, (14 << 11) | (30 << 5) | 0);  // odd seconds round down
    EXPECT_EQ(a.line, 8);
    const mksetup::ManifestEntry &b = manifest.entries[1];
    // bravo32.dll fits the 8.3 form and is put in upper case, although it was given with name=.
    EXPECT_EQ(b.fileName, "BRAVO32.DLL");
    EXPECT_EQ(b.destination, 1);
    EXPECT_EQ(b.package, 2);
    EXPECT_EQ(b.role, 7);
    EXPECT_EQ(b.dosDate, (20 << 9) | (2 << 5) | 29);
    // Seconds are stored in steps of two, so 59 becomes 29. The date is the leap day of 2000,
    // which the reader must accept.
    EXPECT_EQ(b.dosTime, (23 << 11) | (59 << 5) | 29);
    EXPECT_EQ(manifest.entries[2].destination, 2);
    EXPECT_EQ(manifest.entries[2].role, 2);
}

// Sources that take no room on the host's disk, of the given sizes.
void WriteSparse(const std::string &path, off_t size) {
    // The file is made empty and then stretched with truncate, so the host gives it a size without
    // data blocks for the content. The function returns void because ASSERT_EQ can only be used in
    // such a function.
    support::WriteFile(path, "");
    ASSERT_EQ(truncate(path.c_str(), size), 0) << path;
}

// Packages that need at least what Windows
// 95 and 98 can report free (2,097,120 KB) are warned about, each by itself, with
// setup's own count of whole kilobytes per file.
TEST(Manifest, NeedsBeyondWhatWindows95Reports) {
    std::string dir = SourceDirectory();
    // This is 1,048,576 KB. With the 1,048,544 KB of rest.dat it makes exactly 2,097,120 KB, the
    // smallest need that is warned about.
    WriteSparse(dir + "/half.dat", 1LL << 30);
    WriteSparse(dir + "/rest.dat", (1LL << 30) - 32 * 1024);          // with half.dat: 2,097,120 KB
    // Taking 1,025 bytes off 1,048,544 KB leaves 1,048,542 KB and 1,023 bytes, which round up to
    // 1,048,543 KB. With half.dat that is 2,097,119 KB, one below the limit, and no warning is
    // due.
    WriteSparse(dir + "/short.dat", (1LL << 30) - 32 * 1024 - 1025);  // 1,025 bytes less: one KB less
    // Common files count towards both packages: half.dat common and rest.dat for 32 reach the
    // limit for the 32-bit package, while the 16-bit one has just half.dat and the few bytes of
    // a.txt. When no entry is bound to a package the warning speaks of the product, once.
    struct Case {
        std::string files;
        std::vector<std::string> warned;
    } cases[] = {
        {"half.dat, app, common, file, \nshort.dat, system, common, file, \n", {}},
        {"half.dat, app, common, file, \nrest.dat, system, common, file, \n", {"the product needs 2,097,120 KB"}},
        {"half.dat, app, common, file, \nrest.dat, app, 32, file, \na.txt, app, 16, file, \n",
         {"the 32-bit package needs 2,097,120 KB"}},
        {"half.dat, app, 16, file, \nrest.dat, app, 16, file, \nhalf.dat, app, 32, file, , name=B.DAT\n"
         "rest.dat, app, 32, file, , name=C.DAT\n",
         {"the 16-bit package needs 2,097,120 KB", "the 32-bit package needs 2,097,120 KB"}},
    };
    for (const Case &c : cases) {
        support::WriteFile(dir + "/manifest.ini", std::string(SetupSection) + "[Files]\n" + c.files);
        mksetup::Manifest manifest;
        std::string error;
        ASSERT_TRUE(mksetup::ReadManifest(dir + "/manifest.ini", &manifest, &error)) << error;
        // Such a need gives a warning, not a refusal: the manifest above was read successfully,
        // and the texts come from a separate call.
        std::vector<std::string> warnings = mksetup::SpaceWarnings(manifest);
        // The counts must agree before the loop uses one index for both lists.
        ASSERT_EQ(warnings.size(), c.warned.size()) << c.files;
        for (size_t i = 0; i < warnings.size(); i++)
            EXPECT_EQ(warnings[i], dir + "/manifest.ini: warning: " + c.warned[i] +
                                       ", and Windows 95 and 98 report at most 2,097,120 KB free: there setup "
                                       "always ends at \"Low Disk Space\"");
    }
}

// The product INI file holds the marks of the counted files, so its entry is
// installed before any of them; everything else keeps the manifest's order.
TEST(Manifest, TheProductIniComesBeforeTheCountedFiles) {
    std::string dir = SourceDirectory();
    // The INI file moves to just before the first entry for the windows or system directory, as
    // W.INI and B.DLL show, and A.EXE for app keeps its place ahead of it. The match needs the
    // windows directory as well as the name, without regard to case: SAMPLE.INI under app or
    // system stays where it is, and an empty IniFile moves nothing.
    const struct {
        const char *iniFile;
        const char *files;  // destination and name of each entry
        const char *order;  // the names as the archive holds them
    } cases[] = {
        {"SAMPLE.INI", "app A.EXE,system B.DLL,app C.TXT,windows sample.ini,windows D.INI",
         "A.EXE SAMPLE.INI B.DLL C.TXT D.INI"},
        {"sample.ini", "windows W.INI,windows SAMPLE.INI", "SAMPLE.INI W.INI"},
        {"SAMPLE.INI", "windows SAMPLE.INI,system B.DLL", "SAMPLE.INI B.DLL"},
        {"SAMPLE.INI", "system B.DLL,app SAMPLE.INI", "B.DLL SAMPLE.INI"},
        {"", "system B.DLL,windows SAMPLE.INI", "B.DLL SAMPLE.INI"},
        {"SAMPLE.INI", "app A.EXE,system SAMPLE.INI,windows B.INI", "A.EXE SAMPLE.INI B.INI"},
    };
    for (const auto &c : cases) {
        std::string files = "[Files]\n";
        // The short list is split at commas, and each piece at its first blank into destination
        // and name. "app A.EXE" becomes "a.txt, app, common, file, , name=A.EXE"; one source is
        // enough, as only the names and their order are compared.
        std::stringstream list(c.files);
        std::string one;
        while (std::getline(list, one, ',')) {
            size_t blank = one.find(' ');
            files += "a.txt, " + one.substr(0, blank) + ", common, file, , name=" + one.substr(blank + 1) + "\n";
        }
        support::WriteFile(dir + "/manifest.ini",
                           std::string("[Setup]\nProductName = P\nIniFile = ") + c.iniFile + "\n" + files);
        mksetup::Manifest manifest;
        std::string error;
        ASSERT_TRUE(mksetup::ReadManifest(dir + "/manifest.ini", &manifest, &error)) << error;
        std::string order;
        for (const mksetup::ManifestEntry &entry : manifest.entries) order += (order.empty() ? "" : " ") + entry.fileName;
        EXPECT_EQ(order, c.order) << c.files;
    }
}

// The two ways to a DOS date treat bad input differently. Seconds outside the range are moved to
// its nearest end, while a text that does not fit is refused.
TEST(DosTime, FromUtcSecondsAndFromText) {
    // The earliest date is 0x21, year 0, month 1 and day 1. Seven bits hold the year, so the last
    // one is 1980 + 127 = 2107. 4354819198 is 2107-12-31 23:59:58, the last time that fits, and a
    // later time gives the same two values.
    struct Case {
        int64_t seconds;
        uint16_t date;
        uint16_t time;
    } cases[] = {
        {315532800, 0x21, 0},                                                 // 1980-01-01 00:00:00
        {0, 0x21, 0},                                                         // before 1980: clamped
        {832343400, (16 << 9) | (5 << 5) | 17, (14 << 11) | (30 << 5)},       // 1996-05-17 14:30:00
        {951868799, (20 << 9) | (2 << 5) | 29, (23 << 11) | (59 << 5) | 29},  // 2000-02-29 23:59:59
        {1735603201, (44 << 9) | (12 << 5) | 31, 0},                          // 2024-12-31 00:00:01
        {4354819198LL, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
        {9000000000LL, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},  // clamped
    };
    for (const Case &c : cases) {
        uint16_t date = 0, time = 0;
        mksetup::UnixTimeToDos(c.seconds, &date, &time);
        EXPECT_EQ(date, c.date) << c.seconds;
        EXPECT_EQ(time, c.time) << c.seconds;
    }
    // The text has one exact form. Apart from years, months, hours and minutes out of range, a
    // month with one digit, a 'T' in place of the blank and a blank at the end are refused too.
    for (const char *bad : {"1979-12-31 23:59:59", "2108-01-01 00:00:00", "1997-02-29 00:00:00", "1996-13-01 00:00:00",
                            "1996-05-17 24:00:00", "1996-05-17 14:60:00", "1996-5-17 14:30:00", "1996-05-17T14:30:00",
                            "1996-05-17 14:30:00 "}) {
        uint16_t date, time;
        EXPECT_FALSE(mksetup::ParseDosDateTime(bad, &date, &time)) << bad;
    }
}

// Inflates a whole zlib stream into at most size bytes; uncompress also checks the stream's
// Adler-32. Callers pass one byte more than they expect. That gives an empty source a buffer to
// point into, and a stream that is one byte too long shows up in the comparison.
std::string Inflate(const std::string &stream, size_t size) {
    std::string out(size, 0);
    // On the way in this is the room in the buffer, and afterwards the number of bytes written, to
    // which the string is cut below.
    uLongf length = (uLongf)size;
    int status = uncompress((Bytef *)&out[0], &length, (const Bytef *)stream.data(), (uLong)stream.size());
    EXPECT_EQ(status, Z_OK);
    out.resize(length);
    return out;
}

// Builds one small setup file before each test and keeps its content in bytes. The directory stays
// in place with its sources, manifest.ini, program.img and probe.img, so a test can build again
// from the same inputs, damage a copy or take a source away.
class BuiltSetup : public ::testing::Test {
protected:
    void SetUp() override {
        dir = SourceDirectory();
        // Noise hardly shrinks and the run of 'z' shrinks to almost nothing, so the entry has both
        // kinds of data. Its 300,000 bytes are the size that the listing test expects.
        big = support::NoiseBytes(200000, 3) + std::string(100000, 'z');
        support::WriteFile(dir + "/big.dat", big);
        support::WriteFile(dir + "/empty.txt", "");
        // The sound is 16 bytes: "RIFF", four bytes for a length, and "WAVEfmt " with its blank.
        // The literal holds zero bytes and needs the s at its end to keep what follows them.
        support::WriteFile(dir + "/start.wav", "RIFF\x24\0\0\0WAVEfmt "s);
        manifest = std::string(SetupSection) +
                   "Sound = start.wav\n[Files]\n"
                   "a.txt, app, common, readme, \"Read Me\", 1996-05-17 14:30:00\n"
                   "big.dat, system, 32, file, , 1996-05-17 14:30:02\n"
                   "empty.txt, windows, 16, license, Empty, 1996-05-17 14:30:04\n";
        std::string error;
        path = support::BuildSetupIn(dir, manifest, "MZ image", "probe!", &error);
        // A fatal failure in SetUp keeps the test's body from running, so no test works on a file
        // that was not built.
        ASSERT_EQ(error, "");
        bytes = support::ReadFile(path);
    }
    std::string dir, big, manifest, path, bytes;
};

TEST_F(BuiltSetup, WritesEveryBlockWhereTheReaderLooks) {
    fixture::Archive archive = fixture::Decode(bytes);
    // The images come first, back to back: 8 bytes of "MZ image" put the probe at 8, and its 6
    // bytes put the header at 14.
    EXPECT_EQ(archive.trailer.probeOffset, 8u);
    EXPECT_EQ(archive.trailer.headerOffset, 14u);
    EXPECT_EQ(archive.trailer.fileLength, bytes.size());
    // The check value covers everything in front of the trailer. The trailer holds the value
    // itself and is left out.
    EXPECT_EQ(archive.trailer.fileCrc, fixture::Crc(bytes.substr(0, bytes.size() - TRAILER_SIZE)));
    EXPECT_EQ(bytes.substr(0, 14), "MZ imageprobe!");
    EXPECT_STREQ(archive.header.groupName, "Tests");
    EXPECT_EQ(archive.header.soundSize, 16u);
    // The walk goes on from the header through three table entries to the sound and then the
    // streams. Each block starts where the one before it ends, so a gap or a wrong size would show
    // in what follows.
    size_t offset = 14 + HEADER_SIZE + 3 * ENTRY_SIZE;
    EXPECT_EQ(bytes.substr(offset, 16), "RIFF\x24\0\0\0WAVEfmt "s);
    offset += 16;
    const std::string sources[3] = {"alpha\n", big, ""};
    for (int i = 0; i < 3; i++) {
        const ArchiveEntry &entry = archive.entries[i];
        std::string stream = bytes.substr(offset, entry.compressedSize);
        ASSERT_GE(stream.size(), 2u);
        EXPECT_EQ((unsigned char)stream[0], 0x78) << "zlib stream with a 32 KB window";
        EXPECT_EQ((unsigned char)stream[1], 0xDA) << "level 9";
        // EXPECT_TRUE on a comparison, unlike EXPECT_EQ, does not print both strings when it
        // fails; here they can be 300,000 bytes long.
        EXPECT_TRUE(Inflate(stream, sources[i].size() + 1) == sources[i]) << "entry " << i;
        EXPECT_EQ(entry.size, (int32_t)sources[i].size());
        EXPECT_EQ(entry.crc, fixture::Crc(sources[i]));
        offset += entry.compressedSize;
    }
    // After the last stream there is room for the trailer and nothing else.
    EXPECT_EQ(offset + TRAILER_SIZE, bytes.size());
}

TEST_F(BuiltSetup, RebuildingGivesTheSameBytes) {
    std::string error;
    std::string again = support::BuildSetupIn(dir, manifest, "MZ image", "probe!", &error);
    ASSERT_EQ(error, "");
    // The bytes of the first build were read into memory in SetUp, so the comparison holds even if
    // the second build replaces that file.
    EXPECT_TRUE(support::ReadFile(again) == bytes);
}

// Entries compressed side by side come out as one thread writes them: an entry
// of 18 blocks among small ones. The progress ends with every entry done and read
// whole.
TEST_F(BuiltSetup, ParallelBuildsEqualAOneThreadBuild) {
    std::string files = "big.dat, app, common, file, , name=BIG0.DAT\n";
    // 9 MiB in 18 blocks is 512 KiB a block. The noise does not compress, so this entry is still
    // being worked on while threads finish the small ones after it, which puts the order of
    // writing to the test.
    support::WriteFile(dir + "/huge.dat", support::NoiseBytes(9 * 1024 * 1024, 11));
    files += "huge.dat, app, common, file, \n";
    for (int i = 1; i < 12; i++) {
        std::string name = "part" + std::to_string(i) + ".txt";
        // The sizes grow with i, from 5,999 bytes for part1 to 65,989 for part11, and each file
        // has a letter of its own. An entry that ended up in another's place would change the
        // result.
        support::WriteFile(dir + "/" + name, std::string((size_t)i * 5000, (char)('a' + i)) + big.substr(0, i * 999));
        files += name + ", app, common, file, \n";
    }
    support::WriteFile(dir + "/many.ini", std::string(SetupSection) + "[Files]\n" + files);
    mksetup::Manifest parsed;
    std::string error;
    ASSERT_TRUE(mksetup::ReadManifest(dir + "/many.ini", &parsed, &error)) << error;
    std::string built[3];
    // The build with one thread is the measure for the others. The value 0 names no number of
    // threads, and it has to give the same bytes too.
    const unsigned threads[3] = {1, 4, 0};
    std::vector<mksetup::EntryProgress> last;
    for (int k = 0; k < 3; k++) {
        mksetup::BuildOptions options;
        options.threads = threads[k];
        // Each call replaces what the one before it left, so after the build last holds the final
        // report. The reference stays valid because WriteSetupFile has returned before last goes
        // away.
        options.progress = [&](const std::vector<mksetup::EntryProgress> &progress) { last = progress; };
        std::string out = dir + "/many" + std::to_string(k) + ".exe";
        // a.txt stands in for both images, as this test compares builds with each other and does
        // not look inside the images.
        ASSERT_TRUE(mksetup::WriteSetupFile(parsed, dir + "/a.txt", dir + "/a.txt", out, &error, options)) << error;
        built[k] = support::ReadFile(out);
        ASSERT_EQ(last.size(), parsed.entries.size());
        for (const mksetup::EntryProgress &entry : last) {
            EXPECT_TRUE(entry.done) << entry.fileName;
            EXPECT_EQ(entry.read, entry.size) << entry.fileName;
        }
    }
    // The report follows the order of the table, whichever entry was finished first: huge.dat is
    // the second line and so has index 1.
    EXPECT_EQ(last[1].fileName, "HUGE.DAT");
    EXPECT_EQ(last[1].size, 9u * 1024 * 1024);
    EXPECT_TRUE(built[1] == built[0]);
    EXPECT_TRUE(built[2] == built[0]);
    fixture::Archive archive = fixture::Decode(built[0]);
    EXPECT_EQ(archive.trailer.fileCrc, fixture::Crc(built[0].substr(0, built[0].size() - TRAILER_SIZE)));
}

// A text of words that repeat with variation, as program files and documents do:
// matches reach back across a block's start into the block before.
std::string WordsText(size_t count) {
    // Makes the same text on each run from a fixed starting value, so a failure can be repeated
    // and the sizes do not vary.
    static const char *const words[] = {"setup", "file", "install", "the", "of", "directory", "copy", "group"};
    std::string text;
    unsigned state = 7;
    while (text.size() < count) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a short cycle, so the word is taken from
        // the bits above 16. Using bits 0 to 2 would give the same eight words over and over.
        text += words[(state >> 16) % 8];
        text += (state >> 8) % 13 == 0 ? ".\n" : " ";
    }
    // The loop stops after the word that reaches count, which may run past it, so the text is cut
    // to the exact size.
    text.resize(count);
    return text;
}

// A source larger than a block is compressed in blocks that make one zlib stream:
// it inflates with its check value whatever its size against the block's (empty,
// at and about a boundary), is the same on any number of threads, and the blocks
// cost less than 0.5% against one stream of the whole source.
TEST_F(BuiltSetup, LargeEntriesAreOneStreamOfBlocks) {
    const size_t block = mksetup::BlockSize;
    // Two and a half blocks make two full ones and a short last one. The sizes around one block
    // catch a boundary that is off by one, and 0 has to give a valid stream as well.
    const size_t sizes[] = {0, 1, block - 1, block, block + 1, 5 * block / 2};
    std::string text = WordsText(5 * block / 2), files;
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; i++) {
        std::string name = "size" + std::to_string(i) + ".txt";
        support::WriteFile(dir + "/" + name, text.substr(0, sizes[i]));
        files += name + ", app, common, file, \n";
    }
    support::WriteFile(dir + "/blocks.ini", std::string(SetupSection) + "[Files]\n" + files);
    mksetup::Manifest parsed;
    std::string error;
    ASSERT_TRUE(mksetup::ReadManifest(dir + "/blocks.ini", &parsed, &error)) << error;
    std::string built[3];
    const unsigned threads[3] = {1, 2, 7};
    for (int k = 0; k < 3; k++) {
        mksetup::BuildOptions options;
        options.threads = threads[k];
        std::string out = dir + "/blocks" + std::to_string(k) + ".exe";
        ASSERT_TRUE(mksetup::WriteSetupFile(parsed, dir + "/a.txt", dir + "/a.txt", out, &error, options)) << error;
        built[k] = support::ReadFile(out);
    }
    EXPECT_TRUE(built[1] == built[0]);
    EXPECT_TRUE(built[2] == built[0]);
    fixture::Archive archive = fixture::Decode(built[0]);
    // This manifest has no Sound line, so the first stream follows the table directly.
    size_t offset = archive.trailer.headerOffset + HEADER_SIZE + parsed.entries.size() * ENTRY_SIZE;
    for (size_t i = 0; i < parsed.entries.size(); i++) {
        const ArchiveEntry &entry = archive.entries[i];
        std::string stream = built[0].substr(offset, entry.compressedSize);
        std::string source = text.substr(0, sizes[i]);
        EXPECT_TRUE(Inflate(stream, source.size() + 1) == source) << sizes[i];
        EXPECT_EQ(entry.size, (int32_t)source.size());
        EXPECT_EQ(entry.crc, fixture::Crc(source)) << sizes[i];
        // compressBound gives the most that the source can take, even when it does not shrink.
        // compress2 then puts the real length into whole, which the comparisons below use.
        uLongf whole = compressBound((uLong)source.size());
        std::string one(whole, 0);
        ASSERT_EQ(compress2((Bytef *)&one[0], &whole, (const Bytef *)source.data(), (uLong)source.size(), 9), Z_OK);
        // Up to one block nothing is joined, so the stream must equal what zlib writes at level 9,
        // byte for byte. Larger entries are only held to the size limit below.
        if (sizes[i] <= block) {
            EXPECT_EQ(stream, one.substr(0, whole)) << "one block is one plain stream";
        }
        // whole / 200 is half a percent, rounded down. For a stream below 200 bytes it is 0, so a
        // small entry may not be a single byte longer.
        EXPECT_LE(entry.compressedSize, whole + whole / 200) << sizes[i];
        offset += entry.compressedSize;
    }
}

// A source that cannot be read is reported at its line whichever thread met it,
// and the first such line in the table is the one named.
TEST_F(BuiltSetup, TheFirstUnreadableSourceIsReportedOnAnyNumberOfThreads) {
    std::string files;
    for (int i = 0; i < 10; i++)
        files += (i == 4 || i == 8 ? "missing" + std::to_string(i) + ".txt" : std::string("big.dat")) +
                 ", app, common, file, , name=F" + std::to_string(i) + ".DAT\n";
    support::WriteFile(dir + "/bad.ini", std::string(SetupSection) + "[Files]\n" + files);
    mksetup::Manifest parsed;
    std::string error;
    // ReadManifest refuses a source that is not there, so both files have to exist until it is
    // done. Taking them away afterwards moves the failure into the build, where the threads meet
    // it.
    support::WriteFile(dir + "/missing4.txt", "");
    support::WriteFile(dir + "/missing8.txt", "");
    ASSERT_TRUE(mksetup::ReadManifest(dir + "/bad.ini", &parsed, &error)) << error;
    std::remove((dir + "/missing4.txt").c_str());
    std::remove((dir + "/missing8.txt").c_str());
    for (unsigned threads : {1u, 3u, 8u}) {
        mksetup::BuildOptions options;
        options.threads = threads;
        EXPECT_FALSE(
            mksetup::WriteSetupFile(parsed, dir + "/a.txt", dir + "/a.txt", dir + "/bad.exe", &error, options));
        EXPECT_EQ(error.substr(dir.size() + 1), "bad.ini:11: cannot read '" + dir + "/missing4.txt': No such file or directory") << threads;
        EXPECT_FALSE(support::Exists(dir + "/bad.exe"));
    }
}

TEST_F(BuiltSetup, EntryWithoutADateTakesTheSourcesModificationTimeInUtc) {
    struct utimbuf times = {832343400, 832343400};  // 1996-05-17 14:30:00 UTC
    ASSERT_EQ(utime((dir + "/a.txt").c_str(), &times), 0);
    std::string error;
    // This entry has no date, unlike those of the fixture, so the time set with utime has to come
    // through. If the local time zone were used, the hour would differ wherever that is not UTC.
    std::string built = support::BuildSetupIn(dir, std::string(SetupSection) + "[Files]\na.txt, app, common, file, \n",
                                              "MZ", "P", &error);
    ASSERT_EQ(error, "");
    fixture::Archive archive = fixture::Decode(support::ReadFile(built));
    EXPECT_EQ(archive.entries[0].dosDate, (16 << 9) | (5 << 5) | 17);
    EXPECT_EQ(archive.entries[0].dosTime, (14 << 11) | (30 << 5));
}

// Gives the listing as a string, or an empty one when the file is refused, so a part that was
// printed before the failure is not taken for a result.
std::string Listing(const std::string &path, std::string *error,
                    mksetup::ListingFormat format = mksetup::LISTING_TEXT) {
    std::FILE *out = std::tmpfile();
    bool listed = mksetup::ListSetupFile(path, format, out, error);
    std::string text;
    // The stream was written to and is now read from the start; C requires a repositioning between
    // the two.
    std::rewind(out);
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, got);
    std::fclose(out);
    return listed ? text : "";
}

// A file of the second format is listed with its format, its 64-bit layout and
// each entry's whole path; a damaged one gets the reader's message.
TEST(ListingSecondFormat, ListsTheLayoutAndEveryPath) {
    fixture::Archive2 archive = fixture::EmptyArchive2();
    archive.sound = "RIFF";
    fixture::Add(&archive, "Sample Editor.exe", 2, "MZ editor", "Sample Editor");
    // The name is in Windows-1252, with single bytes for the two umlauts, and the listing shows it
    // in UTF-8 with two bytes for each. The path has three parts, so the listing also has to keep
    // the folders.
    fixture::Add(&archive, "help\\de\\Handbuch f\xFCr Anf\xE4nger.html", 2, std::string(5000, 'h'));
    fixture::Add(&archive, "Shared Library.dll", 1, "library");
    std::string bytes = fixture::Encode2(archive);
    std::string path = support::NewDirectory("list2") + "/SETUP.EXE";
    support::WriteFile(path, bytes);
    fixture::Layout2 layout = fixture::LayoutOf(archive);
    std::string error;
    std::string text = Listing(path, &error);
    ASSERT_EQ(error, "");
    char head[512];
    // The images and the header follow each other: 14 bytes from 0, 11 bytes from 14, the header
    // at 25. Length, check value and sound offset are taken from the encoded file, so the test
    // does not repeat them as numbers.
    std::snprintf(head, sizeof head,
                  "setup file:    %s\nformat:        2\nlength:        %zu bytes, CRC-32 %08x\n"
                  "program image: 0, 14 bytes\nprobe image:   14, 11 bytes\nheader:        25\n"
                  "sound:         %u, 4 bytes\n",
                  path.c_str(), bytes.size(), fixture::Crc(bytes.substr(0, bytes.size() - TRAILER2_SIZE)),
                  (unsigned)layout.soundOffset);
    EXPECT_EQ(text.substr(0, std::strlen(head)), head);
    EXPECT_NE(text.find("entries:       3\n"), std::string::npos) << text;
    // The name column is as wide as the longest path, counted in characters.
    const std::string longest = "help\\de\\Handbuch f\xC3\xBCr Anf\xC3\xA4nger.html";
    // The longest path has 36 bytes but 34 characters, so 2 is taken off. With 4 columns for the
    // number and 2 blanks after the name, the next column starts at 40; counting bytes would move
    // it to 42.
    const size_t column = 4 + longest.size() - 2 + 2;
    EXPECT_NE(text.find("\n#   name" + std::string(column - 8, ' ') + "dest     package"), std::string::npos) << text;
    // "0   Sample Editor.exe" is 21 characters long, so blanks fill the rest up to the common
    // column. The same sum is done with 22 for the library's line.
    EXPECT_NE(text.find("\n0   Sample Editor.exe" + std::string(column - 21, ' ') + "app      common   file"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n1   " + longest + "  app      common"), std::string::npos) << text;
    EXPECT_NE(text.find("\n2   Shared Library.dll" + std::string(column - 22, ' ') + "system   common"),
              std::string::npos)
        << text;

    std::string json = Listing(path, &error, mksetup::LISTING_JSON);
    EXPECT_NE(json.find("  \"format\": 2,\n  \"length\": " + std::to_string(bytes.size()) + ",\n"), std::string::npos)
        << json;
    // JSON needs each backslash of the path doubled, and the C++ literal doubles them once more,
    // which makes four for one.
    EXPECT_NE(json.find("\"name\": \"help\\\\de\\\\Handbuch f\xC3\xBCr Anf\xC3\xA4nger.html\", \"destination\": \"app\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"entryCount\": 3,"), std::string::npos) << json;

    std::string damaged = bytes;
    // One bit changed in the first stream leaves header and table intact, so the damage has to be
    // found in the data. No listing may come out then, just the reader's text.
    damaged[layout.firstStream] ^= 1;
    support::WriteFile(path, damaged);
    EXPECT_EQ(Listing(path, &error), "");
    EXPECT_EQ(error, ArchiveCheckText(ARCHIVE_CORRUPT));
}

TEST_F(BuiltSetup, ListsTheHeaderAndTable) {
    fixture::Archive archive = fixture::Decode(bytes);
    std::string error;
    std::string text = Listing(path, &error);
    char length[64], big[160];
    std::snprintf(length, sizeof length, "length:        %zu bytes, CRC-32 %08x\n", bytes.size(),
                  archive.trailer.fileCrc);
    // The compressed size depends on zlib and is taken from the decoded archive, while the width
    // of its column is fixed here. The local big hides the fixture's member of that name, hence
    // this->big.
    std::snprintf(big, sizeof big,
                  "1   BIG.DAT       system   32       file         300000  %10u  %08x  1996-05-17 14:30:02  \n",
                  (unsigned)archive.entries[1].compressedSize, fixture::Crc(this->big));
    // The sound's offset is the 14 bytes of the two images plus the header and three table
    // entries, 476 bytes together, which gives 490.
    std::string expected =
        "setup file:    " + path + "\n" + "format:        1\n" + length +
        "program image: 0, 8 bytes\n"
        "probe image:   8, 6 bytes\n"
        "header:        14\n"
        "sound:         490, 16 bytes\n"
        "signature:     none\n"
        "product name:  Test Product\n"
        "group name:    Tests\n"
        "INI file:      TEST.INI\n"
        "default dir:   C:\\TEST\n"
        "product key:   none (no uninstaller)\n"
        "entries:       3\n"
        "\n"
        "#   name          dest     package  role           size  compressed  crc       date/time            title\n";
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_NE(text.find(big), std::string::npos) << text;
    // The lines are looked for in parts up to the size, as the compressed length and check value
    // that follow are not spelled out here. The 6 is "alpha" with its line end.
    EXPECT_NE(text.find("0   A.TXT         app      common   readme            6"), std::string::npos) << text;
    EXPECT_NE(text.find("EMPTY.TXT     windows  16       license           0"), std::string::npos) << text;
    EXPECT_NE(text.find("1996-05-17 14:30:04  Empty\n"), std::string::npos) << text;
}

TEST_F(BuiltSetup, ListingADamagedFileGivesTheReadersReason) {
    std::string damaged = bytes;
    // The changed byte lies in the program image, outside the header, table and streams, so it is
    // the check value of the whole file that has to give it away.
    damaged[3] ^= 0x10;
    support::WriteFile(dir + "/DAMAGED.EXE", damaged);
    // Four bytes cannot hold a trailer. The reader gives the same reason for this file as for one
    // that does not exist.
    support::WriteFile(dir + "/SHORT.EXE", "tiny");
    struct Case {
        std::string file;
        const char *reason;
    } cases[] = {
        {dir + "/DAMAGED.EXE", "SETUP file has errors and may be corrupted.\nDO NOT USE THIS FILE."},
        {dir + "/SHORT.EXE", "Cannot read remainder of SETUP"},
        {dir + "/NONE.EXE", "Cannot read remainder of SETUP"},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_EQ(Listing(c.file, &error), "");
        EXPECT_EQ(error, c.reason) << c.file;
    }
}

// An output that is one of the build's inputs, by any path or link, is refused
// before anything is written; a failed build leaves an earlier output as it was.
TEST_F(BuiltSetup, AnOutputThatIsAnInputIsRefusedAndNothingIsLost) {
    // A hard link has another name for the same file, so comparing paths would not notice that
    // writing alias.txt overwrites a.txt.
    ASSERT_EQ(link((dir + "/a.txt").c_str(), (dir + "/alias.txt").c_str()), 0);
    mksetup::Manifest parsed;
    std::string error;
    ASSERT_TRUE(mksetup::ReadManifest(dir + "/manifest.ini", &parsed, &error)) << error;
    const std::string overwrite = ": the setup file would overwrite its input '";
    // An input named in the manifest is reported with its line: 6 for the sound, 8 and 9 for
    // entries. The message names the input as the manifest gives it, so output alias.txt is
    // reported against a.txt, and sub/../start.wav against start.wav.
    struct Case {
        std::string output;
        std::string refusal;
    } cases[] = {
        {dir + "/program.img", dir + "/program.img" + overwrite + dir + "/program.img'"},
        {dir + "/probe.img", dir + "/probe.img" + overwrite + dir + "/probe.img'"},
        {dir + "/manifest.ini", dir + "/manifest.ini" + overwrite + dir + "/manifest.ini'"},
        {dir + "/sub/../start.wav", dir + "/manifest.ini:6" + overwrite + dir + "/start.wav'"},
        {dir + "/big.dat", dir + "/manifest.ini:9" + overwrite + dir + "/big.dat'"},
        {dir + "/alias.txt", dir + "/manifest.ini:8" + overwrite + dir + "/a.txt'"},
    };
    for (const Case &c : cases) {
        // The content is read before the attempt and again after it, since a refusal that came
        // after the output was opened would already have emptied the input.
        std::string before = support::ReadFile(c.output);
        EXPECT_FALSE(mksetup::WriteSetupFile(parsed, dir + "/program.img", dir + "/probe.img", c.output, &error));
        EXPECT_EQ(error, c.refusal);
        EXPECT_TRUE(support::ReadFile(c.output) == before) << c.output;
    }

    support::WriteFile(dir + "/empty.img", "");
    EXPECT_FALSE(mksetup::WriteSetupFile(parsed, dir + "/empty.img", dir + "/probe.img", dir + "/OUT.EXE", &error));
    EXPECT_EQ(error, dir + "/empty.img: the program image is empty");

    support::WriteFile(dir + "/OLD.EXE", "an earlier setup file");
    ASSERT_EQ(std::remove((dir + "/big.dat").c_str()), 0);
    EXPECT_FALSE(mksetup::WriteSetupFile(parsed, dir + "/program.img", dir + "/probe.img", dir + "/OLD.EXE", &error));
    EXPECT_EQ(error, dir + "/manifest.ini:9: cannot read '" + dir + "/big.dat': No such file or directory");
    EXPECT_EQ(support::ReadFile(dir + "/OLD.EXE"), "an earlier setup file");
    struct stat status;
    // The build writes to a name with ".part" added and leaves the output's own name alone until
    // it succeeds. That is how the earlier OLD.EXE can survive a failure.
    EXPECT_NE(stat((dir + "/OLD.EXE.part").c_str(), &status), 0) << "the temporary file is removed";

    // On Linux a directory can be opened like a file and fails only when it is read, so a manifest
    // that is no regular file gets a message of its own.
    EXPECT_FALSE(mksetup::ReadManifest(dir, &parsed, &error));
    EXPECT_EQ(error, dir + ": cannot read the manifest: it is not a regular file");
    EXPECT_FALSE(mksetup::ReadManifest(dir + "/gone.ini", &parsed, &error));
    EXPECT_EQ(error, dir + "/gone.ini: cannot read the manifest: No such file or directory");
}

// A disk that fills during the build (here a file-size limit, which fails the
// write as a full disk does) is reported with its reason, and an earlier setup
// file of that name survives.
TEST_F(BuiltSetup, AWriteThatFailsIsReportedWithItsReasonAndNothingIsLost) {
    mksetup::Manifest parsed;
    std::string error;
    ASSERT_TRUE(mksetup::ReadManifest(dir + "/manifest.ini", &parsed, &error)) << error;
    support::WriteFile(dir + "/OLD.EXE", "an earlier setup file");
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
    // limit again afterwards.
    struct rlimit small = before;
    // big.dat starts with 200,000 bytes of noise that cannot shrink to 4,096, so the build is sure
    // to run into the limit.
    small.rlim_cur = 4096;
    // Going past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with EFBIG, and the builder can report it. This has to come before
    // the limit is set.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = mksetup::WriteSetupFile(parsed, dir + "/program.img", dir + "/probe.img", dir + "/OLD.EXE", &error);
    // The limit is lifted before the first check, because a failed check prints, and output going
    // to a file would fall under the limit as well. The signal gets its handler back after that.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, dir + "/OLD.EXE: cannot write the setup file: " + std::strerror(EFBIG));
    EXPECT_EQ(support::ReadFile(dir + "/OLD.EXE"), "an earlier setup file");
    EXPECT_FALSE(support::Exists(dir + "/OLD.EXE.part"));
}

// The command line: exit codes and where the messages go.
struct ProgramRun {
    int code;
    std::string output;  // standard output and standard error
};

// The arguments are separated by blanks (the tests' paths hold none).
ProgramRun RunMksetup(const std::string &arguments) {
    // The program's own path comes first, followed by the words of the arguments. Each word
    // becomes one argument and no quoting is understood.
    std::vector<std::string> argv = {support::BuilderProgram()};
    std::istringstream words(arguments);
    for (std::string word; words >> word;) argv.push_back(word);
    ProgramRun run = {-1, ""};
    run.code = support::RunTool(argv, &run.output);
    return run;
}

TEST_F(BuiltSetup, CommandLine) {
    std::string images = " --program " + dir + "/program.img --probe " + dir + "/probe.img";
    ProgramRun built = RunMksetup(dir + "/manifest.ini" + images + " -o " + dir + "/CLI.EXE");
    EXPECT_EQ(built.code, 0) << built.output;
    // The program, run on the same manifest and images, gives the very bytes that the fixture
    // built.
    EXPECT_TRUE(support::ReadFile(dir + "/CLI.EXE") == bytes);

    ProgramRun listed = RunMksetup("--list " + dir + "/CLI.EXE");
    EXPECT_EQ(listed.code, 0);
    EXPECT_NE(listed.output.find("BIG.DAT       system   32"), std::string::npos);

    // The whole output is compared, so a refusal is one line with file and line number and nothing
    // around it. The exit code is 1.
    support::WriteFile(dir + "/bad.ini", std::string(SetupSection) + "[Files]\na.txt, app, common, file, \"[x]\"\n");
    ProgramRun refused = RunMksetup(dir + "/bad.ini" + images + " -o " + dir + "/BAD.EXE");
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.output, dir + "/bad.ini:7: title holds a square bracket\n");
    struct stat status;
    EXPECT_NE(stat((dir + "/BAD.EXE").c_str(), &status), 0) << "no output after a refusal";

    ProgramRun missingImage = RunMksetup(dir + "/manifest.ini --program " + dir + "/none.img --probe " + dir +
                                         "/probe.img -o " + dir + "/NOIMAGE.EXE");
    EXPECT_EQ(missingImage.code, 1);
    EXPECT_EQ(missingImage.output, dir + "/none.img: cannot read the program image: No such file or directory\n");
    EXPECT_NE(stat((dir + "/NOIMAGE.EXE").c_str(), &status), 0) << "a failed build leaves no output";

    // The output's directory is named, not the uninstaller's temporary file beside it.
    ProgramRun noDirectory = RunMksetup(dir + "/manifest.ini" + images + " --uninstaller " + dir + "/probe.img -o " +
                                        dir + "/gone/OUT.EXE");
    EXPECT_EQ(noDirectory.code, 1);
    EXPECT_EQ(noDirectory.output, dir + "/gone/OUT.EXE: cannot create the setup file: No such file or directory\n");
    // a.txt is a file, so no path can go through it. The message names the part of the path that
    // is at fault, where the system's own reason would not say which one it is.
    ProgramRun fileAsDirectory = RunMksetup(dir + "/manifest.ini" + images + " -o " + dir + "/a.txt/OUT.EXE");
    EXPECT_EQ(fileAsDirectory.code, 1);
    EXPECT_EQ(fileAsDirectory.output,
              dir + "/a.txt/OUT.EXE: cannot create the setup file: '" + dir + "/a.txt' is not a directory\n");

    std::string damaged = bytes;
    // This is the byte just before the trailer, the last of the last stream, so the check has to
    // reach right to the end of the data.
    damaged[bytes.size() - TRAILER_SIZE - 1] ^= 1;
    support::WriteFile(dir + "/DAMAGED.EXE", damaged);
    ProgramRun rejected = RunMksetup("--list " + dir + "/DAMAGED.EXE");
    EXPECT_EQ(rejected.code, 1);
    EXPECT_EQ(rejected.output,
              dir + "/DAMAGED.EXE: SETUP file has errors and may be corrupted.\nDO NOT USE THIS FILE.\n");

    // Code 2 is for a command line that lacks something, here the output's name and below the file
    // to list. Code 1 above is for a complete command whose work failed.
    EXPECT_EQ(RunMksetup(dir + "/manifest.ini" + images).code, 2);
    EXPECT_EQ(RunMksetup("--list").code, 2);
}

}  // namespace
