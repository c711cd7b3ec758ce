// Install, then uninstall: the desktop is as it was before the install (files,
// INI contents apart from sections that were empty before, the shell's groups
// and items), for products of several shapes; two products sharing a System
// file; a cancelled uninstall; files changed since the install.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <tuple>

#include <algorithm>
#include <ostream>

#include "tests/support/cases.h"
#include "tests/support/host_files.h"
#include "tests/unsetup/uninstall_support.h"
#include "archive/exit_codes.h"

namespace {

using namespace unsetuptest;
using support::File;

// One run of RoundTrip. An empty kept is itself an expectation, namely that the report does not
// contain the word "kept" at all. Paths in left are keys of DesktopState::files, so they are
// relative to drive C and use forward slashes, while the texts in kept are spelled as the report
// shows them, with backslashes.
struct RoundTripCase {
    const char *what;
    support::Product product;
    std::vector<std::string> shellBefore;  // further lines of the shell's state
    int installs;                          // setup runs into the same directory
    std::vector<std::string> kept;         // texts the final report names
    std::vector<std::string> left;         // files of drive C that stay, by design
};

// googletest prints the parameter of a failing case through this operator; without it the struct
// would appear as raw bytes. It has to stay in the same namespace as the struct to be found.
std::ostream &operator<<(std::ostream &out, const RoundTripCase &c) { return out << c.what; }

// The extra file goes in at the front, so the files of SharedProduct move up by one: SHARED.DLL is
// at index 3 here, not 2.
support::Product ProductIniInstalled() {
    support::Product product = SharedProduct();
    // Installed before the counts go into it, as a product ships its INI file.
    product.files.insert(product.files.begin(), File("SAMPLE.INI", "[Main]\r\nHelpLoc=C:\\APP\r\n", "windows"));
    return product;
}

support::Product WithoutIniFile() {
    support::Product product = SharedProduct();
    product.iniFile = "";
    return product;
}

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, LeavesTheDesktopAsItWas) {
    const RoundTripCase &c = GetParam();
    support::Sandbox sandbox;
    // WIN.INI belongs to no product. Its [windows] section holds a key line, so StateOf keeps it
    // and a change to it shows up in Differences.
    sandbox.Write("c/WINDOWS/WIN.INI", "[windows]\r\nload=\r\n");
    WriteShellState(sandbox, c.shellBefore);
    // The snapshot has to come after the shell's state is written and before the first install.
    // Any later and the product's own files would count as part of the desktop to be restored.
    DesktopState before = StateOf(sandbox);
    // With two installs there is still only one uninstall below, which must undo both of them,
    // shared-file counts included.
    for (int i = 0; i < c.installs; i++) InstallProduct(sandbox, c.product);
    // These two checks prove that the install changed something. Without them a setup that did
    // nothing would pass the comparison at the end, since before and after would be equal anyway.
    ASSERT_TRUE(sandbox.Exists("c/APP/UNSETUP.EXE"));
    ASSERT_NE(StateOf(sandbox).shell, before.shell);

    support::RunResult run = RunUninstall(sandbox, UninstallDesktop());
    EXPECT_EQ(run.transcript.ExitCode("setup"), 0) << run.errors << run.transcript.Dump();
    std::string question = BoxText(run, "Uninstall");
    EXPECT_NE(question.find("Remove " + c.product.productName + " and all of its components from C:\\APP?"),
              std::string::npos)
        << question;
    std::string report = BoxText(run, "Uninstall Completed");
    // Comparing with 0 asks that the report begins with this sentence. A missing box gives an
    // empty text, where find returns npos, so that fails too.
    EXPECT_EQ(report.find(c.product.productName + " was removed."), 0u) << run.transcript.Dump();
    for (const std::string &kept : c.kept) EXPECT_NE(report.find(kept), std::string::npos) << report;
    if (c.kept.empty()) {
        EXPECT_EQ(report.find("kept"), std::string::npos) << report;
    }
    DesktopState after = StateOf(sandbox);
    // erase returns the number of keys it removed, so 1 proves that the file really stayed. Taking
    // it out of the snapshot also lets the comparison below demand that nothing else differs.
    for (const std::string &file : c.left) EXPECT_EQ(after.files.erase(file), 1u) << file;
    EXPECT_EQ(Differences(before, after), "");
    // The progress dialog named every file as it went, and the log last.
    const support::Event *progress = run.transcript.Dialog("MYUNINST");
    ASSERT_NE(progress, nullptr);
    // The texts are those that control 1102 of this one dialog showed in the course of the run;
    // the window handle of the dialog's event ties them to it.
    std::vector<std::string> subjects = run.transcript.ControlTexts(progress->Number("hwnd"), 1102);
    for (const support::ProductFile &file : c.product.files) {
        // The path checked below is built on C:\APP, which holds only for files with the
        // destination "app". Files for the Windows and System directories are passed over.
        if (file.destination != "app") continue;
        EXPECT_NE(std::find(subjects.begin(), subjects.end(), "C:\\APP\\" + file.name), subjects.end()) << file.name;
    }
    // back() on an empty vector is undefined, so the test has to stop here if the control never
    // showed a text.
    ASSERT_FALSE(subjects.empty());
    EXPECT_EQ(subjects.back(), "C:\\APP\\ZLINSTAL.LOG");
}

// In the case with the user's item, "Sample Group" and "Notes" are in the shell before the
// install. The uninstall must therefore leave the group standing, and the shell's lines still come
// out equal. In the case without an INI file the two shared files appear twice, once as the report
// words them and once as the keys to take out of the snapshot.
INSTANTIATE_TEST_SUITE_P(
    Uninstall, RoundTrip,
    testing::Values(RoundTripCase{"application files only", support::SampleProduct(), {}, 1, {}, {}},
                    RoundTripCase{"shared files counted", SharedProduct(), {}, 1, {}, {}},
                    RoundTripCase{"the product INI file is an installed file", ProductIniInstalled(), {}, 1, {}, {}},
                    RoundTripCase{"installed twice into the same directory", SharedProduct(), {}, 2, {}, {}},
                    RoundTripCase{"the group holds an item of the user",
                                  SharedProduct(),
                                  {"group \"Sample Group\"", "item \"Sample Group\" \"Notes\" \"C:\\NOTES.EXE\""},
                                  1,
                                  {"Program group Sample Group (holds other items)"},
                                  {}},
                    RoundTripCase{"a product without an INI file keeps its shared files",
                                  WithoutIniFile(),
                                  // Without counts the shared files cannot be told apart: they stay.
                                  {},
                                  1,
                                  {"C:\\WINDOWS\\SYSTEM\\SHARED.DLL (shared; other programs may use it)",
                                   "C:\\WINDOWS\\SAMPLE.DRV (shared; other programs may use it)"},
                                  {"WINDOWS/SYSTEM/SHARED.DLL", "WINDOWS/SAMPLE.DRV"}}),
    support::NameFromWhat());

// Follows one count through its whole life: two installs bring SHARED_DLL in ZLASK.INI to 2, the
// first uninstall takes it to 1 and keeps the file, and the second removes the file and leaves the
// desktop as it was at the start.
TEST(Uninstall, TwoProductsShareASystemFile) {
    support::Sandbox sandbox;
    WriteShellState(sandbox);
    DesktopState before = StateOf(sandbox);
    support::Product first = SharedProduct();
    first.productName = "First Product";
    first.groupName = "First Group";
    first.iniFile = "FIRST.INI";
    support::Product second = SharedProduct();
    second.productName = "Second Product";
    second.groupName = "Second Group";
    second.iniFile = "SECOND.INI";
    // The indexes rely on the order in SharedProduct: 0 is SAMPLE.EXE and 3 is SAMPLE.DRV.
    // SHARED.DLL at index 2 keeps its name, which makes it the one file installed to the same path
    // by both products. SAMPLE.HLP also keeps its name, but goes into two different directories.
    second.files[0].name = "SECOND.EXE";
    second.files[3].name = "SECOND.DRV";
    InstallProduct(sandbox, first, "C:\\FIRST");
    InstallProduct(sandbox, second, "C:\\SECOND");
    // The key is the file name with its dot written as an underscore. The checks after the first
    // uninstall make sense only if both installs were counted, so the test stops here otherwise.
    ASSERT_EQ(support::IniValue(sandbox.Read("c/WINDOWS/ZLASK.INI"), "WinSysCnt", "SHARED_DLL"), "2");

    support::RunResult run = RunUninstall(sandbox, UninstallDesktop(), "C:\\SECOND");
    EXPECT_NE(
        BoxText(run, "Uninstall Completed").find("C:\\WINDOWS\\SYSTEM\\SHARED.DLL (still used by other programs)"),
        std::string::npos)
        << run.transcript.Dump();
    EXPECT_TRUE(sandbox.Exists("c/WINDOWS/SYSTEM/SHARED.DLL"));
    // Only the common count in ZLASK.INI goes down. The count in FIRST.INI is the first product's
    // own and must stay at 1, or its later uninstall would start from a wrong number.
    EXPECT_EQ(support::IniValue(sandbox.Read("c/WINDOWS/ZLASK.INI"), "WinSysCnt", "SHARED_DLL"), "1");
    EXPECT_EQ(support::IniValue(sandbox.Read("c/WINDOWS/FIRST.INI"), "WinSysCnt", "SHARED_DLL"), "1");
    // This is stricter than a comparison of snapshots, which treats an INI file without keys as
    // absent: here the file itself has to be gone.
    EXPECT_FALSE(sandbox.Exists("c/WINDOWS/SECOND.INI"));
    EXPECT_FALSE(sandbox.Exists("c/SECOND"));
    EXPECT_TRUE(sandbox.Exists("c/FIRST/SAMPLE.EXE"));

    // Runs on what the first uninstall left behind. The whole text is compared, so a single line
    // about something kept would fail.
    run = RunUninstall(sandbox, UninstallDesktop(), "C:\\FIRST");
    EXPECT_EQ(BoxText(run, "Uninstall Completed"), "First Product was removed.") << run.transcript.Dump();
    EXPECT_EQ(Differences(before, StateOf(sandbox)), "");
}

// A directory with blanks, and a group name that the log writes with underscores
// while the shell also holds a group that differs from it only there.
TEST(Uninstall, BlanksInTheDirectoryAndTheGroup) {
    support::Sandbox sandbox;
    WriteShellState(sandbox, {"group \"Sample_Group\"", "item \"Sample_Group\" \"Mine\" \"C:\\MINE.EXE\""});
    DesktopState before = StateOf(sandbox);
    InstallProduct(sandbox, SharedProduct(), "C:\\MY APPS");
    support::RunResult run = RunUninstall(sandbox, UninstallDesktop(), "C:\\MY APPS");
    // "Sample Group" and "Sample_Group" both match the log's Sample_Group: neither is touched.
    EXPECT_EQ(BoxText(run, "Uninstall Completed"),
              "Sample Product was removed.\n\nThese were kept:\n"
              "Program group Sample_Group (more than one group has this name)\n")
        << run.transcript.Dump();
    // Not even a command for the product's own items may be sent, because a name that fits two
    // groups could hit the user's group.
    EXPECT_TRUE(run.transcript.ShellCommands().empty());
    DesktopState after = StateOf(sandbox);
    EXPECT_FALSE(sandbox.Exists("c/MY APPS"));
    // Files and shell are compared apart, since only the files return to their old state. The
    // product's group stays in the shell, so there a difference is expected.
    EXPECT_EQ(after.files, before.files);
    EXPECT_NE(after.shell, before.shell);
}

// A group name that no folder can hold, in a log of an older setup: a shell of
// folders made the group under a name of its own ("Sample_ Group" for
// "Sample: Group"). The uninstall finds no group of the logged name and does not
// call itself complete; nothing is left that a later run could do.
TEST(Uninstall, AGroupTheShellRenamedIsNotCalledRemoved) {
    support::Sandbox sandbox;
    WriteShellState(sandbox);
    InstallProduct(sandbox, SharedProduct());
    std::string log = sandbox.Read("c/APP/ZLINSTAL.LOG");
    std::string shell = sandbox.Read("shell.txt");
    for (auto [text, from, to] : {std::tuple<std::string *, std::string, std::string>{&log, "GROUP Sample_Group", "GROUP Sample:_Group"},
                                  {&shell, "\"Sample Group\"", "\"Sample_ Group\""}}) {
        for (size_t at; (at = text->find(from)) != std::string::npos;) text->replace(at, from.size(), to);
    }
    sandbox.Write("c/APP/ZLINSTAL.LOG", log);
    sandbox.Write("shell.txt", shell);
    support::RunResult run = RunUninstall(sandbox, UninstallDesktop({"on box \"Uninstall Incomplete\" : answer OK"}));
    EXPECT_EQ(BoxText(run, "Uninstall Incomplete"),
              "Sample Product was not completely removed.\n\nThese were kept:\n"
              "Program group Sample:_Group (the shell keeps it under another name; remove it yourself)\n")
        << run.transcript.Dump();
    EXPECT_EQ(run.transcript.ExitCode("setup"), EXIT_LEFT_OVER);
    EXPECT_FALSE(sandbox.Exists("c/APP"));
    std::vector<std::string> groups = StateOf(sandbox).shell;
    EXPECT_NE(std::find(groups.begin(), groups.end(), "group \"Sample_ Group\""), groups.end());
}

TEST(Uninstall, CancelledChangesNothing) {
    support::Sandbox sandbox;
    WriteShellState(sandbox);
    InstallProduct(sandbox, SharedProduct());
    DesktopState installed = StateOf(sandbox);
    support::RunResult run = RunUninstall(sandbox, UninstallDesktop({"on box \"Uninstall\" : answer NO"}));
    EXPECT_EQ(run.transcript.BoxTitles(), std::vector<std::string>{"Uninstall"});
    EXPECT_EQ(run.transcript.ExitCode("setup"), EXIT_CANCELLED);
    EXPECT_TRUE(run.transcript.Dde("initialize").empty());
    EXPECT_EQ(Differences(installed, StateOf(sandbox)), "");
}

struct ChangedCase {
    const char *what;
    const char *answer;  // the box rule's action
    bool removed;
};

std::ostream &operator<<(std::ostream &out, const ChangedCase &c) { return out << c.what; }

class ChangedFiles : public testing::TestWithParam<ChangedCase> {};

// SAMPLE.HLP is rewritten after the install: another size and time.
TEST_P(ChangedFiles, GoOnlyWhenTheUserAgrees) {
    const ChangedCase &c = GetParam();
    support::Sandbox sandbox;
    WriteShellState(sandbox);
    InstallProduct(sandbox, SharedProduct());
    sandbox.Write("c/APP/SAMPLE.HLP", "help with the user's notes\n");
    support::RunResult run =
        RunUninstall(sandbox, UninstallDesktop({std::string("on box \"Uninstall Problem\" : ") + c.answer}));
    std::vector<std::string> expectedBoxes = {
        "Uninstall|Remove Sample Product and all of its components from C:\\APP?",
        "Uninstall Problem|C:\\APP\\SAMPLE.HLP\nhas changed since it was installed.\nRemove it anyway?",
        c.removed ? "Uninstall Completed|Sample Product was removed."
                  : "Uninstall Completed|Sample Product was removed.\n\nThese were kept:\n"
                    "C:\\APP\\SAMPLE.HLP (changed since it was installed)\nC:\\APP (holds other files)\n"};
    EXPECT_EQ(run.transcript.BoxLines(), expectedBoxes) << run.transcript.Dump();
    EXPECT_EQ(sandbox.Exists("c/APP/SAMPLE.HLP"), !c.removed);
    EXPECT_FALSE(sandbox.Exists("c/APP/SAMPLE.EXE"));
    EXPECT_FALSE(sandbox.Exists("c/APP/ZLINSTAL.LOG"));
    EXPECT_FALSE(sandbox.Exists("c/WINDOWS/SYSTEM/SHARED.DLL"));
}

// A shell that keeps its groups as folders of the Start menu and does not answer
// the request for a group's items: the uninstaller reads the group's folder. Its
// own items go by their links; an item that the user added stays, and with it the
// group. Without the folder it cannot tell, and keeps the group for a later run.
struct FolderShellCase {
    const char *what;
    std::vector<std::string> shell;      // further [shell] lines
    std::vector<std::string> userItems;  // added to the group after the install
    std::string otherTarget;             // the user's target for the item "Sample Help", if any
    const char *report;                  // the report's box, title and text
    std::vector<std::string> shellAfter;  // the group's lines in the shell's state afterwards
};

std::ostream &operator<<(std::ostream &out, const FolderShellCase &c) { return out << c.what; }

class FolderShell : public testing::TestWithParam<FolderShellCase> {};

TEST_P(FolderShell, ReadsTheGroupAsItsFolder) {
    const FolderShellCase &c = GetParam();
    support::Sandbox sandbox;
    WriteShellState(sandbox);
    InstallProduct(sandbox, SharedProduct());
    std::string state = sandbox.Read("shell.txt");
    for (const std::string &item : c.userItems) state += item + "\n";
    const std::string help = "\"Sample Help\" \"C:\\APP\\SAMPLE.HLP\"";
    if (!c.otherTarget.empty()) state.replace(state.find(help), help.size(), "\"Sample Help\" \"" + c.otherTarget + "\"");
    sandbox.Write("shell.txt", state);
    support::DesktopFile desktop = UninstallDesktop();
    desktop.Add("shell", "group replies = no");
    for (const std::string &line : c.shell) desktop.Add("shell", line);
    support::RunResult run = RunUninstall(sandbox, desktop);
    EXPECT_EQ(run.transcript.LastBoxLine(), c.report) << run.transcript.Dump();
    std::vector<std::string> group;
    for (const std::string &line : StateOf(sandbox).shell)
        if (line.find("\"Sample Group\"") != std::string::npos) group.push_back(line);
    EXPECT_EQ(group, c.shellAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Uninstall, FolderShell,
    testing::Values(
        FolderShellCase{"the group goes",
                        {"folders = C:\\WINDOWS\\Start Menu\\Programs"},
                        {},
                        "",
                        "Uninstall Completed|Sample Product was removed.",
                        {}},
        FolderShellCase{"an item the user added stays",
                        {"folders = C:\\WINDOWS\\Start Menu\\Programs"},
                        {"item \"Sample Group\" \"My Notes\" \"C:\\NOTES.TXT\""},
                        "",
                        "Uninstall Completed|Sample Product was removed.\n\nThese were kept:\n"
                        "Program group Sample Group (holds other items)\n",
                        {"group \"Sample Group\"", "item \"Sample Group\" \"My Notes\" \"C:\\NOTES.TXT\""}},
        FolderShellCase{"a link of the title to another file stays",
                        {"folders = C:\\WINDOWS\\Start Menu\\Programs"},
                        {},
                        "C:\\OTHER.HLP",
                        "Uninstall Completed|Sample Product was removed.\n\nThese were kept:\n"
                        "Program group Sample Group (holds other items)\n",
                        {"group \"Sample Group\"", "item \"Sample Group\" \"Sample Help\" \"C:\\OTHER.HLP\""}},
        FolderShellCase{"no folder to read",
                        {},
                        {},
                        "",
                        "Uninstall Incomplete|Sample Product was not completely removed.\n\nThese were kept:\n"
                        "Program group Sample Group (the shell did not remove it)\n"
                        "C:\\APP\\UNSETUP.EXE (kept for the next run of Uninstall)\n"
                        "C:\\APP\\ZLINSTAL.LOG (kept for the next run of Uninstall)\n\n"
                        "Run Uninstall again to remove what is left.",
                        {"group \"Sample Group\"", "item \"Sample Group\" \"Uninstall\" \"C:\\APP\\UNSETUP.EXE\"",
                         "item \"Sample Group\" \"Sample Program\" \"C:\\APP\\SAMPLE.EXE\"",
                         "item \"Sample Group\" \"Sample Help\" \"C:\\APP\\SAMPLE.HLP\""}}),
    support::NameFromWhat());

// A file that the user made hidden is the file that was installed: it goes
// without a question, as the others do.
TEST(Uninstall, AHiddenFileGoesAsAnyOther) {
    support::Sandbox sandbox;
    WriteShellState(sandbox);
    DesktopState before = StateOf(sandbox);
    InstallProduct(sandbox, SharedProduct());
    struct stat status;
    ASSERT_EQ(stat(sandbox.Host("c/APP/SAMPLE.HLP").c_str(), &status), 0);
    chmod(sandbox.Host("c/APP/SAMPLE.HLP").c_str(), status.st_mode | S_ISVTX);  // the desktop's hidden attribute
    support::RunResult run = RunUninstall(sandbox, UninstallDesktop());
    EXPECT_EQ(BoxText(run, "Uninstall Completed"), "Sample Product was removed.") << run.transcript.Dump();
    EXPECT_EQ(Differences(before, StateOf(sandbox)), "");
}

// Without the entry record (the installed uninstaller is gone, and this one comes
// from elsewhere), nothing tells whether a file changed: the question says so, and
// the product's name comes from the log, with its blanks.
TEST(Uninstall, WithoutTheRecordItCannotTell) {
    support::Sandbox sandbox;
    WriteShellState(sandbox);
    InstallProduct(sandbox, SharedProduct());
    support::RemoveTree(sandbox.Host("c/APP/UNSETUP.EXE"));
    ASSERT_FALSE(sandbox.Exists("c/APP/UNSETUP.EXE"));
    support::RunResult run = RunUninstall(sandbox, UninstallDesktop({"on box \"Uninstall Problem\" : answer NO"}));
    std::vector<std::string> boxes = run.transcript.BoxLines();
    ASSERT_GE(boxes.size(), 3u) << run.transcript.Dump();
    EXPECT_EQ(boxes[0], "Uninstall|Remove Sample Product and all of its components from C:\\APP?");
    EXPECT_EQ(boxes[1], "Uninstall Problem|C:\\APP\\SAMPLE.EXE\nUninstall cannot tell whether it has changed since it "
                        "was installed.\nRemove it anyway?");
    EXPECT_NE(boxes.back().find("C:\\APP\\SAMPLE.EXE (it may have changed since it was installed)"), std::string::npos)
        << boxes.back();
    EXPECT_EQ(boxes.back().find("has changed"), std::string::npos) << boxes.back();
    EXPECT_TRUE(sandbox.Exists("c/APP/SAMPLE.EXE"));
}

INSTANTIATE_TEST_SUITE_P(Uninstall, ChangedFiles,
                         testing::Values(ChangedCase{"kept", "answer NO", false},
                                         ChangedCase{"removed", "answer YES", true},
                                         ChangedCase{"keptByEnter", "key Enter", false}),
                         support::NameFromWhat());

}  // namespace

namespace {

// Run from its own directory, the uninstaller hands the run to a copy of itself
// (test_self_removal.cpp); when that copy cannot start, it goes on there and
// leaves its own file and the directory to the copy that deletes them once it
// has ended; that copy's own file goes at the next restart. When neither copy
// can start, its file and the directory go at the next restart.
TEST(Uninstall, FromItsOwnDirectoryWithoutACopyLeavesItselfToTheFinishingCopy) {
    support::Sandbox sandbox;
    WriteShellState(sandbox);
    DesktopState before = StateOf(sandbox);
    InstallProduct(sandbox, SharedProduct());
    support::DesktopFile desktop = UninstallDesktop({}, {"exec C:\\TEMP\\UNS*.TMP = 8"});
    desktop.Desktop("program", "C:\\APP\\UNSETUP.EXE");
    support::RunResult run = sandbox.RunProgram(support::UninstallerProgram(), "", desktop);
    EXPECT_EQ(BoxText(run, "Uninstall Completed"), "Sample Product was removed.") << run.transcript.Dump();
    EXPECT_EQ(run.transcript.ExitCode(), 0) << run.transcript.Dump();
    DesktopState after = StateOf(sandbox);
    std::vector<const support::Event *> restarts = run.transcript.All("delete at restart");
    ASSERT_EQ(restarts.size(), 1u) << run.transcript.Dump();
    EXPECT_EQ(restarts[0]->Number("error"), 0);
    std::string copy = restarts[0]->Text("path");
    ASSERT_EQ(copy.compare(0, 11, "C:\\TEMP\\UNF"), 0) << copy;
    for (char &ch : copy)
        if (ch == '\\') ch = '/';
    EXPECT_EQ(after.files.erase(copy.substr(3)), 1u) << copy;
    EXPECT_EQ(Differences(before, after), "");

    InstallProduct(sandbox, SharedProduct());
    support::DesktopFile neither = UninstallDesktop({}, {"exec C:\\TEMP\\UN*.TMP = 8"});
    neither.Desktop("program", "C:\\APP\\UNSETUP.EXE");
    run = sandbox.RunProgram(support::UninstallerProgram(), "", neither);
    EXPECT_EQ(BoxText(run, "Uninstall Completed"),
              "Sample Product was removed.\n\nThese were kept:\nC:\\APP\\UNSETUP.EXE (it goes when Windows restarts)\n"
              "C:\\APP (it goes when Windows restarts)\n")
        << run.transcript.Dump();
    EXPECT_EQ(run.transcript.ExitCode(), 0) << run.transcript.Dump();
}

}  // namespace
