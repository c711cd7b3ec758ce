// Whole install runs from start to exit on a table of desktops: the Windows
// families, Skip in the group dialog, and Cancel confirmed in each dialog; their
// exit codes, transcripts and what they leave on the drives and in the shell. And
// the demo, once and once more over the first run.
#include "test_shell_support.h"
#include "tests/support/cases.h"
#include "archive/exit_codes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace support;
using namespace shelltest;

namespace {

struct WholeRun {
    const char *name;
    const char *version;       // setup's and the probe's version word
    const char *os;            // the "OS" variable, empty for none
    const char *windowsCheck;  // the user's action in the Windows check dialog
    const char *cancelAt;      // the dialog whose Cancel is confirmed, empty for none
    const char *groupAction;
    // What the run ends with.
    bool nextDisabled;  // the Windows check's Next, which the user clicks in vain
    bool folders;       // the group dialog speaks of folders
    bool filesInstalled;
    bool itemsMade;
    const char *lastBox;
};

std::ostream &operator<<(std::ostream &out, const WholeRun &c) { return out << c.name; }

class WholeRuns : public testing::TestWithParam<WholeRun> {};

// The usual path with the case's actions; Cancel in the dialog named, confirmed
// (in the Windows check the case's own action is the cancel).
DesktopFile DesktopFor(const WholeRun &c) {
    UsualPath path;
    path.windowsCheck = c.windowsCheck;
    path.group = c.groupAction;
    path.completed = "YES";
    path.answerReports = false;
    const std::string cancelAt = c.cancelAt;
    if (cancelAt == "MYLICCHK") path.license = "click 2";
    if (cancelAt == "MYSELDIR") path.location = "click 2";
    if (cancelAt == "MYGRPSEL") path.group = "click 2";
    DesktopFile desktop = UsualDesktop(path);
    desktop.Desktop("version setup", c.version).Desktop("version probe", c.version);
    if (c.os[0]) desktop.Environment("OS", c.os);
    desktop.Set("shell", "groups", "Accessories, StartUp");
    desktop.User("on box \"Cancel Setup Query\" : answer YES").User("on box \"Setup Failed\" : answer OK");
    return desktop;
}

TEST_P(WholeRuns, EndToEnd) {
    const WholeRun &c = GetParam();
    Sandbox sandbox;
    RunResult run = sandbox.Install(ShellProduct(), DesktopFor(c));
    const Transcript &t = run.transcript;
    ASSERT_FALSE(run.timedOut) << t.Dump();
    EXPECT_EQ(*c.cancelAt ? EXIT_CANCELLED : EXIT_DONE, t.ExitCode()) << run.errors << t.Dump();

    bool disabled = false;
    for (const Event *e : t.All("enable"))
        if (e->Number("id") == 1 && !e->Flag("enabled")) disabled = true;
    EXPECT_EQ(c.nextDisabled, disabled) << t.Dump();

    std::vector<std::string> titles = t.BoxTitles();
    ASSERT_FALSE(titles.empty()) << t.Dump();
    EXPECT_EQ(c.lastBox, titles.back()) << t.Dump();

    // The group dialog and its words.
    const Event *group = t.Dialog("MYGRPSEL");
    bool reachedGroup = std::string(c.cancelAt).empty() || std::string(c.cancelAt) == "MYGRPSEL";
    ASSERT_EQ(reachedGroup, group != nullptr) << t.Dump();
    if (group) {
        long long hwnd = group->Number("hwnd");
        auto folderText = [&](const char *text) {
            return c.folders ? std::vector<std::string>{text} : std::vector<std::string>{};
        };
        EXPECT_EQ(folderText("Windows Folder Setup"), t.ControlTexts(hwnd, 0));
        EXPECT_EQ(folderText("Select the folder into which"), t.ControlTexts(hwnd, 1010));
        EXPECT_EQ(folderText("&Windows Folder Name"), t.ControlTexts(hwnd, 1025));
        EXPECT_EQ(std::vector<std::string>{"Sample Product"}, t.ControlTexts(hwnd, 1012));
        EXPECT_EQ(std::vector<std::string>{"Sample Group"}, t.ControlTexts(hwnd, 1013));
        EXPECT_EQ(1u, t.Dde("request").size());
    } else {
        EXPECT_TRUE(t.All("dde").empty()) << t.Dump();
    }

    // The shell: the items of the 32-bit package, or none.
    EXPECT_EQ(c.itemsMade ? ItemCommands("Sample Group") : std::vector<std::string>{}, t.ShellCommands());
    std::string initial = "group \"Accessories\"\ngroup \"StartUp\"\n";
    EXPECT_EQ(!reachedGroup ? "<none>"
              : c.itemsMade ? initial + ItemState("Sample Group")
                            : initial,
              ShellState(sandbox));

    // The drives: the chosen package's files, never the 16-bit program.
    EXPECT_EQ(c.filesInstalled, sandbox.Exists("c/APP/SAMPLE.EXE"));
    EXPECT_EQ(c.filesInstalled, sandbox.Exists("c/APP/SAMPLE.HLP"));
    EXPECT_EQ(c.filesInstalled, sandbox.Exists("c/WINDOWS/SYSTEM/SAMPLE.DLL"));
    EXPECT_EQ(c.filesInstalled, sandbox.Exists("c/WINDOWS/README.TXT"));
    EXPECT_FALSE(sandbox.Exists("c/APP/SAMPLE16.EXE"));
    if (c.filesInstalled) {
        std::string log = sandbox.Read("c/APP/ZLINSTAL.LOG");
        EXPECT_EQ(c.itemsMade, log.find("GROUP Sample_Group\r\n") != std::string::npos) << log;
        EXPECT_EQ(log.size() - 5, log.rfind("END\r\n")) << log;
    }

    // A completed run offers the README, opened maximised from the Windows directory.
    bool completed = std::string(c.lastBox) == "Setup Completed";
    std::vector<const Event *> opened = t.All("shellexecute");
    ASSERT_EQ(completed ? 1u : 0u, opened.size()) << t.Dump();
    if (completed) {
        EXPECT_EQ("C:\\WINDOWS\\README.TXT", opened[0]->Text("path"));
    }
    EXPECT_EQ(nullptr, t.First("error")) << t.Dump();
}

// Version words: 4.10 of the 95/98 family; NT 4.0; 3.10; NT 3.51 (0x33 = 51).
INSTANTIATE_TEST_SUITE_P(Desktops, WholeRuns,
                         testing::Values(WholeRun{"Windows95", "0xC0000A04", "", "click 1", "", "click 1", false, true,
                                                  true, true, "Setup Completed"},
                                         WholeRun{"WindowsNT4", "0x00000004", "Windows_NT", "click 1", "", "click 1",
                                                  false, true, true, true, "Setup Completed"},
                                         WholeRun{"Windows31", "0x00000A03", "", "click 1", "", "click 1", false, false,
                                                  true, true, "Setup Completed"},
                                         WholeRun{"WindowsNT351", "0x00003303", "", "click 1 ; click 2", "MYWINCHK",
                                                  "click 1", true, false, false, false, "Setup Failed"},
                                         WholeRun{"Skip", "0xC0000A04", "", "click 1", "", "click 5", false, true, true,
                                                  false, "Setup Completed"},
                                         WholeRun{"CancelLicense", "0xC0000A04", "", "click 1", "MYLICCHK", "click 1",
                                                  false, true, false, false, "Setup Failed"},
                                         WholeRun{"CancelWindowsCheck", "0xC0000A04", "", "click 2", "MYWINCHK",
                                                  "click 1", false, true, false, false, "Setup Failed"},
                                         WholeRun{"CancelLocation", "0xC0000A04", "", "click 1", "MYSELDIR", "click 1",
                                                  false, true, false, false, "Setup Failed"},
                                         WholeRun{"CancelGroup", "0xC0000A04", "", "click 1", "MYGRPSEL", "click 2",
                                                  false, true, true, false, "Setup Failed"}),
                         [](const testing::TestParamInfo<WholeRun> &info) { return std::string(info.param.name); });

// ---- The starter ------------------------------------------------------------------
// mksetup --new's manifest, built with every check of what an install needs,
// installs on every Windows that setup installs on.

class StarterRuns : public testing::TestWithParam<WholeRun> {};

TEST_P(StarterRuns, InstallEverywhere) {
    const WholeRun &c = GetParam();
    Sandbox sandbox;
    std::string output;
    ASSERT_EQ(RunTool({BuilderProgram(), "--new", sandbox.Host("starter")}, &output), 0) << output;
    ASSERT_EQ(RunTool({BuilderProgram(), sandbox.Host("starter/app.ini"), "--program", SetupProgram(), "--probe",
                       ProbeProgram(), "--uninstaller", UninstallerProgram(), "-o", sandbox.Host("d/SETUP.EXE")},
                      &output),
              0)
        << output;
    std::filesystem::permissions(sandbox.Host("d/SETUP.EXE"), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    RunResult run = sandbox.RunSetup(DesktopFor(c));
    EXPECT_EQ(run.transcript.BoxTitles().back(), "Setup Completed") << run.transcript.Dump();
    EXPECT_TRUE(sandbox.Exists("c/APP/README.TXT"));
    EXPECT_TRUE(sandbox.Exists("c/APP/UNSETUP.EXE"));
    EXPECT_TRUE(sandbox.Exists("c/WINDOWS/MYAPP.INI"));
}

INSTANTIATE_TEST_SUITE_P(Desktops, StarterRuns,
                         testing::Values(WholeRun{"Windows95", "0xC0000A04", "", "click 1", "", "click 5", false, true,
                                                  true, false, "Setup Completed"},
                                         WholeRun{"WindowsNT4", "0x00000004", "Windows_NT", "click 1", "", "click 5",
                                                  false, true, true, false, "Setup Completed"},
                                         WholeRun{"Windows31", "0x00000A03", "", "click 1", "", "click 5", false,
                                                  false, true, false, "Setup Completed"}),
                         [](const testing::TestParamInfo<WholeRun> &info) { return std::string(info.param.name); });

// ---- The demo ---------------------------------------------------------------------
// Its setup file built from demo/sample with mksetup, and its desktop's shell and
// user from demo/sample.desktop on the sandbox's drives.

void BuildDemo(const Sandbox &sandbox) {
    std::filesystem::copy(DEMO_DIR "/sample", sandbox.Host("demo"), std::filesystem::copy_options::recursive);
    std::string output;
    ASSERT_EQ(RunTool({PYTHON, DEMO_DIR "/make-wav.py", sandbox.Host("demo/start.wav")}, &output), 0) << output;
    std::string error;
    ASSERT_TRUE(BuildSetupFile(sandbox.Host("demo/sample.ini"), SetupProgram(), ProbeProgram(),
                               sandbox.Host("d/SETUP.EXE"), &error))
        << error;
    std::filesystem::permissions(sandbox.Host("d/SETUP.EXE"), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
}

DesktopFile DemoDesktop() {
    DesktopFile desktop;
    desktop.Desktop("free C", "120000 KB");
    std::ifstream in(DEMO_DIR "/sample.desktop");
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
        } else if (section == "user" || section == "shell") {
            desktop.Add(section, line);
        }
    }
    return desktop;
}

struct DemoRun {
    const char *what;
    int runs;                        // runs on the same desktop, one after the other
    std::vector<std::string> boxes;  // the last run's, "title|answer"
};

std::ostream &operator<<(std::ostream &out, const DemoRun &c) { return out << c.what; }

class DemoRuns : public testing::TestWithParam<DemoRun> {};

// A run over the first finds the installation that SAMPLE.INI names and keeps it;
// the INI file, newer than the setup file's since the first run counted into it,
// stays as it is. Nothing goes to the root of drive C, and no count is raised twice.
TEST_P(DemoRuns, InstallIntoTheSampleDirectory) {
    const DemoRun &c = GetParam();
    Sandbox sandbox;
    BuildDemo(sandbox);
    if (HasFatalFailure()) return;
    RunResult run;
    std::string iniAfterFirst;
    for (int n = 0; n < c.runs; n++) {
        run = sandbox.RunSetup(DemoDesktop());
        ASSERT_FALSE(run.timedOut) << run.transcript.Dump();
        ASSERT_EQ(0, run.transcript.ExitCode()) << run.errors << run.transcript.Dump();
        if (n == 0) iniAfterFirst = sandbox.Read("c/WINDOWS/SAMPLE.INI");
    }
    const Transcript &t = run.transcript;
    std::vector<std::string> boxes;
    for (const Event *box : t.All("box")) boxes.push_back(box->Text("title") + "|" + box->Text("answer"));
    EXPECT_EQ(boxes, c.boxes) << t.Dump();
    EXPECT_EQ(nullptr, t.First("error")) << t.Dump();

    for (const char *file : {"SAMPLE.EXE", "SAMPLE.HLP", "README.TXT", "LICENSE.TXT"}) {
        EXPECT_TRUE(sandbox.Exists(std::string("c/SAMPLE/") + file)) << file;
        EXPECT_FALSE(sandbox.Exists(std::string("c/") + file)) << file;
    }
    std::string ini = sandbox.Read("c/WINDOWS/SAMPLE.INI");
    EXPECT_EQ(ini, iniAfterFirst);
    EXPECT_EQ(IniValue(ini, "Main", "HelpLoc"), "C:\\SAMPLE\\SAMPLE.HLP");
    EXPECT_EQ(IniValue(ini, "Options", "WordWrap"), "1");
    std::string counts = sandbox.Read("c/WINDOWS/ZLASK.INI");
    EXPECT_EQ(IniValue(counts, "WinCnt", "SAMPLE_INI"), "1");
    EXPECT_EQ(IniValue(counts, "WinSysCnt", "SAMPLIB_DLL"), "1");
    std::string log = sandbox.Read("c/SAMPLE/ZLINSTAL.LOG");
    size_t blocks = 0;
    for (size_t at = log.find("# new install run"); at != std::string::npos; at = log.find("# new install run", at + 1))
        blocks++;
    EXPECT_EQ(blocks, (size_t)c.runs) << log;
    EXPECT_EQ(ShellState(sandbox),
              "group \"Accessories\"\ngroup \"Games\"\ngroup \"StartUp\"\ngroup \"Sample Editor\"\n"
              "item \"Sample Editor\" \"Sample Editor\" \"C:\\SAMPLE\\SAMPLE.EXE\"\n"
              "item \"Sample Editor\" \"Sample Help\" \"C:\\SAMPLE\\SAMPLE.HLP\"\n"
              "item \"Sample Editor\" \"Read Me\" \"C:\\SAMPLE\\README.TXT\"\n");
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoRuns,
                         testing::Values(DemoRun{"first run", 1, {"Create Query|OK", "Setup Completed|YES"}},
                                         DemoRun{"second run over the first",
                                                 2,
                                                 {"Existing Program Found|YES", "Sample Editor 2.0|IGNORE",
                                                  "Setup Completed|YES"}}),
                         NameFromWhat());

}  // namespace
