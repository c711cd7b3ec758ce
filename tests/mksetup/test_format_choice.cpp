// mksetup's choice of archive format: a manifest that the first format holds
// gives the very bytes it gave before the second format existed, and only what
// the first format cannot hold (or --format 2) gives the second.
#include <gtest/gtest.h>

#include <unistd.h>
#include <utime.h>

#include <string>

#include "tests/support/host_files.h"
#include "tests/support/setup_file.h"
#include "tools/mksetup/mksetup.h"

namespace {

void SetModified(const std::string &path, time_t when) {
    struct utimbuf times = {when, when};
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

// A product that touches every part of the first format's writer: the uninstaller
// entry and its record, a sound, a define, the product INI file placed before the
// counted files, one name in the 16- and the 32-bit package, a README and a
// license, a time taken from the source, and an entry of several blocks.
std::string WriteFixedProduct(const std::string &dir) {
    support::WriteFile(dir + "/program.img", "MZ" + support::NoiseBytes(3000, 11));
    support::WriteFile(dir + "/probe.img", "MZ" + support::NoiseBytes(1500, 12));
    support::WriteFile(dir + "/unsetup.img", "MZ" + support::NoiseBytes(2000, 13));
    support::WriteFile(dir + "/start.wav", "RIFF" + support::NoiseBytes(700, 14));
    support::WriteFile(dir + "/app/sample.exe", "MZ" + support::NoiseBytes(5000, 15));
    std::string large;
    for (int i = 0; large.size() < 1300 * 1024; i++)
        large += "line " + std::to_string(i * 7919 % 100003) + " of the data file\n" + support::NoiseBytes(40, i);
    support::WriteFile(dir + "/app/data.bin", large);
    support::WriteFile(dir + "/app/readme.txt", "Read me first.\r\n");
    support::WriteFile(dir + "/app/license.txt", "You may use this.\r\n");
    support::WriteFile(dir + "/win/sample.ini", "[Sample]\r\nLevel=2\r\n");
    support::WriteFile(dir + "/sys/samp16.dll", support::NoiseBytes(900, 16));
    support::WriteFile(dir + "/sys/samp32.dll", support::NoiseBytes(1100, 17));
    support::WriteFile(dir + "/manifest.ini",
                       "[Setup]\n"
                       "ProductName = Sample Editor ${VERSION}\n"
                       "GroupName = Sample Editor\n"
                       "IniFile = SAMPLE.INI\n"
                       "DefaultDir = C:\\SAMPLE\n"
                       "Sound = start.wav\n"
                       "UninstallTitle = Remove Sample\n"
                       "Version = ${VERSION}\n"
                       "Publisher = Sample Software\n"
                       "[Files]\n"
                       "app/sample.exe, app, 32, file, \"Sample Editor\", 1996-05-17 14:30:00\n"
                       "app/data.bin, app, common, 7, , 1996-05-17 14:30:02\n"
                       "app/readme.txt, app, common, readme, \"Read Me\"\n"
                       "sys/samp16.dll, system, 16, file, , 1996-05-17 14:30:00, name=SAMPLIB.DLL\n"
                       "sys/samp32.dll, system, 32, file, , name=samplib.dll, 1996-05-17 14:30:00\n"
                       "win/sample.ini, windows, common, file, , 1996-05-18 09:00:00\n"
                       "app/license.txt, app, common, license, , 1996-05-17 14:30:00\n");
    SetModified(dir + "/app/readme.txt", 832339200);  // 1996-05-17 13:20:00 UTC
    SetModified(dir + "/unsetup.img", 846000000);
    return dir + "/manifest.ini";
}

// The SHA-256 of the fixed product's setup file as mksetup wrote it before it
// knew a second format. Every byte of the first format's writer is in it: a
// change of any of them shows here.
const char FixedProductSha256[] = "AAE1D1604B64944907F63CF453AA2FC613F7AB22E5A2A2CADAE396C12FED24DA";

TEST(FirstFormat, AManifestItHoldsGivesTheBytesOfBefore) {
    std::string dir = support::NewDirectory("first-format");
    std::string manifest = WriteFixedProduct(dir);
    for (const char *format : {"", "1"}) {
        std::vector<std::string> argv = {support::BuilderProgram(),
                                         manifest,
                                         "--program",
                                         dir + "/program.img",
                                         "--probe",
                                         dir + "/probe.img",
                                         "--uninstaller",
                                         dir + "/unsetup.img",
                                         "-D",
                                         "VERSION=2.0",
                                         "--quiet",
                                         "-o",
                                         dir + "/SETUP.EXE"};
        if (*format != 0) {
            argv.push_back("--format");
            argv.push_back(format);
        }
        support::ToolRun run = support::RunToolApart(argv);
        ASSERT_EQ(run.code, 0) << run.err;
        std::string sha;
        ASSERT_TRUE(mksetup::FileSha256(dir + "/SETUP.EXE", &sha));
        EXPECT_EQ(sha, FixedProductSha256) << "--format " << format;
    }
}

const char SetupSection[] =
    "[Setup]\nProductName = Test Product\nGroupName = Tests\nIniFile = TEST.INI\nDefaultDir = C:\\TEST\n[Files]\n";

std::string ManyFiles(int count) {
    std::string files;
    for (int i = 0; i < count; i++) files += "a.txt, app, 32, file, , name=F" + std::to_string(i) + ".TXT\n";
    return files;
}

// What the first format cannot hold, each blamed on its line; what it holds
// (an 8.3 name in any case, 24 entries) passes.
TEST(FirstFormat, RefusesWhatItCannotHoldWithTheReason) {
    std::string dir = support::NewDirectory("first-format");
    support::WriteFile(dir + "/a.txt", "alpha\n");
    support::WriteFile(dir + "/longername.txt", "long\n");
    support::WriteFile(dir + "/readme.html", "<p>\n");
    support::WriteFile(dir + "/two.dat", "");
    ASSERT_EQ(truncate((dir + "/two.dat").c_str(), 2LL << 30), 0);
    ASSERT_EQ(truncate((dir + "/a.txt").c_str(), (2LL << 30) - 1), 0);
    const std::string cannot = ", which the first format cannot hold";
    struct Case {
        std::string files;
        std::string problem;  // after the manifest's path
    } cases[] = {
        {ManyFiles(24), ""},
        {"a.txt, app, 32, file, , name=readme.txt\n", ""},
        {ManyFiles(25), ":31: more than 24 entries" + cannot},
        {"a.txt, app, 32, file, \n" + ManyFiles(30), ":31: more than 24 entries" + cannot},
        {"longername.txt, app, common, file, \n", ":7: file name 'longername.txt' is not an 8.3 name" + cannot},
        {"readme.html, app, common, file, \n", ":7: file name 'readme.html' is not an 8.3 name" + cannot},
        {"a.txt, app, common, file, , name=A B.TXT\n", ":7: file name 'A B.TXT' is not an 8.3 name" + cannot},
        {"a.txt, app, common, file, , name=.TXT\n", ":7: file name '.TXT' is not an 8.3 name" + cannot},
        {"a.txt, app, 32, file, \na.txt, app\\docs, common, file, \n", ":8: 'docs\\A.TXT' lies in a folder" + cannot},
        {"two.dat, app, common, file, \n", ":7: source file '" + dir + "/two.dat' is 2 GiB or larger" + cannot},
    };
    for (const Case &c : cases) {
        support::WriteFile(dir + "/manifest.ini", SetupSection + c.files);
        mksetup::Manifest manifest;
        std::string error;
        ASSERT_TRUE(mksetup::ReadManifest(dir + "/manifest.ini", &manifest, &error)) << error;
        EXPECT_EQ(mksetup::FirstFormatProblem(manifest), c.problem.empty() ? "" : dir + "/manifest.ini" + c.problem)
            << c.files;
    }
}

// --format 1 refuses before anything is written; the uninstaller that leaves no
// room is blamed on the [Setup] line.
TEST(FirstFormat, AskedForItRefusesAManifestItCannotHold) {
    std::string dir = support::NewDirectory("first-format");
    support::WriteFile(dir + "/a.txt", "alpha\n");
    support::WriteFile(dir + "/program.img", "MZ image");
    support::WriteFile(dir + "/probe.img", "probe!");
    support::WriteFile(dir + "/unsetup.img", "MZ uninstaller");
    struct Case {
        std::string files;
        std::string refusal;
    } cases[] = {
        {ManyFiles(24),
         ":1: no room for the uninstaller: the first format holds at most 24 entries (set Uninstaller = no to leave "
         "it out)"},
        {"a.txt, app, 32, file, , name=Alpha Notes.txt\n",
         ":7: file name 'Alpha Notes.txt' is not an 8.3 name, which the first format cannot hold"},
    };
    for (const Case &c : cases) {
        support::WriteFile(dir + "/manifest.ini", SetupSection + c.files);
        support::ToolRun run = support::RunToolApart(
            {support::BuilderProgram(), dir + "/manifest.ini", "--program", dir + "/program.img", "--probe",
             dir + "/probe.img", "--uninstaller", dir + "/unsetup.img", "--format", "1", "-o", dir + "/SETUP.EXE"});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, dir + "/manifest.ini" + c.refusal + "\n");
        EXPECT_FALSE(support::Exists(dir + "/SETUP.EXE"));
        EXPECT_FALSE(support::Exists(dir + "/SETUP.EXE.part"));
        EXPECT_FALSE(support::Exists(dir + "/SETUP.EXE.uninstaller"));
    }
    support::ToolRun wrong = support::RunToolApart(
        {support::BuilderProgram(), dir + "/manifest.ini", "--format", "3", "-o", dir + "/SETUP.EXE"});
    EXPECT_EQ(wrong.code, 2);
    EXPECT_EQ(wrong.err.substr(0, wrong.err.find('\n')), "mksetup: --format wants 1 or 2");
}

}  // namespace
