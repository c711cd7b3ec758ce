// The shell's side of whole runs: an unreachable shell, DDEML that will not
// start, a failing AddItem, runs without titled items and with two, and the
// README offer at the end.
#include "test_shell_support.h"

#include <gtest/gtest.h>

using namespace support;
using namespace shelltest;

namespace {

// Installs the shared sample product against a simulated shell whose behaviour the tests steer
// through the desktop's [shell] section. Each run is then checked from two sides: the transcript
// gives the boxes, the DDE requests and the commands sent, and ShellState gives the groups and
// items the shell ended up with. ItemCommands and ItemState supply the expected values for a group
// name, so a change in the order or wording of the commands belongs in those helpers. Three suites
// cover shell failures, DDEML refusals and the README offer, and single tests cover the rest.
const char ItemFailure[] =
    "Problem creating, opening, or adding to\nWindows folder Sample Group\nAll files are otherwise installed";

// A shell that fails the run: its one "Setup Error" box, exit code 1, the files
// installed and the log closed all the same.
struct ShellFailure {
    const char *name;
    const char *shellKey, *shellValue;  // of the desktop's [shell] section
    const char *text;
    int style;
    bool requested;    // the group dialog asked the shell for its groups
    int commandsSent;  // the first this many of ItemCommands("Sample Group"); -N: all but the last N
    const char *shellState;
};

std::ostream &operator<<(std::ostream &out, const ShellFailure &c) { return out << c.name; }

const ShellFailure ShellFailures[] = {
    {"UnreachableShell", "service", "absent", "Cannot connect to Windows shell", 0x30 /* warning icon, OK */, false, 0,
     "<none>"},
    // Nothing after the failing AddItem: no ExitProgman.
    {"FailingAddItem", "fail AddItem", "2", ItemFailure, 0x10 /* error icon, OK */, true, -1,
     "group \"Sample Group\"\nitem \"Sample Group\" \"Sample Program\" \"C:\\APP\\SAMPLE.EXE\"\n"},
};

class ShellFailureRun : public testing::TestWithParam<ShellFailure> {};

TEST_P(ShellFailureRun, ShowsItsBoxAndEndsWithCodeOne) {
    const ShellFailure &c = GetParam();
    Sandbox sandbox;
    DesktopFile desktop = InstallDesktop();
    desktop.Set("shell", c.shellKey, c.shellValue).User("on box \"Setup Error\" : answer OK");
    RunResult run = sandbox.Install(ShellProduct(), desktop);
    const Transcript &t = run.transcript;
    ASSERT_FALSE(run.timedOut) << t.Dump();
    EXPECT_EQ(1, t.ExitCode()) << run.errors << t.Dump();
    const Event *box = t.FirstBox("Setup Error");
    ASSERT_NE(nullptr, box) << t.Dump();
    EXPECT_EQ(c.text, box->Text("text"));
    EXPECT_EQ(c.style, box->Number("style"));
    EXPECT_EQ(t.MainWindow(), box->Number("owner"));
    // The group dialog appears even when the shell cannot be reached. The error box comes in place
    // of both closing boxes, the completed one and the failed one.
    EXPECT_NE(nullptr, t.Dialog("MYGRPSEL"));
    EXPECT_EQ(nullptr, t.FirstBox("Setup Completed"));
    EXPECT_EQ(nullptr, t.FirstBox("Setup Failed"));
    EXPECT_EQ(c.requested, !t.Dde("request").empty());
    std::vector<std::string> sent = ItemCommands("Sample Group");
    // The sum is unsigned and wraps round to the right result: 7 commands with -1 give 6. N must
    // not exceed the number of commands, or the new size would be enormous.
    sent.resize(c.commandsSent < 0 ? sent.size() + c.commandsSent : c.commandsSent);
    EXPECT_EQ(sent, t.ShellCommands());
    EXPECT_EQ(c.shellState, ShellState(sandbox));
    EXPECT_TRUE(sandbox.Exists("c/APP/SAMPLE.EXE"));
    std::string log = sandbox.Read("c/APP/ZLINSTAL.LOG");
    // The log has to end with its END line, which is five characters long: in a log of 100 bytes
    // the last match must start at 95. A log without the line fails too, because npos never equals
    // size() - 5.
    EXPECT_EQ(log.size() - 5, log.rfind("END\r\n")) << log;
}

// GoogleTest accepts only letters, digits and underscores in these names, so the name field of a
// case must not contain spaces.
INSTANTIATE_TEST_SUITE_P(Shell, ShellFailureRun, testing::ValuesIn(ShellFailures),
                         [](const testing::TestParamInfo<ShellFailure> &info) { return std::string(info.param.name); });

struct RefusalCase {
    const char *name;
    // How many times DDEML refuses to start, or "always". With "2" and RETRY, two boxes appear and
    // the third attempt succeeds.
    const char *refusals;
    const char *answers;  // one "answer X" rule per box, in order
    int boxes;
    int exitCode;
    bool items;
};

std::ostream &operator<<(std::ostream &out, const RefusalCase &c) { return out << c.name; }

class DdemlRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(DdemlRefusal, AbortRetryIgnore) {
    const RefusalCase &c = GetParam();
    Sandbox sandbox;
    DesktopFile desktop = InstallDesktop();
    // The existing group gives the shell a known state to begin with. A run that adds no items
    // must leave exactly this group behind.
    desktop.Set("shell", "ddeml refuses", c.refusals).Set("shell", "groups", "Accessories");
    desktop.User(std::string("on box \"Setup Error\" \"Cannot setup files\" : ") + c.answers);
    RunResult run = sandbox.Install(ShellProduct(), desktop);
    const Transcript &t = run.transcript;
    ASSERT_FALSE(run.timedOut) << t.Dump();
    EXPECT_EQ(c.exitCode, t.ExitCode()) << run.errors << t.Dump();
    int boxes = 0;
    for (const Event *box : t.All("box"))
        if (box->Text("text") == "Cannot setup files in Windows\nFiles are otherwise installed") {
            boxes++;
            // Warning icon with the Abort, Retry and Ignore buttons.
            EXPECT_EQ(0x30 | 0x2, box->Number("style"));
            EXPECT_EQ(t.MainWindow(), box->Number("owner"));
        }
    EXPECT_EQ(c.boxes, boxes);
    // Ignore counts as success: the run ends with code 0 and the completed box although no items
    // were made. Abort ends with code 1 and without that box.
    EXPECT_EQ(c.exitCode == 0, t.FirstBox("Setup Completed") != nullptr);
    EXPECT_EQ(nullptr, t.FirstBox("Setup Failed"));
    // Both branches need the same type, so the empty list is spelled out as a vector.
    EXPECT_EQ(c.items ? ItemCommands("Sample Group") : std::vector<std::string>{}, t.ShellCommands());
    EXPECT_EQ(c.items ? "group \"Accessories\"\n" + ItemState("Sample Group") : "group \"Accessories\"\n",
              ShellState(sandbox));
}

INSTANTIATE_TEST_SUITE_P(Shell, DdemlRefusal,
                         testing::Values(RefusalCase{"Abort", "1", "answer ABORT", 1, 1, false},
                                         RefusalCase{"RetryThenSuccess", "2", "answer RETRY", 2, 0, true},
                                         RefusalCase{"Ignore", "always", "answer IGNORE", 1, 0, false}),
                         [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

TEST(Shell, RunWithoutTitledItemsSendsNoCommandAtAll) {
    Sandbox sandbox;
    Product product = ShellProduct();
    // The title is what makes a file a program item, so clearing it leaves the same files to
    // install and nothing to add to the shell.
    for (ProductFile &f : product.files) f.title.clear();
    RunResult run = sandbox.Install(product, InstallDesktop());
    const Transcript &t = run.transcript;
    ASSERT_FALSE(run.timedOut) << t.Dump();
    EXPECT_EQ(0, t.ExitCode()) << run.errors << t.Dump();
    // The group dialog still asks for the list of groups; only the commands are left out.
    EXPECT_EQ(1u, t.Dde("request").size());
    EXPECT_TRUE(t.ShellCommands().empty());
    EXPECT_EQ("", ShellState(sandbox));
    EXPECT_NE(nullptr, t.FirstBox("Setup Completed"));
}

TEST(Shell, TwoTitledItemsGoOutInTheExactOrderOnce) {
    Sandbox sandbox;
    // Types a group name that is not among the shell's groups set below, so CreateGroup has to
    // make a new one beside them.
    DesktopFile desktop = InstallDesktop("type 1013 \"My Tools\" ; click 1");
    desktop.Set("shell", "groups", "Accessories, Games");
    RunResult run = sandbox.Install(ShellProduct(), desktop);
    const Transcript &t = run.transcript;
    ASSERT_FALSE(run.timedOut) << t.Dump();
    EXPECT_EQ(0, t.ExitCode()) << run.errors << t.Dump();
    // Asserted, not just expected, because the next line indexes the list.
    ASSERT_EQ(1u, t.Dde("request").size());
    EXPECT_EQ("Accessories\r\nGames\r\n", t.Dde("request")[0]->Text("data"));
    EXPECT_EQ(ItemCommands("My Tools"), t.ShellCommands());
    // Only the DeleteItems of items that are not there yet fail, unnoticed.
    for (const Event *e : t.Dde("execute"))
        EXPECT_EQ(e->Text("command").rfind("[DeleteItem", 0) == 0 ? 0 : 1, e->Number("result")) << e->line;
    EXPECT_EQ("group \"Accessories\"\ngroup \"Games\"\n" + ItemState("My Tools"), ShellState(sandbox));
    // The conversation ends at exit.
    EXPECT_EQ(1u, t.Dde("disconnect").size());
    EXPECT_EQ(1u, t.Dde("uninitialize").size());
    std::string log = sandbox.Read("c/APP/ZLINSTAL.LOG");
    // The log writes the group name with an underscore in place of its space.
    EXPECT_NE(std::string::npos, log.find("GROUP My_Tools\r\n")) << log;
}

TEST(Shell, ASecondRunReplacesItsItemsInTheSameGroup) {
    Sandbox sandbox;
    DesktopFile desktop = InstallDesktop();
    RunResult first = sandbox.Install(ShellProduct(), desktop);
    ASSERT_EQ(0, first.transcript.ExitCode()) << first.transcript.Dump();
    // Added only now, because the first run finds no earlier installation to ask about.
    desktop.User("on box \"Existing Program Found\" : answer YES");
    // Runs the setup file that Install built, in the same sandbox, so the files and the shell's
    // groups from the first run are still there.
    RunResult second = sandbox.RunSetup(desktop);
    ASSERT_FALSE(second.timedOut) << second.transcript.Dump();
    EXPECT_EQ(0, second.transcript.ExitCode()) << second.errors << second.transcript.Dump();
    EXPECT_EQ("Sample Group\r\n", second.transcript.Dde("request")[0]->Text("data"));
    // Each item appears once. The DeleteItem sent before each AddItem takes out the entry of the
    // first run, where a plain AddItem would leave the old one to chance.
    EXPECT_EQ(ItemState("Sample Group"), ShellState(sandbox));
}

struct ReadmeCase {
    const char *name;
    bool withReadme;
    // The button pressed on the completed box. Without a README the box has only OK, so that case
    // cannot answer YES or NO.
    const char *answer;
    const char *destination;
    const char *openedPath;  // empty: nothing opened
};

std::ostream &operator<<(std::ostream &out, const ReadmeCase &c) { return out << c.name; }

class ReadmeOffer : public testing::TestWithParam<ReadmeCase> {};

TEST_P(ReadmeOffer, OpensTheReadmeWhereItsDestinationKindPutIt) {
    const ReadmeCase &c = GetParam();
    Sandbox sandbox;
    Product product = ShellProduct();
    std::vector<ProductFile> files;
    for (ProductFile &f : product.files) {
        // The README is found by its role, not its name. It is either left out of the rebuilt list
        // or given the destination of the case, and the other files pass through unchanged.
        if (f.role == "readme") {
            if (!c.withReadme) continue;
            f.destination = c.destination;
        }
        files.push_back(f);
    }
    product.files = files;
    // "click 1" repeats the default group action, which has to be given to reach the second
    // argument.
    RunResult run = sandbox.Install(product, InstallDesktop("click 1", c.answer));
    const Transcript &t = run.transcript;
    ASSERT_FALSE(run.timedOut) << t.Dump();
    EXPECT_EQ(0, t.ExitCode()) << run.errors << t.Dump();
    const Event *box = t.FirstBox("Setup Completed");
    ASSERT_NE(nullptr, box) << t.Dump();
    EXPECT_EQ(t.MainWindow(), box->Number("owner"));
    if (c.withReadme) {
        EXPECT_EQ(std::string(InstalledText) + ReadmeQuestion, box->Text("text"));
        // question icon, Yes and No; in front of every window (a shell of folders opens its own)
        EXPECT_EQ(0x20 | 0x4 | 0x10000 | 0x40000, box->Number("style"));
    } else {
        EXPECT_EQ(InstalledText, box->Text("text"));
        EXPECT_EQ(0x40 | 0x10000 | 0x40000, box->Number("style"));  // information icon, OK, in front
    }
    std::vector<const Event *> opened = t.All("shellexecute");
    // Covers two cases: the user says No to an installed README, or there is none to offer.
    if (c.openedPath[0] == 0) {
        EXPECT_TRUE(opened.empty()) << t.Dump();
    } else {
        ASSERT_EQ(1u, opened.size()) << t.Dump();
        EXPECT_EQ(c.openedPath, opened[0]->Text("path"));
        EXPECT_EQ("", opened[0]->Text("verb"));
        EXPECT_EQ(3, opened[0]->Number("show"));  // SW_SHOWMAXIMIZED
        // ShellExecute reports success with a value above 32; lower values are error codes.
        EXPECT_GT(opened[0]->Number("result"), 32);
        // The README may open only once the question has been shown.
        EXPECT_GE(opened[0]->Time(), box->Time());
    }
    // CMD_QUIT follows the box either way.
    EXPECT_EQ(0, t.ExitCode());
}

// The three YES rows differ only in destination: "system" has to open
// C:\WINDOWS\SYSTEM\README.TXT, so a path fixed to one directory would fail two of them.
INSTANTIATE_TEST_SUITE_P(
    Shell, ReadmeOffer,
    testing::Values(ReadmeCase{"YesInWindows", true, "YES", "windows", "C:\\WINDOWS\\README.TXT"},
                    ReadmeCase{"YesInSystem", true, "YES", "system", "C:\\WINDOWS\\SYSTEM\\README.TXT"},
                    ReadmeCase{"YesInApp", true, "YES", "app", "C:\\APP\\README.TXT"},
                    ReadmeCase{"No", true, "NO", "windows", ""}, ReadmeCase{"NoReadme", false, "OK", "windows", ""}),
    [](const testing::TestParamInfo<ReadmeCase> &info) { return std::string(info.param.name); });

}  // namespace
