// Runs that end in the middle of the copy: a disk that fills while a file is
// extracted, and Cancel confirmed at the start of a file or while one is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/archive/setup_fixture.h"
#include "test_copy_support.h"
#include "archive/exit_codes.h"

namespace {

using copytest::kCompleted;
using copytest::kNotInstalled;
using copytest::TempFiles;
using support::File;

TEST(CopyFaults, ADiskThatFillsKeepsTheInstalledCopy) {
    support::Sandbox sandbox;
    const std::string installed = support::NoiseBytes(200000, 1);
    sandbox.Write("c/APP/BIG.DAT", installed);
    support::Product product;
    product.files = {File("FIRST.EXE", "program", "app", "32"), File("BIG.DAT", support::NoiseBytes(200000, 2), "app"),
                     File("LAST.DAT", "last", "app")};
    support::DesktopFile desktop = support::UsualDesktop();
    desktop.Fault("write C:\\APP\\ZLINSTAL.000 after 65536 = disk full");
    support::RunResult run = sandbox.Install(product, desktop);
    EXPECT_EQ(run.transcript.ExitCode(), EXIT_DISK_FULL) << run.errors;
    EXPECT_EQ(run.transcript.BoxLines(),
              (std::vector<std::string>{"Install Suspended|BIG.DAT cannot be extracted.\nCannot create temporary "
                                        "extracted file",
                                        kNotInstalled}));
    EXPECT_EQ(sandbox.Read("c/APP/BIG.DAT"), installed);
    EXPECT_EQ(sandbox.Read("c/APP/FIRST.EXE"), "program");
    EXPECT_FALSE(sandbox.Exists("c/APP/LAST.DAT"));
    EXPECT_TRUE(TempFiles(sandbox, "c/APP").empty());
    std::string log = sandbox.Read("c/APP/ZLINSTAL.LOG");
    EXPECT_NE(log.find("FILE 2 FIRST.EXE \"\"\r\nFILE 2 BIG.DAT \"\"\r\nEND\r\n"), std::string::npos) << log;
}

// A stream that inflates past the size its entry declares (the disk-space check
// counted only that much) stops at the chunk that would pass it: the file is not
// installed and setup does not report success.
TEST(CopyFaults, AStreamPastItsDeclaredSizeIsNotInstalled) {
    support::Sandbox sandbox;
    support::Product product;
    product.files = {File("FIRST.EXE", "program", "app", "32"), File("BIG.DAT", std::string(1 << 20, 'b'), "app")};
    std::string error;
    ASSERT_TRUE(sandbox.BuildSetup(product, &error)) << error;
    fixture::Archive archive = fixture::Decode(sandbox.Read("d/SETUP.EXE"));
    ASSERT_EQ(std::string(archive.entries[1].fileName), "BIG.DAT");
    archive.entries[1].size = 1024;
    sandbox.Write("d/SETUP.EXE", fixture::Encode(archive));
    support::RunResult run = sandbox.RunSetup(support::UsualDesktop());
    EXPECT_EQ(run.transcript.ExitCode(), EXIT_DAMAGED) << run.errors;
    EXPECT_EQ(
        run.transcript.BoxLines(),
        (std::vector<std::string>{"Create Query|C:\\APP does not exist.\nCreate directory?",
                                  "Install Suspended|BIG.DAT cannot be extracted.\nFile is corrupted", kNotInstalled}));
    EXPECT_EQ(run.transcript.FirstBox("Setup Completed"), nullptr);
    EXPECT_FALSE(sandbox.Exists("c/APP/BIG.DAT"));
    EXPECT_TRUE(TempFiles(sandbox, "c/APP").empty());
}

// Cancel confirmed at some moment of the copy: from then on nothing is installed,
// logged or counted, the file being written included, and the installed copy of
// that file stays as it was. The only boxes are the question and the notice.
struct CancelCase {
    const char *what;
    const char *when;         // the rule that clicks Cancel in the copy dialog
    bool firstInstalled;      // FIRST.DLL, the System directory file, installed and counted
    const char *loggedFiles;  // the log's FILE lines
};

std::ostream &operator<<(std::ostream &out, const CancelCase &c) { return out << c.what; }

class CancelDuringTheCopy : public testing::TestWithParam<CancelCase> {};

TEST_P(CancelDuringTheCopy, InstallsNothingMore) {
    const CancelCase &c = GetParam();
    support::Sandbox sandbox;
    sandbox.Write("c/APP/LARGE.DAT", "the installed copy");
    support::Product product;
    product.files = {File("FIRST.DLL", "first", "system"),
                     File("LARGE.DAT", support::NoiseBytes(600000, 5), "app", "32"), File("LATER.DAT", "later", "app")};
    support::DesktopFile desktop = support::UsualDesktop();
    desktop.User(c.when).User("on box \"Cancel Setup Query\" : answer YES");
    support::RunResult run = sandbox.Install(product, desktop);
    EXPECT_EQ(run.transcript.ExitCode(), EXIT_CANCELLED) << run.errors;
    EXPECT_EQ(
        run.transcript.BoxLines(),
        (std::vector<std::string>{"Cancel Setup Query|Sample Product not installed.\nCancel setup?", kNotInstalled}));
    for (const support::Event *box : run.transcript.All("box")) EXPECT_FALSE(box->Has("closed")) << box->line;
    EXPECT_EQ(sandbox.Exists("c/WINDOWS/SYSTEM/FIRST.DLL"), c.firstInstalled);
    EXPECT_EQ(support::IniValue(sandbox.Read("c/WINDOWS/ZLASK.INI"), "WinSysCnt", "FIRST_DLL"),
              c.firstInstalled ? "1" : "");
    EXPECT_EQ(sandbox.Read("c/APP/LARGE.DAT"), "the installed copy");
    EXPECT_FALSE(sandbox.Exists("c/APP/LATER.DAT"));
    EXPECT_TRUE(TempFiles(sandbox, "c/APP").empty());
    EXPECT_TRUE(TempFiles(sandbox, "c/WINDOWS/SYSTEM").empty());
    std::string log = sandbox.Read("c/APP/ZLINSTAL.LOG");
    std::string files;
    for (size_t at = log.find("\nFILE "); at != std::string::npos; at = log.find("\nFILE ", at + 1))
        files += log.substr(at + 1, log.find("\r\n", at) - at - 1) + ";";
    EXPECT_EQ(files, c.loggedFiles);
    EXPECT_EQ(log.substr(log.size() - 5), "END\r\n");
}

// Each file starts with its bars at 0 (1014 with 0, then 1015 with the bytes done
// before it); FIRST.DLL's one chunk reports 5 bytes on both bars.
INSTANTIATE_TEST_SUITE_P(CopyFaults, CancelDuringTheCopy,
                         testing::Values(CancelCase{"at the start of the first file", "on command 1014 0 #1 : click 2",
                                                    false, ""},
                                         CancelCase{"at the start of the second file", "on command 1015 5 #2 : click 2",
                                                    true, "FILE 1 FIRST.DLL \"\";"},
                                         CancelCase{"while a large file is written", "on command 1014 100000 : click 2",
                                                    true, "FILE 1 FIRST.DLL \"\";FILE 2 LARGE.DAT \"\";"}),
                         support::NameFromWhat());

// The copy dialog looks at its queue once per timer tick, not once a chunk. On a
// desktop whose tick count moves in steps of 16 ms, as NT's does, a file of 80
// chunks of about 3 ms each (the drive's 20 MB/s) has its queue looked at every
// few chunks. A scripted action is queued at the report that fires its rule and
// carried out at the next look, so the times at which the chunks' snapshots come
// are the looks: no two are more than a tick and a chunk apart, and a click waits
// no longer. Cancel clicked at the twelfth chunk is asked at the look after it,
// and once it is answered nothing more of the file is reported.
TEST(CopyFaults, CancelIsHandledWithinOneTick) {
    support::Sandbox sandbox;
    sandbox.Write("c/APP/KEEP", "");
    const int chunk = 57344, clickChunk = 12;
    const long long tick = 16, chunkCost = 4;  // a chunk's write at 20 MB/s, 2.9 ms, and its read
    support::Product product;
    product.files = {File("LARGE.DAT", std::string(80 * chunk, 'x'), "app", "32")};
    support::DesktopFile desktop = support::UsualDesktop();
    desktop.Desktop("tick", std::to_string(tick) + " ms");
    auto at = [&](int n) { return "on command 1014 " + std::to_string(n * chunk) + " #1 : "; };
    for (int i = 1; i < clickChunk; i++) desktop.User(at(i) + "snapshot \"chunk " + std::to_string(i) + "\"");
    desktop.User(at(clickChunk) + "snapshot \"the click\" ; click 2")
        .User(at(clickChunk + 10) + "snapshot \"later\"")
        .User("on box \"Cancel Setup Query\" : answer YES");
    support::RunResult run = sandbox.Install(product, desktop);
    EXPECT_EQ(run.transcript.ExitCode(), EXIT_CANCELLED) << run.errors;
    EXPECT_EQ(
        run.transcript.BoxLines(),
        (std::vector<std::string>{"Cancel Setup Query|Sample Product not installed.\nCancel setup?", kNotInstalled}));
    std::vector<long long> looks;
    long long clickSeen = -1;
    for (const support::Event *action : run.transcript.All("user")) {
        if (action->Text("action") != "snapshot") continue;
        EXPECT_NE(action->Text("name"), "later") << "a report reached the dialog after the Cancel";
        if (looks.empty() || looks.back() != action->Time()) looks.push_back(action->Time());
        if (action->Text("name") == "the click") clickSeen = action->Time();
    }
    ASSERT_GE(looks.size(), 3u);
    EXPECT_LT(looks.size(), (size_t)clickChunk / 2) << "the queue is looked at once a tick, not once a chunk";
    for (size_t i = 1; i < looks.size(); i++) EXPECT_LE(looks[i] - looks[i - 1], tick + chunkCost) << i;
    const support::Event *question = run.transcript.FirstBox("Cancel Setup Query");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->Time(), clickSeen) << "the click is handled at the look after it";
    // Once Cancel is confirmed the file is not put in place.
    EXPECT_FALSE(sandbox.Exists("c/APP/LARGE.DAT"));
}

}  // namespace
