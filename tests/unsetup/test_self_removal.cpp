// Run from its program item, the uninstaller cannot delete its own running file:
// it hands the run to a copy of itself in the temporary directory and ends; the
// copy waits for it, removes everything the installed uninstaller included, and
// leaves its own file to be deleted when the machine restarts. The desktop is as
// it was before the install, but for that copy in TEMP.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ostream>

#include "tests/support/cases.h"
#include "tests/support/host_files.h"
#include "tests/unsetup/uninstall_support.h"

namespace {

using namespace unsetuptest;

struct SelfRemovalCase {
    const char *what;
    std::vector<std::string> faults;
    bool restartDeletion;           // the copy in TEMP goes when the machine restarts
    std::vector<std::string> kept;  // what the report lists
};

std::ostream &operator<<(std::ostream &out, const SelfRemovalCase &c) { return out << c.what; }

// The command line of the shell's item titled "Uninstall".
std::string UninstallItemCommand(const support::Sandbox &sandbox) {
    for (const std::string &line : StateOf(sandbox).shell)
        if (line.rfind("item ", 0) == 0 && line.find("\"Uninstall\"") != std::string::npos) {
            size_t end = line.rfind('"');
            size_t start = line.rfind('"', end - 1);
            return line.substr(start + 1, end - start - 1);
        }
    return "";
}

// The names in TEMP that the run made, with the directory itself listed apart.
std::vector<std::string> NewInTemp(const DesktopState &before, const DesktopState &after) {
    std::vector<std::string> out;
    for (const auto &f : after.files)
        if (f.first.rfind("TEMP/", 0) == 0 && !before.files.count(f.first)) out.push_back(f.first);
    return out;
}

class SelfRemoval : public testing::TestWithParam<SelfRemovalCase> {};

TEST_P(SelfRemoval, FromTheProgramItem) {
    const SelfRemovalCase &c = GetParam();
    support::Sandbox sandbox;
    WriteShellState(sandbox);
    DesktopState before = StateOf(sandbox);
    InstallProduct(sandbox, SharedProduct());
    std::string command = UninstallItemCommand(sandbox);
    ASSERT_EQ(command, "C:\\APP\\UNSETUP.EXE");
    std::string installed = sandbox.HostOfWindowsPath(command);
    chmod(installed.c_str(), 0755);

    support::DesktopFile desktop = UninstallDesktop({}, c.faults);
    desktop.Desktop("program", command);
    // The copy to TEMP costs no time, so that the times below do not depend on how large
    // this build's uninstaller is.
    desktop.Desktop("speed C", "0");
    support::RunResult run = sandbox.RunProgram(installed, "", desktop);
    ASSERT_FALSE(run.timedOut) << run.transcript.Dump();
    // The original only hands over; the copy asks, removes and reports.
    EXPECT_EQ(run.transcript.ExitCode("setup"), 0) << run.errors << run.transcript.Dump();
    EXPECT_EQ(BoxText(run, "Uninstall").find("Remove Sample Product and all of its components from C:\\APP?"), 0u)
        << run.transcript.Dump();
    // The original's WinExec returns once the copy waits for input; a copy that
    // waited for the original without looking at its queue kept both waiting 30 s.
    // (Copying the program costs the drive's time before the start.)
    const support::Event *started = run.transcript.First("exec");
    const support::Event *question = run.transcript.First("box", "title", "Uninstall");
    ASSERT_NE(started, nullptr);
    ASSERT_NE(question, nullptr);
    EXPECT_LT(question->Time() - started->Time(), 2000) << run.transcript.Dump();
    std::vector<const support::Event *> exits = run.transcript.All("exit");
    ASSERT_EQ(exits.size(), 2u) << run.transcript.Dump();
    EXPECT_LT(exits[0]->Time() - started->Time(), 2000) << run.transcript.Dump();
    std::string report = BoxText(run, "Uninstall Completed");
    EXPECT_EQ(report.find("Sample Product was removed."), 0u) << run.transcript.Dump();
    for (const std::string &kept : c.kept) EXPECT_NE(report.find(kept), std::string::npos) << report;
    if (c.kept.empty()) {
        EXPECT_EQ(report.find("kept"), std::string::npos) << report;
    }

    DesktopState after = StateOf(sandbox);
    std::vector<std::string> copies = NewInTemp(before, after);
    ASSERT_EQ(copies.size(), 1u) << Differences(before, after);
    std::string copy = "C:\\" + copies[0];
    for (char &ch : copy)
        if (ch == '/') ch = '\\';
    std::vector<const support::Event *> restarts = run.transcript.All("delete at restart");
    ASSERT_EQ(restarts.size(), 1u) << run.transcript.Dump();
    EXPECT_EQ(restarts[0]->Text("path"), copy);
    EXPECT_EQ(restarts[0]->Number("error") == 0, c.restartDeletion);
    after.files.erase(copies[0]);
    EXPECT_EQ(Differences(before, after), "") << run.transcript.Dump();
}

INSTANTIATE_TEST_SUITE_P(Uninstall, SelfRemoval,
                         testing::Values(SelfRemovalCase{"the copy goes at the next restart", {}, true, {}},
                                         SelfRemovalCase{
                                             "the platform cannot delete the copy later",
                                             {"rename C:\\TEMP\\UNS*.TMP = fail"},
                                             false,
                                             {"C:\\TEMP\\UNS",
                                              "Uninstall is running from it; delete it when Uninstall has ended"}}),
                         support::NameFromWhat());

}  // namespace
