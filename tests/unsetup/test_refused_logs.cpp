// Logs that unsetup refuses as a whole, with a clear message and no change:
// missing, damaged, or naming paths outside the directories that belong to it
// (..\ names among them).
#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/cases.h"
#include "tests/unsetup/uninstall_support.h"
#include "archive/exit_codes.h"

namespace {

using namespace unsetuptest;

// Runs the uninstaller in a fresh sandbox against logs it must not act on, and compares the
// desktop before and after. The table-driven part writes one bad log per case, takes a snapshot,
// runs the uninstaller and expects a single error box, the refusal exit code and an unchanged
// desktop. Two more tests follow: one gives the name of a real log with a backslash too many, the
// other puts an acceptable log into a directory shared with other programs, where the run
// completes but only the log may go. The snapshot has to come after the last write to the sandbox
// and before the run, or the comparison would report the test's own preparation.
const char kHead[] =
    "# new install run\nAPP Sample_Product\nDIR 0 C:\\WINDOWS\nDIR 1 C:\\WINDOWS\\SYSTEM\n"
    "DIR 2 C:\\APP\nINIFILE SAMPLE.INI\n";

struct RefusedCase {
    const char *what;
    // Unused when missing is set. An empty text with missing false is a case of its own: a log of
    // no bytes is written, and the expected message is that it holds no complete run, not that it
    // cannot be found.
    std::string log;  // nullptr-like: empty with missing set
    bool missing;
    const char *message;  // what the "Uninstall Error" box starts with
    int line;             // the line it names, 0 for none
};

// gtest prints the parameter of a failed case through this operator; without it the struct would
// appear as raw bytes.
std::ostream &operator<<(std::ostream &out, const RefusedCase &c) { return out << c.what; }

// Holds no state: each case builds its own sandbox in the test body, so no case sees what another
// one left.
class RefusedLogs : public testing::TestWithParam<RefusedCase> {};

// The desktop is the same for each case and only the log differs, so a change found afterwards
// comes from how that log was handled. The files that the bad logs aim at really exist, since an
// attempt on an absent file would leave no trace.
TEST_P(RefusedLogs, ChangeNothing) {
    const RefusedCase &c = GetParam();
    support::Sandbox sandbox;
    WriteShellState(sandbox, {"group \"Sample Group\"", "item \"Sample Group\" \"Tool\" \"C:\\APP\\TOOL.EXE\""});
    sandbox.Write("c/APP/TOOL.EXE", "tool");
    sandbox.Write("c/WINDOWS/WIN.INI", "[windows]\r\nload=\r\n");
    sandbox.Write("c/WINDOWS/SYSTEM/SHARED.DLL", "shared");
    sandbox.Write("c/AUTOEXEC.BAT", "@echo off\r\n");
    // Both counter files give the shared files a count of 1, under keys with the dot written as an
    // underscore (SHARED.DLL becomes SHARED_DLL). This is the state in which one more uninstall
    // would be the last user's and the file could go, so a log wrongly accepted would do visible
    // harm.
    sandbox.Write("c/WINDOWS/ZLASK.INI", "[WinSysCnt]\r\nSHARED_DLL=1\r\n[WinCnt]\r\nWIN_INI=1\r\n");
    sandbox.Write("c/WINDOWS/SAMPLE.INI", "[WinSysCnt]\r\nSHARED_DLL=1\r\n[WinCnt]\r\nWIN_INI=1\r\n");
    // For the missing case no file is created at all, which is different from writing an empty
    // one.
    if (!c.missing) sandbox.Write("c/APP/ZLINSTAL.LOG", c.log);
    // Taken with the log in place, so the log itself must also survive the refusal.
    DesktopState before = StateOf(sandbox);
    support::RunResult run = RunUninstall(sandbox, UninstallDesktop());
    // The list must hold exactly this one box: the refusal comes before the question whether to
    // remove the product, so the user is never asked about a log that cannot be used. The test
    // stops here on failure because the text compared below belongs to this box.
    ASSERT_EQ(run.transcript.BoxTitles(), std::vector<std::string>{"Uninstall Error"}) << run.transcript.Dump();
    std::string text = BoxText(run, "Uninstall Error");
    std::string where = "C:\\APP\\ZLINSTAL.LOG";
    if (c.line > 0) where += ", line " + std::to_string(c.line);
    EXPECT_EQ(text, std::string(c.message) + "\n" + where + "\nNothing was removed.");
    EXPECT_EQ(run.transcript.ExitCode("setup"), EXIT_LOG_REFUSED);
    // No conversation with the shell may even be opened. The comparison of states below would miss
    // one that was opened and changed nothing.
    EXPECT_TRUE(run.transcript.Dde("initialize").empty());
    EXPECT_EQ(Differences(before, StateOf(sandbox)), "");
}

// Expected for lines that cannot be read as a log line or that hold an impossible name: an unknown
// kind, a missing title, a device name, a wildcard, an empty component, a control character.
const char kDamaged[] = "The uninstall log is damaged";
// Expected for lines that can be read but lead somewhere else: a parent part, another drive, a
// directory that is not the one in use, or a name such as C:\APPLE that merely begins like C:\APP.
const char kOutside[] = "The uninstall log names a path that Uninstall may not touch";

// Apart from the missing, empty and "no END" cases, each log closes its block with END, so the
// refusal is due to the bad line and not to an incomplete run. Keep this when adding a case, and
// count the line from the top: in the later-block cases kHead fills 1 to 6, a good line and END
// are 7 and 8, the second kHead fills 9 to 14, and the bad line is 15. A sound first block does
// not save the log.
INSTANTIATE_TEST_SUITE_P(
    Uninstall, RefusedLogs,
    testing::Values(
        RefusedCase{"missing", "", true, "Cannot find the uninstall log", 0},
        RefusedCase{"empty", "", false, "The uninstall log holds no complete install run", 0},
        RefusedCase{"no END", std::string(kHead) + "FILE 2 TOOL.EXE \"Tool\"\n", false,
                    "The uninstall log holds no complete install run", 0},
        RefusedCase{"a line of another kind", std::string(kHead) + "FILE 2 TOOL.EXE \"Tool\"\nDELETE C:\\\nEND\n",
                    false, kDamaged, 8},
        RefusedCase{"a file before the directories",
                    "# new install run\nAPP Sample_Product\nFILE 2 TOOL.EXE \"\"\nEND\n", false, kDamaged, 3},
        RefusedCase{"a file line without its title", std::string(kHead) + "FILE 2 TOOL.EXE\nEND\n", false, kDamaged, 7},
        RefusedCase{"an unknown directory kind", std::string(kHead) + "FILE 3 TOOL.EXE \"\"\nEND\n", false, kDamaged,
                    7},
        RefusedCase{"a line before the first block", std::string("APP X\n") + kHead + "END\n", false, kDamaged, 1},
        RefusedCase{"a line longer than any the log holds",
                    std::string(kHead) + "GROUP " + std::string(600, 'G') + "\nEND\n", false, kDamaged, 7},
        RefusedCase{"a parent path to the Windows directory",
                    std::string(kHead) + "FILE 2 ..\\WINDOWS\\WIN.INI \"\"\nEND\n", false, kOutside, 7},
        RefusedCase{
            "a parent path in a later block",
            std::string(kHead) + "FILE 2 TOOL.EXE \"\"\nEND\n" + kHead + "FILE 1 ..\\..\\AUTOEXEC.BAT \"\"\nEND\n",
            false, kOutside, 15},
        RefusedCase{"a name with a directory", std::string(kHead) + "FILE 1 SUB\\SHARED.DLL \"\"\nEND\n", false,
                    kOutside, 7},
        RefusedCase{"a drive in a name", std::string(kHead) + "FILE 2 C:TOOL.EXE \"\"\nEND\n", false, kOutside, 7},
        RefusedCase{"an application directory that is not the log's",
                    "# new install run\nAPP Sample_Product\nDIR 0 C:\\WINDOWS\nDIR 1 C:\\WINDOWS\\SYSTEM\nDIR 2 C:\\\n"
                    "FILE 2 AUTOEXEC.BAT \"\"\nEND\n",
                    false, kOutside, 5},
        RefusedCase{"a System directory of another Windows",
                    "# new install run\nAPP Sample_Product\nDIR 0 C:\\WINDOWS\nDIR 1 C:\\APP\nDIR 2 C:\\APP\n"
                    "INIFILE SAMPLE.INI\nFILE 1 TOOL.EXE \"\"\nEND\n",
                    false, kOutside, 4},
        RefusedCase{"a directory with a parent part",
                    "# new install run\nAPP Sample_Product\nDIR 0 C:\\WINDOWS\\..\nEND\n", false, kOutside, 3},
        // Setup's own rule for the INI file's name, and for the texts it logs.
        RefusedCase{"the counter file as the product's INI file",
                    "# new install run\nAPP Sample_Product\nDIR 0 C:\\WINDOWS\nDIR 1 C:\\WINDOWS\\SYSTEM\n"
                    "DIR 2 C:\\APP\nINIFILE zlask.ini\nFILE 1 SHARED.DLL \"\"\nEND\n",
                    false, kOutside, 6},
        RefusedCase{"a device as the product's INI file",
                    "# new install run\nAPP Sample_Product\nDIR 0 C:\\WINDOWS\nDIR 1 C:\\WINDOWS\\SYSTEM\n"
                    "DIR 2 C:\\APP\nINIFILE NUL.INI\nEND\n",
                    false, kDamaged, 6},
        RefusedCase{"a control character in a title", std::string(kHead) + "FILE 2 TOOL.EXE \"To\x01ol\"\nEND\n", false,
                    kDamaged, 7},
        RefusedCase{"a tab in the product's name",
                    "# new install run\nAPP Sample\tProduct\nDIR 0 C:\\WINDOWS\nEND\n", false, kDamaged, 2},
        // The lines of a setup file with folders: full paths below their
        // directories, every component held to the rules of a name.
        RefusedCase{"a folder outside the application directory", std::string(kHead) + "FOLDER C:\\WINDOWS\nEND\n",
                    false, kOutside, 7},
        RefusedCase{"the application directory as a folder", std::string(kHead) + "FOLDER C:\\APP\nEND\n", false,
                    kOutside, 7},
        RefusedCase{"a folder whose name only begins as the directory's",
                    std::string(kHead) + "FOLDER C:\\APPLE\nEND\n", false, kOutside, 7},
        RefusedCase{"a folder on another drive", std::string(kHead) + "FOLDER D:\\APP\\HELP\nEND\n", false,
                    kOutside, 7},
        RefusedCase{"a folder that climbs out", std::string(kHead) + "FOLDER C:\\APP\\HELP\\..\\..\\WINDOWS\nEND\n",
                    false, kOutside, 7},
        RefusedCase{"a folder with a slash", std::string(kHead) + "FOLDER C:\\APP\\HELP/..\nEND\n", false, kOutside,
                    7},
        RefusedCase{"a relative folder", std::string(kHead) + "FOLDER HELP\nEND\n", false, kDamaged, 7},
        RefusedCase{"a folder before the directories",
                    "# new install run\nAPP Sample_Product\nFOLDER C:\\APP\\HELP\nEND\n", false, kDamaged, 3},
        RefusedCase{"a folder named as a device", std::string(kHead) + "FOLDER C:\\APP\\AUX.DAT\nEND\n", false,
                    kDamaged, 7},
        RefusedCase{"a folder with an empty component", std::string(kHead) + "FOLDER C:\\APP\\\\HELP\nEND\n", false,
                    kDamaged, 7},
        RefusedCase{"a folder with a trailing backslash", std::string(kHead) + "FOLDER C:\\APP\\HELP\\\nEND\n",
                    false, kDamaged, 7},
        RefusedCase{"a folder ending in a dot", std::string(kHead) + "FOLDER C:\\APP\\HELP.\nEND\n", false, kDamaged,
                    7},
        RefusedCase{"a folder with a wildcard", std::string(kHead) + "FOLDER C:\\APP\\*\nEND\n", false, kDamaged, 7},
        RefusedCase{"a control character in a folder", std::string(kHead) + "FOLDER C:\\APP\\HE\x7fLP\nEND\n",
                    false, kDamaged, 7},
        RefusedCase{"a full path in another directory than its kind's",
                    std::string(kHead) + "FILE 2 C:\\WINDOWS\\WIN.INI \"\"\nEND\n", false, kOutside, 7},
        RefusedCase{"a System file in a folder of the System directory",
                    std::string(kHead) + "FILE 1 C:\\WINDOWS\\SYSTEM\\SUB\\SHARED.DLL \"\"\nEND\n", false, kOutside,
                    7},
        RefusedCase{"a counted file whose name would break its count's key",
                    std::string(kHead) + "FILE 1 C:\\WINDOWS\\SYSTEM\\A=B.DLL \"\"\nEND\n", false, kDamaged, 7},
        RefusedCase{"a full path that climbs out",
                    std::string(kHead) + "FILE 2 C:\\APP\\HELP\\..\\..\\AUTOEXEC.BAT \"\"\nEND\n", false, kOutside,
                    7},
        RefusedCase{"a full path below a directory whose name only begins as the directory's",
                    std::string(kHead) + "FILE 2 C:\\APPX\\TOOL.EXE \"\"\nEND\n", false, kOutside, 7},
        RefusedCase{"a device among the folders of a full path",
                    std::string(kHead) + "FILE 2 C:\\APP\\NUL\\TOOL.EXE \"\"\nEND\n", false, kDamaged, 7},
        RefusedCase{"setup's own file in a folder",
                    std::string(kHead) + "FILE 2 C:\\APP\\HELP\\ZLINSTAL.LOG \"\"\nEND\n", false, kDamaged, 7},
        RefusedCase{"a full path of the directory alone", std::string(kHead) + "FILE 2 C:\\APP \"\"\nEND\n", false,
                    kOutside, 7},
        RefusedCase{"a full path without its title", std::string(kHead) + "FILE 2 C:\\APP\\HELP\\TOOL.EXE\nEND\n",
                    false, kDamaged, 7},
        RefusedCase{"a folder line in a later block that climbs out",
                    std::string(kHead) + "FOLDER C:\\APP\\HELP\nEND\n" + kHead + "FOLDER C:\\APP\\..\nEND\n", false,
                    kOutside, 15},
        RefusedCase{"an INI file outside the Windows directory",
                    "# new install run\nAPP Sample_Product\nDIR 0 C:\\WINDOWS\nDIR 1 C:\\WINDOWS\\SYSTEM\n"
                    "DIR 2 C:\\APP\nINIFILE ..\\APP\\EVIL.INI\nEND\n",
                    false, kOutside, 6}),
    support::NameFromWhat());

// A trailing backslash names a directory: the log is not found by that name, as
// on the platform, and nothing is touched.
TEST(Uninstall, ALogNamedWithATrailingBackslashIsNotFound) {
    support::Sandbox sandbox;
    WriteShellState(sandbox);
    // A real install, so a valid log lies at the name without the backslash. If the uninstaller
    // trimmed the argument it would find that log and go ahead, and the checks below would fail.
    InstallProduct(sandbox, SharedProduct());
    DesktopState before = StateOf(sandbox);
    // The command line is written out here because the quoted argument has to end in a backslash.
    // The expected text shows that this backslash is kept as part of the name and does not escape
    // the closing quote.
    support::RunResult run =
        sandbox.RunProgram(support::UninstallerProgram(), "\"C:\\APP\\ZLINSTAL.LOG\\\"", UninstallDesktop());
    EXPECT_EQ(BoxText(run, "Uninstall Error"),
              "Cannot find the uninstall log\nC:\\APP\\ZLINSTAL.LOG\\\nNothing was removed.")
        << run.transcript.Dump();
    EXPECT_EQ(run.transcript.ExitCode("setup"), EXIT_LOG_REFUSED);
    // The snapshot was taken after the install, so the whole installed product must still be
    // there.
    EXPECT_EQ(Differences(before, StateOf(sandbox)), "");
}

// A log that lies in a place holding the files of others (the Windows
// directory, the System directory, a drive's root) names application files
// there: they get the caution of shared files that this product never counted,
// and stay, whatever a record beside the log says. The directory stays too.
TEST(Uninstall, ApplicationFilesInAPlaceOfOthersStay) {
    // The root is the odd one out: its Windows path already ends in a backslash and its host
    // directory has no part after the drive. The code below treats it separately in both forms.
    const struct {
        const char *dir;      // Windows path of the application directory
        const char *hostDir;  // its host directory
    } places[] = {{"C:\\WINDOWS", "c/WINDOWS"}, {"C:\\WINDOWS\\SYSTEM", "c/WINDOWS/SYSTEM"}, {"C:\\", "c"}};
    for (const auto &place : places) {
        support::Sandbox sandbox;
        WriteShellState(sandbox);
        // Each of the three places receives one of the three files that the log names, so in every
        // round one name meets an existing file and the other two belong to files that were not
        // put there.
        sandbox.Write("c/WINDOWS/WIN.INI", "[windows]\r\nload=\r\n");
        sandbox.Write("c/WINDOWS/SYSTEM/KERNEL32.DLL", "kernel");
        sandbox.Write("c/AUTOEXEC.BAT", "@echo off\r\n");
        // Written by hand, with no install before it and no INIFILE line, so there are no counts
        // of this product to show that a file is its own.
        std::string log = std::string("# new install run\nAPP Sample_Product\nDIR 0 C:\\WINDOWS\nDIR 1 C:\\WINDOWS\\SYSTEM\n") +
                          "DIR 2 " + place.dir + "\nFILE 2 WIN.INI \"\"\nFILE 2 KERNEL32.DLL \"\"\nFILE 2 AUTOEXEC.BAT \"\"\nEND\n";
        sandbox.Write(std::string(place.hostDir) + "/ZLINSTAL.LOG", log);
        DesktopState before = StateOf(sandbox);
        // The rule would answer YES if the uninstaller asked about a file, so a question could not
        // protect the files by accident.
        support::RunResult run = RunUninstall(sandbox, UninstallDesktop({"on box \"Uninstall Problem\" : answer YES"}),
                                              place.dir);
        // No such box may appear: these files are kept without asking.
        EXPECT_EQ(run.transcript.FirstBox("Uninstall Problem"), nullptr) << place.dir;
        std::string report = BoxText(run, "Uninstall Completed");
        std::string dir = place.dir;
        if (dir.back() != '\\') dir += "\\";
        for (const char *name : {"WIN.INI", "KERNEL32.DLL", "AUTOEXEC.BAT"}) {
            std::string path = dir + name;
            // Looks at the sandbox after the run, so a file that had been deleted would be passed
            // over here as well. The comparison of states at the end is what catches a loss.
            if (!sandbox.Exists(std::string(place.hostDir) + "/" + name)) continue;
            EXPECT_NE(report.find(path + " (shared; other programs may use it)"), std::string::npos)
                << place.dir << "\n" << report;
        }
        // The log is the one file expected to go, so it is taken out of the earlier state. The
        // keys there are relative to drive C: "c/WINDOWS" loses its first two characters and gives
        // WINDOWS/ZLINSTAL.LOG, while "c" gives plain ZLINSTAL.LOG. The root needs its own branch
        // because substr(2) on a one-character string throws.
        before.files.erase(std::string(place.hostDir == std::string("c") ? "" : std::string(place.hostDir).substr(2) + "/") +
                           "ZLINSTAL.LOG");
        EXPECT_EQ(Differences(before, StateOf(sandbox)), "") << place.dir;
    }
}

}  // namespace
