// Whole runs driven by setup's command line: the unattended runs (/S, /SP) with
// their set answers, the directory, group and log switches, the command lines
// that are refused, and the exit code of each outcome.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/exit_codes.h"
#include "tests/support/cases.h"
#include "tests/support/sandbox.h"

namespace {

using support::DesktopFile;
using support::Event;
using support::File;
using support::Product;
using support::RunResult;
using support::Sandbox;
using support::Transcript;

// The log's lines without their time stamps; every line must have one.
std::vector<std::string> LogLines(const std::string &text) {
    // Static, so the pattern is compiled once for all calls. The stamp is 24 characters long, the
    // blank after the milliseconds included, so that cutting off the match leaves the message with
    // no blank in front.
    static const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )");
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline splits at the line feed only, so the carriage return of a CR LF is still at the
        // end of the line here. The checks are EXPECT_ and ADD_FAILURE because gtest's ASSERT_
        // macros cannot be used in a function that returns a value.
        EXPECT_FALSE(line.empty() || line.back() != '\r') << "a line without CR LF: " << line;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::smatch m;
        if (!std::regex_search(line, m, stamp)) {
            ADD_FAILURE() << "a line without its time: " << line;
            // The line is dropped as well as reported, so a test that compares the whole log will
            // also see it missing.
            continue;
        }
        lines.push_back(line.substr(m.length()));
    }
    return lines;
}

// The lines that begin with the prefix.
std::vector<std::string> LinesOf(const std::vector<std::string> &lines, const std::string &prefix) {
    // The order of the log is kept, which the callers' list comparisons rely on. A line shorter
    // than the prefix just compares unequal.
    std::vector<std::string> found;
    for (const std::string &line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
}

// The templates of the dialogs and the classes of the top-level windows that
// were visible at some moment of the run.
std::set<std::string> VisibleTopLevels(const Transcript &t) {
    // Works in three passes over the transcript: collect the windows without a parent under their
    // class, rename those that are dialogs to their template, then keep those with a show event
    // that made them visible. A window hidden again later still counts, and one that was created
    // but never shown does not.
    std::set<long long> topLevel;
    std::vector<std::pair<long long, std::string>> names;
    for (const Event *w : t.All("window", "setup"))
        if (w->Number("parent") == 0) {
            topLevel.insert(w->Number("hwnd"));
            names.push_back({w->Number("hwnd"), w->Text("class")});
        }
    // A dialog also has a window event, so it is already listed under its class. The template
    // replaces that name, which lets the tests tell one dialog from another.
    for (const Event *d : t.All("dialog", "setup"))
        for (auto &name : names)
            if (name.first == d->Number("hwnd")) name.second = d->Text("template");
    std::set<std::string> visible;
    for (const Event *s : t.All("show", "setup"))
        if (s->Flag("visible") && topLevel.count(s->Number("hwnd")))
            for (auto &name : names)
                if (name.first == s->Number("hwnd")) visible.insert(name.second);
    return visible;
}

// The product of nearly every test here. The expected logs depend on it: its three files are the
// "3 entries" of the archive line, and their order is the order of the "file:" lines. Files marked
// "app" are expected in the application directory, the one marked "system" in C:\WINDOWS\SYSTEM.
// Only SAMPLE.EXE has a title, and only it is expected to get a program item.
Product ShellProduct() {
    Product product;
    product.files = {File("SAMPLE.EXE", "MZ sample program\n", "app", "32", "Sample Program"),
                     File("SAMPLE.HLP", "sample help\n", "app"), File("SAMPLE.DLL", "library", "system")};
    return product;
}

// A desktop without a scripted user: an unattended run needs none, and any box
// it showed would end the run with an error.
DesktopFile Unattended(const std::string &arguments) {
    DesktopFile desktop;
    desktop.Desktop("program", "D:\\SETUP.EXE " + arguments);
    return desktop;
}

// Compares the complete log, so a line that setup adds, drops, rewords or moves has to be changed
// here too. The switch tables below look only for selected lines.
TEST(Unattended, SilentInstallShowsNothingAndLogsEveryStep) {
    Sandbox sandbox;
    RunResult run = sandbox.Install(ShellProduct(), Unattended("/S /LOG=C:\\SETUP.LOG"));
    const Transcript &t = run.transcript;
    ASSERT_EQ(EXIT_DONE, t.ExitCode()) << run.errors << t.Dump();
    EXPECT_TRUE(t.All("box").empty()) << t.Dump();
    // Windows may well be created in a silent run; what counts is that no top-level one is ever
    // made visible.
    EXPECT_TRUE(VisibleTopLevels(t).empty()) << t.Dump();
    EXPECT_EQ(nullptr, t.First("sound"));
    EXPECT_EQ(sandbox.Read("c/SAMPLE/SAMPLE.EXE"), "MZ sample program\n");
    EXPECT_EQ(sandbox.Read("c/WINDOWS/SYSTEM/SAMPLE.DLL"), "library");
    EXPECT_NE(sandbox.Read("shell.txt").find("item \"Sample Group\" \"Sample Program\" \"C:\\SAMPLE\\SAMPLE.EXE\""),
              std::string::npos)
        << sandbox.Read("shell.txt");

    // Line breaks inside a question or message are logged as a backslash and an n, which keeps
    // each log entry on one line. Hence the doubled backslash in the expected strings.
    std::vector<std::string> lines = LogLines(sandbox.Read("c/SETUP.LOG"));
    std::vector<std::string> expected = {
        "setup: command line: /S /LOG=C:\\SETUP.LOG",
        "setup: unattended (/S)",
        "archive: D:\\SETUP.EXE authenticated, 3 entries",
        "windows: 95/98, class 4",
        "package: 32-bit",
        "directory: C:\\SAMPLE",
        "question \"Create Query\": C:\\SAMPLE does not exist.\\nCreate directory? -> OK (unattended)",
        "file: C:\\SAMPLE\\SAMPLE.EXE installed",
        "file: C:\\SAMPLE\\SAMPLE.HLP installed",
        "file: C:\\WINDOWS\\SYSTEM\\SAMPLE.DLL installed",
        "count: ZLASK.INI [WinSysCnt] SAMPLE_DLL=1",
        "group: Sample Group",
        "item: \"Sample Program\" for C:\\SAMPLE\\SAMPLE.EXE",
        "message \"Setup Completed\": Sample Product successfully installed.",
        "setup: exit code 0: installed",
    };
    EXPECT_EQ(lines, expected);
}

// The counterpart of the silent run: exactly two top-level windows may become visible, the main
// window and the copy dialog, so a splash or a question dialog would fail the set comparison.
TEST(Unattended, WithProgressShowsTheBackdropAndTheCopyDialogWithoutItsCancel) {
    Sandbox sandbox;
    DesktopFile desktop = Unattended("/SP");
    // Reading setup's own file costs no time, so that the copy's start does not depend on
    // how large this build's program images are.
    desktop.Desktop("speed D", "0");
    RunResult run = sandbox.Install(ShellProduct(), desktop);
    const Transcript &t = run.transcript;
    ASSERT_EQ(EXIT_DONE, t.ExitCode()) << run.errors << t.Dump();
    EXPECT_TRUE(t.All("box").empty()) << t.Dump();
    EXPECT_EQ(VisibleTopLevels(t), (std::set<std::string>{"MYSETUP", "SETUPCOPY2"})) << t.Dump();
    const Event *copy = t.Dialog("SETUPCOPY2");
    ASSERT_NE(nullptr, copy);
    // -1 stands for "not found". The button is looked up as the child of the copy dialog with the
    // id 2, which is Windows' IDCANCEL.
    long long cancel = -1;
    for (const Event *w : t.All("window"))
        if (w->Number("parent") == copy->Number("hwnd") && w->Number("id") == 2) cancel = w->Number("hwnd");
    ASSERT_NE(-1, cancel) << t.Dump();
    // The last show event decides, since the button may be shown first and hidden afterwards. A
    // button without any show event fails the ASSERT below instead of passing as hidden.
    const Event *lastShow = nullptr;
    for (const Event *s : t.All("show"))
        if (s->Number("hwnd") == cancel) lastShow = s;
    ASSERT_NE(nullptr, lastShow);
    EXPECT_FALSE(lastShow->Flag("visible")) << lastShow->line;
    // No waiting for the animation: once the archive is loaded (the main window
    // gets the product's title) the copy starts long before the logo's 7.66 s.
    const Event *title = t.First("text", "text", "Sample Product Setup");
    ASSERT_NE(nullptr, title) << t.Dump();
    EXPECT_LT(copy->Time() - title->Time(), 7660) << t.Dump();
    EXPECT_EQ(sandbox.Read("c/SAMPLE/SAMPLE.EXE"), "MZ sample program\n");
}

// What each switch changes, and the answers an unattended run gives the questions.
struct SwitchCase {
    // Printed by operator<< when gtest reports the case.
    const char *what;
    std::string arguments;
    // Some of these files, those called KEEP, are not looked at again; they are there so that
    // their directory exists before the run.
    std::vector<std::pair<std::string, std::string>> before;  // sandbox files written before the run
    std::vector<std::string> faults;
    int exitCode;
    std::vector<std::pair<std::string, std::string>> after;  // sandbox file, content ("" = absent)
    std::vector<std::string> logged;                         // lines the log holds, in this order
    // Null leaves the desktop's own free space. The default lets a row end after its logged lines.
    const char *freeC = nullptr;                             // drive C's free space, when fixed
};

std::ostream &operator<<(std::ostream &out, const SwitchCase &c) { return out << c.what; }

// Must stay equal to the content that ShellProduct gives SAMPLE.EXE.
const char kExe[] = "MZ sample program\n";

// Each row is one run of the same product. An unquoted directory may hold blanks and reaches to
// the next switch: "/D=C:\Program Files\Sample Editor /LOG=..." gives C:\Program Files\Sample
// Editor. The question about an existing program is answered Yes, unless /D= names another
// directory; then the answer is No and the old directory gets no files. The two disk rows reach
// the same exit code in different ways, one by a write that fails during the copy, one by the free
// space found too small.
std::vector<SwitchCase> SwitchTable() {
    // Setup is expected to find the earlier installation by the help file's path in this entry:
    // C:\OLD\SAMPLE.HLP makes C:\OLD the existing directory.
    const std::pair<std::string, std::string> earlier = {"c/WINDOWS/SAMPLE.INI",
                                                         "[Main]\r\nHelpLoc=C:\\OLD\\SAMPLE.HLP\r\n"};
    return {
        {"a directory with blanks, not quoted",
         "/S /LOG=C:\\S.LOG /D=C:\\My Tools\\Sample",
         {},
         {},
         EXIT_DONE,
         {{"c/My Tools/Sample/SAMPLE.EXE", kExe}, {"c/SAMPLE/SAMPLE.EXE", ""}},
         {"directory: C:\\My Tools\\Sample"}},
        {"a directory with blanks, then more switches",
         "/S /D=C:\\Program Files\\Sample Editor /LOG=C:\\S.LOG /NOGROUP",
         {},
         {},
         EXIT_DONE,
         {{"c/Program Files/Sample Editor/SAMPLE.EXE", kExe}},
         {"setup: command line: /S /D=C:\\Program Files\\Sample Editor /LOG=C:\\S.LOG /NOGROUP",
          "directory: C:\\Program Files\\Sample Editor", "group: none (/NOGROUP)"}},
        {"a quoted directory",
         "/S /LOG=C:\\S.LOG /D=\"C:\\Quoted Dir\"",
         {},
         {},
         EXIT_DONE,
         {{"c/Quoted Dir/SAMPLE.EXE", kExe}},
         {"directory: C:\\Quoted Dir"}},
        {"switches in any case, a quoted log path",
         "/s \"/log=C:\\MY LOGS\\S.LOG\" /d=C:\\LOWER",
         {{"c/MY LOGS/KEEP", ""}},
         {},
         EXIT_DONE,
         {{"c/LOWER/SAMPLE.EXE", kExe}},
         {"directory: C:\\LOWER"}},
        {"a group of its own",
         "/S /LOG=C:\\S.LOG /GROUP=\"My Tools\"",
         {},
         {},
         EXIT_DONE,
         {{"c/SAMPLE/SAMPLE.EXE", kExe}},
         {"group: My Tools", "item: \"Sample Program\" for C:\\SAMPLE\\SAMPLE.EXE"}},
        {"no group",
         "/S /LOG=C:\\S.LOG /NOGROUP",
         {},
         {},
         EXIT_DONE,
         {{"c/SAMPLE/SAMPLE.EXE", kExe}},
         {"group: none (/NOGROUP)", "setup: exit code 0: installed"}},
        {"an earlier installation keeps its directory",
         "/S /LOG=C:\\S.LOG",
         {earlier, {"c/OLD/KEEP", ""}},
         {},
         EXIT_DONE,
         {{"c/OLD/SAMPLE.EXE", kExe}, {"c/SAMPLE/SAMPLE.EXE", ""}},
         {"question \"Existing Program Found\": Existing Sample Product found at\\n\\nC:\\OLD\\n\\nUse this "
          "directory? -> Yes (unattended)",
          "directory: C:\\OLD"}},
        {"an earlier installation, another directory named",
         "/S /LOG=C:\\S.LOG /D=C:\\NEW",
         {earlier, {"c/OLD/KEEP", ""}},
         {},
         EXIT_DONE,
         {{"c/NEW/SAMPLE.EXE", kExe}, {"c/OLD/SAMPLE.EXE", ""}},
         {"question \"Existing Program Found\": Existing Sample Product found at\\n\\nC:\\OLD\\n\\nUse this "
          "directory? -> No (unattended)",
          "directory: C:\\NEW"}},
        {"a newer copy is kept",
         "/S /LOG=C:\\S.LOG",
         {{"c/WINDOWS/SYSTEM/SAMPLE.DLL", "a newer library, longer"}},
         {},
         EXIT_DONE,
         {{"c/WINDOWS/SYSTEM/SAMPLE.DLL", "a newer library, longer"}, {"c/SAMPLE/SAMPLE.EXE", kExe}},
         {"file: C:\\WINDOWS\\SYSTEM\\SAMPLE.DLL skipped, the copy there is kept as newer"}},
        {"a file in use aborts",
         "/S /LOG=C:\\S.LOG",
         {},
         {"file C:\\WINDOWS\\SYSTEM\\SAMPLE.DLL = in use"},
         EXIT_FILE_NOT_INSTALLED,
         {{"c/WINDOWS/SYSTEM/SAMPLE.DLL", ""}},
         {"message \"Installation Failed\": Install failed for the following reasons:\\nSAMPLE.DLL\\n  Existing file "
          "in use",
          "file: C:\\WINDOWS\\SYSTEM\\SAMPLE.DLL failed: Install failed for the following reasons:\\nSAMPLE.DLL\\n  "
          "Existing file in use",
          "setup: exit code 5: a file could not be installed (in use, write-protected)"}},
        {"a disk that fills",
         "/S /LOG=C:\\S.LOG",
         {},
         {"write C:\\SAMPLE\\ZLINSTAL.000 after 4 = disk full"},
         EXIT_DISK_FULL,
         {{"c/SAMPLE/SAMPLE.EXE", ""}},
         {"message \"Install Suspended\": SAMPLE.EXE cannot be extracted.\\nCannot create temporary extracted file",
          "file: C:\\SAMPLE\\SAMPLE.EXE not installed, setup gave up", "setup: exit code 4: not enough disk space"}},
        {"too little free space",
         "/S /LOG=C:\\S.LOG",
         {},
         {},
         EXIT_DISK_FULL,
         {{"c/SAMPLE/SAMPLE.EXE", ""}},
         {"message \"Low Disk Space\": Low application disk space\\n\\n  Required:             3k\\n  Available:   "
          "         0k",
          "setup: exit code 4: not enough disk space"},
         "0 KB"},
    };
}

class Switches : public testing::TestWithParam<SwitchCase> {};

// The checks are EXPECT_, not ASSERT_, so that a wrong exit code still gets the files and the log
// examined, which usually tell why.
TEST_P(Switches, InstallAsTheCommandLineSays) {
    const SwitchCase &c = GetParam();
    Sandbox sandbox;
    for (const auto &file : c.before) sandbox.Write(file.first, file.second);
    DesktopFile desktop = Unattended(c.arguments);
    for (const std::string &fault : c.faults) desktop.Fault(fault);
    if (c.freeC) desktop.Desktop("free C", c.freeC);
    RunResult run = sandbox.Install(ShellProduct(), desktop);
    const Transcript &t = run.transcript;
    EXPECT_EQ(c.exitCode, t.ExitCode()) << run.errors << t.Dump();
    EXPECT_TRUE(t.All("box").empty()) << t.Dump();
    for (const auto &file : c.after) {
        // Because empty content means "absent", a row cannot ask for a file that exists and is
        // empty.
        if (file.second.empty())
            EXPECT_FALSE(sandbox.Exists(file.first)) << file.first;
        else
            EXPECT_EQ(sandbox.Read(file.first), file.second) << file.first;
    }
    // Every row has to log to C:\S.LOG, except the one whose arguments contain "MY LOGS". A row
    // with another log path needs a case of its own here.
    std::string logPath = c.arguments.find("MY LOGS") != std::string::npos ? "c/MY LOGS/S.LOG" : "c/S.LOG";
    std::vector<std::string> lines = LogLines(sandbox.Read(logPath));
    // The position is kept from one wanted line to the next, which is what checks the order; other
    // lines may lie between them. After a miss it stands at the end of the log, so all wanted
    // lines that follow are reported too, and only the first report means something. It does not
    // move past a match, so naming a line twice in a row does not demand two of them.
    size_t at = 0;
    for (const std::string &wanted : c.logged) {
        while (at < lines.size() && lines[at] != wanted) at++;
        EXPECT_LT(at, lines.size()) << "not in the log (in this order): " << wanted << "\n"
                                    << sandbox.Read(logPath);
    }
}

INSTANTIATE_TEST_SUITE_P(Unattended, Switches, testing::ValuesIn(SwitchTable()), support::NameFromWhat());

// Command lines refused before anything is touched: a box in an interactive run,
// only the log and the exit code in an unattended one.
struct RefusedCase {
    const char *what;
    // Must begin with "/S ", as the interactive pass cuts off these three characters.
    std::string arguments;
    const char *reason;
    // False where the row is wrong only because of its /S: without it, "/S /SP" becomes "/SP" and
    // "/S /S" becomes "/S", both of which are valid.
    bool interactiveToo = true;  // the same without /S is refused too
    // False for the row that tests an empty /LOG= itself. A log put in front would make that a
    // switch given twice, and the run would be refused for another reason.
    bool logged = true;          // run with a log of its own
};

std::ostream &operator<<(std::ostream &out, const RefusedCase &c) { return out << c.what; }

// The reasons are compared as whole texts, so each row must break one rule only, or the one that
// setup reports first. The row "a log given twice" names just one log; the other is the
// /LOG=C:\S.LOG that the test puts in front.
std::vector<RefusedCase> RefusedTable() {
    return {
        {"an unknown switch", "/S /QUIET", "The command line holds a switch that setup does not know."},
        {"an empty directory", "/S /D=", "/D= names no directory."},
        {"an empty quoted directory", "/S /D=\"\"", "/D= names no directory."},
        {"a relative directory", "/S /D=APP", "/D= must begin with a drive letter, colon, backslash."},
        {"a directory with a period", "/S /D=C:\\APP.1",
         "/D= names a directory with characters that a directory cannot have."},
        {"both /S and /SP", "/S /SP", "/S and /SP cannot be given together.", false},
        {"a switch twice", "/S /S", "A switch is given twice.", false},
        {"a log given twice", "/S /LOG=C:\\A.LOG", "A switch is given twice."},
        {"a directory given twice", "/S /D=C:\\A /D=C:\\B", "A switch is given twice."},
        {"a directory quoted before its equals sign", "/S \"/D=C:\\A B\"", "/D= is not quoted before its equals sign."},
        {"an empty group", "/S /GROUP=", "/GROUP= names no group."},
        {"a group that would break the shell's commands", "/S /GROUP=A[1]",
         "Group names cannot contain \\ / : * ? \" < > | [ or ]"},
        {"a group that names a path", "/S /GROUP=A\\B", "Group names cannot contain \\ / : * ? \" < > | [ or ]"},
        {"a group too long", "/S /GROUP=" + std::string(39, 'G'), "/GROUP= names a group that is too long."},
        {"a group and no group", "/S /GROUP=Tools /NOGROUP", "/GROUP= and /NOGROUP cannot be given together."},
        {"an unclosed quote", "/S /GROUP=\"Tools", "A quote of the command line is not closed."},
        {"an empty log", "/S /LOG=", "/LOG= names no file.", true, false},
    };
}

class RefusedCommandLines : public testing::TestWithParam<RefusedCase> {};

// Runs each row with /S and, where that is still wrong, without it. Both must end with the same
// code and the same text, told by the log alone or by a box as well.
TEST_P(RefusedCommandLines, TouchNothing) {
    const RefusedCase &c = GetParam();
    for (bool unattended : {true, false}) {
        if (!unattended && !c.interactiveToo) continue;
        SCOPED_TRACE(unattended ? "unattended" : "interactive");
        // A new sandbox for each pass, so that the files of the unattended run are not counted in
        // the interactive one.
        Sandbox sandbox;
        // "/S /D=APP" becomes "/D=APP" for the interactive pass.
        std::string arguments = unattended ? c.arguments : c.arguments.substr(3);
        // The log switch goes in front because some rows end in something open: after the unclosed
        // quote of /GROUP="Tools it would be taken as part of the group's name. In front, it is
        // read even though the rest is refused.
        DesktopFile desktop = Unattended((c.logged ? "/LOG=C:\\S.LOG " : "") + arguments);
        // Needed by the interactive pass only; the unattended one must not show the box at all,
        // which is checked below.
        desktop.User("on box \"Setup Error\" : answer OK");
        RunResult run = sandbox.Install(ShellProduct(), desktop);
        const Transcript &t = run.transcript;
        EXPECT_EQ(EXIT_BAD_COMMAND_LINE, t.ExitCode()) << run.errors << t.Dump();
        // The same text is expected in the box and, with its line breaks escaped, in the log.
        std::string text = std::string("The command line was refused:\n") + c.reason +
                           "\n\nSETUP [/S | /SP] [/GROUP=NAME | /NOGROUP] [/LOG=FILE] [/D=DIR]\n\nNothing was "
                           "installed.";
        if (unattended)
            EXPECT_TRUE(t.All("box").empty()) << t.Dump();
        else
            EXPECT_EQ(t.BoxLines(), (std::vector<std::string>{"Setup Error|" + text}));
        EXPECT_EQ(nullptr, t.First("window")) << "nothing was started";
        EXPECT_EQ(nullptr, t.First("exec"));
        // The lists are compared in order, so S.LOG has to go before TEMP. This also shows that
        // the second log of "a log given twice", C:\A.LOG, is not created.
        std::vector<std::string> onC = {"TEMP", "WINDOWS"};
        if (c.logged) onC.insert(onC.begin(), "S.LOG");
        EXPECT_EQ(sandbox.List("c"), onC);
        // With nothing but SYSTEM in it, the Windows directory has no INI file from setup either.
        EXPECT_EQ(sandbox.List("c/WINDOWS"), std::vector<std::string>{"SYSTEM"});
        EXPECT_TRUE(sandbox.List("c/WINDOWS/SYSTEM").empty());
        if (!c.logged) continue;
        std::vector<std::string> lines = LogLines(sandbox.Read("c/S.LOG"));
        // Stops here on an empty log, since back() below needs at least one line.
        ASSERT_FALSE(lines.empty());
        // Repeats the log's escaping: each line break becomes two characters, and the search goes
        // on behind them. With a break at 28, the backslash goes to 28 and the n to 29, and the
        // search resumes at 30. Backslashes already in the text, as in the reason about group
        // names, stay single, in the log as well.
        std::string escaped = text;
        for (size_t at = escaped.find('\n'); at != std::string::npos; at = escaped.find('\n', at + 2))
            escaped.replace(at, 1, "\\n");
        EXPECT_EQ(LinesOf(lines, "message"), (std::vector<std::string>{"message \"Setup Error\": " + escaped}));
        EXPECT_EQ(lines.back(), "setup: exit code 7: the command line was refused");
    }
}

INSTANTIATE_TEST_SUITE_P(Unattended, RefusedCommandLines, testing::ValuesIn(RefusedTable()),
                         support::NameFromWhat());

// A log that cannot be created refuses the run too; the box says so when a
// person is there.
TEST(Unattended, ALogThatCannotBeCreatedRefusesTheRun) {
    // Run without /S, because the box is the only place where the reason can appear: there is no
    // log to read.
    Sandbox sandbox;
    DesktopFile desktop = Unattended("/LOG=C:\\S.LOG");
    desktop.Fault("create C:\\S.LOG = fail");
    desktop.User("on box \"Setup Error\" : answer OK");
    RunResult run = sandbox.Install(ShellProduct(), desktop);
    EXPECT_EQ(EXIT_BAD_COMMAND_LINE, run.transcript.ExitCode()) << run.errors << run.transcript.Dump();
    // An ASSERT, because the next check uses the box without testing for null.
    ASSERT_EQ(run.transcript.BoxTitles(), (std::vector<std::string>{"Setup Error"}));
    EXPECT_NE(run.transcript.FirstBox("Setup Error")->Text("text").find("The log file cannot be created."),
              std::string::npos);
    EXPECT_FALSE(sandbox.Exists("c/S.LOG"));
    EXPECT_FALSE(sandbox.Exists("c/SAMPLE"));
}

// The exit codes of the outcomes that the switch tables do not reach.
struct OutcomeCase {
    const char *what;
    std::string arguments;
    // Split at the first equals sign, so a key may hold blanks: "version setup=0x00003303" sets
    // "version setup".
    std::vector<std::string> desktop;  // [desktop] key, value pairs as "key=value"
    int exitCode;
    const char *lastLogged;
};

std::ostream &operator<<(std::ostream &out, const OutcomeCase &c) { return out << c.what; }

// In a version word the lowest byte is the major and the next one the minor version: 0x00003303 is
// 3 and 0x33 = 51, so 3.51, and 0x00000003 is 3.0. Both words of a row are equal, so it does not
// matter whether the probe's or setup's own is used. The row for the shell has no settings here;
// the test recognizes it by its exit code.
std::vector<OutcomeCase> OutcomeTable() {
    return {
        {"Windows NT 3.51 cannot take the 32-bit package",
         "/S /LOG=C:\\S.LOG",
         {"version setup=0x00003303", "version probe=0x00003303"},
         EXIT_NOT_SUPPORTED,
         "setup: exit code 6: the Windows version is not supported"},
        {"an unsupported Windows version",
         "/S /LOG=C:\\S.LOG",
         {"version setup=0x00000003", "version probe=0x00000003"},
         EXIT_NOT_SUPPORTED,
         "setup: exit code 6: the Windows version is not supported"},
        {"the shell cannot be reached",
         "/S /LOG=C:\\S.LOG",
         {},
         EXIT_SHELL_FAILED,
         "setup: exit code 1: the files are installed, the program items could not be made"},
    };
}

class Outcomes : public testing::TestWithParam<OutcomeCase> {};

TEST_P(Outcomes, EndWithTheirCode) {
    const OutcomeCase &c = GetParam();
    Sandbox sandbox;
    DesktopFile desktop = Unattended(c.arguments);
    for (const std::string &setting : c.desktop) {
        // Every setting must hold an equals sign, as nothing checks for a missing one.
        size_t equals = setting.find('=');
        desktop.Desktop(setting.substr(0, equals), setting.substr(equals + 1));
    }
    // Tied to the expected code, so any further row that expects EXIT_SHELL_FAILED gets a desktop
    // without the shell's service too.
    if (c.exitCode == EXIT_SHELL_FAILED) desktop.Set("shell", "service", "absent");
    RunResult run = sandbox.Install(ShellProduct(), desktop);
    EXPECT_EQ(c.exitCode, run.transcript.ExitCode()) << run.errors << run.transcript.Dump();
    EXPECT_TRUE(run.transcript.All("box").empty()) << run.transcript.Dump();
    std::vector<std::string> lines = LogLines(sandbox.Read("c/S.LOG"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.lastLogged);
}

INSTANTIATE_TEST_SUITE_P(Unattended, Outcomes, testing::ValuesIn(OutcomeTable()), support::NameFromWhat());

// A damaged setup file: nothing is shown, the log says why.
TEST(Unattended, ADamagedSetupFileEndsWithItsCode) {
    // Builds and runs in two steps instead of calling Install, because the finished image has to
    // be changed in between.
    Sandbox sandbox;
    std::string error;
    ASSERT_TRUE(sandbox.BuildSetup(ShellProduct(), &error)) << error;
    std::string image = sandbox.Read("d/SETUP.EXE");
    // An exclusive or with a value other than zero changes the byte whatever it was, so the damage
    // does not depend on the build's content.
    image[image.size() - 40] ^= 0x55;
    sandbox.Write("d/SETUP.EXE", image);
    RunResult run = sandbox.RunSetup(Unattended("/S /LOG=C:\\S.LOG"));
    EXPECT_EQ(EXIT_DAMAGED, run.transcript.ExitCode()) << run.errors << run.transcript.Dump();
    EXPECT_TRUE(run.transcript.All("box").empty());
    std::vector<std::string> lines = LogLines(sandbox.Read("c/S.LOG"));
    // LinesOf compares beginnings, so the message may go on after "SETUP.INI", but it must be
    // logged exactly once.
    EXPECT_EQ(LinesOf(lines, "message \"Setup Error\": Error reading SETUP.INI").size(), 1u) << sandbox.Read("c/S.LOG");
    EXPECT_EQ(lines.back(), "setup: exit code 3: the setup file is damaged");
    EXPECT_FALSE(sandbox.Exists("c/SAMPLE"));
}

// A second unattended setup ends at once with its own code, without a box, and
// writes no log: the log it names may be the running setup's.
TEST(Unattended, ASecondSetupEndsWithInstallInProgress) {
    // Two setups share one sandbox, each with a transcript of its own. The first has no scripted
    // user and no switches, and it must still be running when the second starts.
    Sandbox sandbox;
    std::string error;
    ASSERT_TRUE(sandbox.BuildSetup(ShellProduct(), &error)) << error;
    DesktopFile first;
    first.Desktop("time", "real");
    int firstPid = sandbox.StartSetup(first, "first.jsonl");
    // The first holds the object before it makes its splash box.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Reads the transcript again and again while the first setup is writing it. The limit of 20
    // seconds keeps the test from hanging if the splash box never comes.
    while (support::ReadTranscript(sandbox.Host("first.jsonl")).Dialog("MYSPLASH") == nullptr &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    RunResult second =
        sandbox.Wait(sandbox.StartSetup(Unattended("/S /LOG=C:\\S.LOG"), "second.jsonl"), "second.jsonl");
    // The negative number addresses the process group led by the first setup, so processes it
    // started in that group end with it. Killing and reaping come before the checks, because a
    // failing ASSERT returns at once and would leave the first setup running.
    kill(-firstPid, SIGKILL);
    waitpid(firstPid, nullptr, 0);
    ASSERT_FALSE(second.timedOut) << second.transcript.Dump();
    EXPECT_EQ(EXIT_ALREADY_RUNNING, second.transcript.ExitCode()) << second.errors << second.transcript.Dump();
    EXPECT_TRUE(second.transcript.All("box").empty()) << second.transcript.Dump();
    EXPECT_EQ(nullptr, second.transcript.First("window"));
    // The log's absence matters as much as the exit code: creating it could overwrite the log of
    // the setup that is still running.
    EXPECT_FALSE(sandbox.Exists("c/S.LOG"));
}

// An interactive run with a log: the person's answers are logged as given.
TEST(Unattended, AnInteractiveRunLogsThePersonsAnswers) {
    // /D= does not decide the directory in an interactive run, it only changes what is offered.
    // The script therefore accepts the offer instead of going to the C:\APP that the usual path
    // ends with, as the last test shows.
    Sandbox sandbox;
    support::UsualPath path;
    path.location = "click 1";
    DesktopFile desktop = support::UsualDesktop(path);
    desktop.Desktop("program", "D:\\SETUP.EXE /LOG=C:\\S.LOG /D=C:\\OFFERED");
    RunResult run = sandbox.Install(ShellProduct(), desktop);
    ASSERT_EQ(EXIT_DONE, run.transcript.ExitCode()) << run.errors << run.transcript.Dump();
    EXPECT_EQ(sandbox.Read("c/OFFERED/SAMPLE.EXE"), kExe);
    std::vector<std::string> lines = LogLines(sandbox.Read("c/S.LOG"));
    // The mode is logged as "interactive", and the answers below lack the "(unattended)" that
    // marks those setup gave by itself.
    EXPECT_EQ(LinesOf(lines, "setup: "), (std::vector<std::string>{"setup: command line: /LOG=C:\\S.LOG /D=C:\\OFFERED",
                                                                   "setup: interactive", "setup: exit code 0: installed"}));
    EXPECT_EQ(LinesOf(lines, "question"),
              (std::vector<std::string>{"question \"Create Query\": C:\\OFFERED does not exist.\\nCreate directory? -> OK"}));
    // "(Skip)" records the person's choice in the dialog; the same outcome by switch is logged as
    // "(/NOGROUP)".
    EXPECT_EQ(LinesOf(lines, "group"), (std::vector<std::string>{"group: none (Skip)"}));
}

// Without any switch the run is the one it always was, and writes no log.
TEST(Unattended, NoSwitchMeansTheInteractiveRun) {
    // The three dialogs show that the questions are still asked one by one. The list of drive C is
    // complete, so a log file in its root would be noticed.
    Sandbox sandbox;
    RunResult run = sandbox.Install(ShellProduct(), support::UsualDesktop());
    ASSERT_EQ(EXIT_DONE, run.transcript.ExitCode()) << run.errors;
    EXPECT_NE(nullptr, run.transcript.Dialog("MYWINCHK"));
    EXPECT_NE(nullptr, run.transcript.Dialog("MYSELDIR"));
    EXPECT_NE(nullptr, run.transcript.Dialog("MYGRPSEL"));
    EXPECT_EQ(sandbox.List("c"), (std::vector<std::string>{"APP", "TEMP", "WINDOWS"}));
}

}  // namespace
