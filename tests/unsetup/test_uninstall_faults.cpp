// Faults at each step of an uninstall: a file that cannot be deleted or is in
// use, an INI file that cannot be written, a shell that refuses or is not there,
// a log that cannot be deleted. Nothing outside the log's files is touched,
// counts stay for a file that was kept, the report says what is left, and a
// second run without the fault finishes the job.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/cases.h"
#include "tests/support/host_files.h"
#include "tests/unsetup/uninstall_support.h"
#include "archive/exit_codes.h"

namespace {

using namespace unsetuptest;

// One fault and what the first run makes of it. sharedCount and sharedThere are separate because
// they can disagree: when an INI file cannot be written, SHARED.DLL is gone while its count still
// stands at 1.
struct FaultCase {
    const char *what;
    std::vector<std::string> faults;
    std::vector<std::string> shell;  // [shell] lines of the first run
    std::string kept;                // what the report names as kept
    const char *sharedCount;         // SHARED_DLL in ZLASK.INI after the first run
    bool sharedThere;                // SHARED.DLL after the first run
};

std::ostream &operator<<(std::ostream &out, const FaultCase &c) { return out << c.what; }

class UninstallFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(UninstallFaults, ReportWhatIsLeftAndASecondRunFinishes) {
    const FaultCase &c = GetParam();
    support::Sandbox sandbox;
    sandbox.Write("c/WINDOWS/WIN.INI", "[windows]\r\nload=\r\n");
    WriteShellState(sandbox);
    DesktopState before = StateOf(sandbox);
    InstallProduct(sandbox, SharedProduct());

    support::DesktopFile faulty = UninstallDesktop({}, c.faults);
    for (const std::string &line : c.shell) faulty.Add("shell", line);
    support::RunResult run = RunUninstall(sandbox, faulty);
    std::string report = BoxText(run, "Uninstall Incomplete");
    EXPECT_EQ(report.find("Sample Product was not completely removed.\n\nThese were kept:\n"), 0u)
        << run.transcript.Dump();
    EXPECT_NE(report.find(c.kept), std::string::npos) << report;
    if (c.kept.find("ZLINSTAL.LOG") == std::string::npos) {
        EXPECT_NE(report.find("C:\\APP\\ZLINSTAL.LOG (kept for the next run of Uninstall)"), std::string::npos)
            << report;
    }
    EXPECT_NE(report.find("Run Uninstall again to remove what is left."), std::string::npos) << report;
    EXPECT_EQ(run.transcript.ExitCode("setup"), EXIT_LEFT_OVER);
    EXPECT_TRUE(sandbox.Exists("c/APP/ZLINSTAL.LOG"));
    EXPECT_EQ(support::IniValue(support::ReadFile(sandbox.Host("c/WINDOWS/ZLASK.INI")), "WinSysCnt", "SHARED_DLL"),
              c.sharedCount);
    EXPECT_EQ(sandbox.Exists("c/WINDOWS/SYSTEM/SHARED.DLL"), c.sharedThere);
    // Nothing outside the log's files was touched.
    EXPECT_EQ(sandbox.Read("c/WINDOWS/WIN.INI"), "[windows]\r\nload=\r\n");

    run = RunUninstall(sandbox, UninstallDesktop());
    EXPECT_EQ(BoxText(run, "Uninstall Completed"), "Sample Product was removed.") << run.transcript.Dump();
    EXPECT_EQ(Differences(before, StateOf(sandbox)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Uninstall, UninstallFaults,
    testing::Values(FaultCase{"an application file cannot be deleted",
                              {"delete C:\\APP\\SAMPLE.EXE = fail"},
                              {},
                              "C:\\APP\\SAMPLE.EXE (could not be removed)",
                              "",
                              false},
                    FaultCase{"an application file in use",
                              {"file C:\\APP\\SAMPLE.HLP = in use"},
                              {},
                              "C:\\APP\\SAMPLE.HLP (in use)",
                              "",
                              false},
                    FaultCase{"a shared file in use keeps its count",
                              {"file C:\\WINDOWS\\SYSTEM\\SHARED.DLL = in use"},
                              {},
                              "C:\\WINDOWS\\SYSTEM\\SHARED.DLL (in use)",
                              "1",
                              true},
                    // A file whose count cannot be lowered stays, so that the
                    // second run removes it with its count.
                    FaultCase{"the product INI file cannot be written",
                              {"ini C:\\WINDOWS\\SAMPLE.INI = fail"},
                              {},
                              "Shared-file count of SHARED.DLL (could not be updated)",
                              "1",
                              true},
                    FaultCase{"the counter file cannot be written",
                              {"ini C:\\WINDOWS\\ZLASK.INI = fail"},
                              {},
                              "Shared-file count of SHARED.DLL (could not be updated)",
                              "1",
                              true},
                    // Deleted before it: the product INI file cannot go while it
                    // holds the mark of the file that stays.
                    FaultCase{"a shared file cannot be deleted",
                              {"delete C:\\WINDOWS\\SYSTEM\\SHARED.DLL = fail"},
                              {},
                              "C:\\WINDOWS\\SYSTEM\\SHARED.DLL (could not be removed)",
                              "1",
                              true},
                    FaultCase{"the counter file is held by another program",
                              {"file C:\\WINDOWS\\ZLASK.INI = in use"},
                              {},
                              "Shared-file count of SHARED.DLL (could not be updated)",
                              "1",
                              true},
                    FaultCase{"the shell refuses DeleteItem",
                              {},
                              {"fail DeleteItem = always"},
                              "Program item Sample Program in Sample Group (the shell did not remove it)",
                              "",
                              false},
                    FaultCase{"the shell refuses DeleteGroup",
                              {},
                              {"fail DeleteGroup = always"},
                              "Program group Sample Group (the shell did not remove it)",
                              "",
                              false},
                    FaultCase{"the shell is not running",
                              {},
                              {"service = absent"},
                              "Program group Sample_Group (the shell could not be reached)",
                              "",
                              false},
                    FaultCase{"DDEML does not start",
                              {},
                              {"ddeml refuses = always"},
                              "Program group Sample_Group (the shell could not be reached)",
                              "",
                              false},
                    FaultCase{"the log cannot be deleted",
                              {"delete C:\\APP\\ZLINSTAL.LOG = fail"},
                              {},
                              "C:\\APP\\ZLINSTAL.LOG (could not be removed)",
                              "",
                              false},
                    // The log stays for the uninstaller that is kept.
                    FaultCase{"the uninstaller cannot be deleted",
                              {"delete C:\\APP\\UNSETUP.EXE = fail"},
                              {},
                              "C:\\APP\\UNSETUP.EXE (could not be removed)",
                              "",
                              false}),
    support::NameFromWhat());

// The product INI file is counted too, and its own mark lives in itself: when its
// count cannot be lowered (the third write of the counter file), it stays, the
// run says so, and the second run removes it.
TEST(UninstallFaults, TheProductIniStaysWhileItsOwnCountIsOwed) {
    support::Sandbox sandbox;
    WriteShellState(sandbox);
    DesktopState before = StateOf(sandbox);
    support::Product product = SharedProduct();
    product.files.push_back(support::File("SAMPLE.INI", "[Main]\r\nVersion=1\r\n", "windows"));
    InstallProduct(sandbox, product);
    ASSERT_EQ(support::IniValue(sandbox.Read("c/WINDOWS/ZLASK.INI"), "WinCnt", "SAMPLE_INI"), "1");

    support::RunResult run = RunUninstall(sandbox, UninstallDesktop({}, {"ini C:\\WINDOWS\\ZLASK.INI #3 = fail"}));
    std::string report = BoxText(run, "Uninstall Incomplete");
    EXPECT_NE(report.find("Shared-file count of SAMPLE.INI (could not be updated)"), std::string::npos)
        << run.transcript.Dump();
    EXPECT_EQ(run.transcript.ExitCode("setup"), EXIT_LEFT_OVER);
    EXPECT_EQ(support::IniValue(sandbox.Read("c/WINDOWS/ZLASK.INI"), "WinCnt", "SAMPLE_INI"), "1");
    EXPECT_EQ(support::IniValue(sandbox.Read("c/WINDOWS/SAMPLE.INI"), "WinCnt", "SAMPLE_INI"), "1");
    EXPECT_TRUE(sandbox.Exists("c/APP/ZLINSTAL.LOG"));

    run = RunUninstall(sandbox, UninstallDesktop());
    EXPECT_EQ(BoxText(run, "Uninstall Completed"), "Sample Product was removed.") << run.transcript.Dump();
    EXPECT_EQ(Differences(before, StateOf(sandbox)), "");
}

}  // namespace
