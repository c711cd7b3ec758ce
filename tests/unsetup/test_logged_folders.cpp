// The log of a setup file with folders: its files by their full paths and the
// folders that setup created. The uninstaller removes the files, then the
// logged folders deepest first; a folder that holds anything else stays and is
// listed; a folder that the log does not name is never removed; the blocks of
// several runs add up.
#include <gtest/gtest.h>

#include <strings.h>
#include <utime.h>

#include <algorithm>
#include <ostream>

#include "tests/support/cases.h"
#include "tests/support/host_files.h"
#include "tests/support/setup_file.h"
#include "tests/unsetup/uninstall_support.h"
#include "archive/exit_codes.h"

namespace {

using namespace unsetuptest;

const char kHead[] =
    "# new install run\nAPP Sample_Product\nDIR 0 C:\\WINDOWS\nDIR 1 C:\\WINDOWS\\SYSTEM\nDIR 2 C:\\APP\n";

std::string Block(const std::string &lines) { return kHead + lines + "END\n"; }

// The tree of a product with folders, its log as setup writes it (each folder
// before the files in it, parent first), and the host files it made.
const char kTreeLines[] =
    "FOLDER C:\\APP\\Docs\n"
    "FOLDER C:\\APP\\Docs\\English Guide\n"
    "FILE 2 C:\\APP\\Docs\\English Guide\\Read me; first.txt \"Read Me\"\n"
    "FOLDER C:\\APP\\Docs\\English Guide\\Pictures\n"
    "FILE 2 C:\\APP\\Docs\\English Guide\\Pictures\\a=b.png \"\"\n"
    "FILE 2 C:\\APP\\Docs\\index.html \"\"\n"
    "FOLDER C:\\APP\\Data\n"
    "FILE 2 C:\\APP\\Data\\table.dat \"\"\n"
    "FILE 2 C:\\APP\\Tool Program.exe \"Tool\"\n";

const char *const kTreeFiles[] = {"c/APP/Docs/English Guide/Read me; first.txt",
                                  "c/APP/Docs/English Guide/Pictures/a=b.png", "c/APP/Docs/index.html",
                                  "c/APP/Data/table.dat", "c/APP/Tool Program.exe"};

class LoggedFolders : public testing::Test {
protected:
    void SetUp() override {
        WriteShellState(sandbox);
        sandbox.Write("c/WINDOWS/WIN.INI", "[windows]\r\nload=\r\n");
        sandbox.MakeDir("c/TEMP");
        before = StateOf(sandbox);
    }

    void WriteTree(const std::string &log) {
        for (const char *file : kTreeFiles) sandbox.Write(file, file);
        sandbox.Write("c/APP/ZLINSTAL.LOG", log);
    }

    // A run with no record beside the log: each file's question is answered Yes.
    support::RunResult Uninstall(const std::vector<std::string> &faults = {}) {
        support::DesktopFile desktop = UninstallDesktop({"on box \"Uninstall Problem\" : answer YES"}, faults);
        desktop.Desktop("fault points", "record");
        return RunUninstall(sandbox, desktop);
    }

    // The folders in the order that the run removed them.
    static std::vector<std::string> Removals(const support::RunResult &run) {
        std::vector<std::string> order;
        for (const support::Event *e : run.transcript.All("fault point"))
            if (e->Text("op") == "rmdir") order.push_back(e->Text("at"));
        return order;
    }

    support::Sandbox sandbox;
    DesktopState before;
};

TEST_F(LoggedFolders, GoDeepestFirstAfterTheirFiles) {
    WriteTree(Block(kTreeLines));
    support::RunResult run = Uninstall();
    EXPECT_EQ(run.transcript.ExitCode("setup"), EXIT_DONE) << run.transcript.Dump();
    EXPECT_EQ(BoxText(run, "Uninstall Completed"), "Sample Product was removed.");
    EXPECT_EQ(Differences(before, StateOf(sandbox)), "");
    std::vector<std::string> order = Removals(run);
    auto at = [&](const std::string &path) { return std::find(order.begin(), order.end(), path) - order.begin(); };
    EXPECT_LT(at("C:\\APP\\Docs\\English Guide\\Pictures"), at("C:\\APP\\Docs\\English Guide"));
    EXPECT_LT(at("C:\\APP\\Docs\\English Guide"), at("C:\\APP\\Docs"));
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), "C:\\APP");
    EXPECT_EQ(order.size(), 5u) << testing::PrintToString(order);
}

struct KeptCase {
    const char *what;
    std::vector<std::string> hostFiles;  // made beside the product's, "/" at the end for a folder
    std::string lines;                   // the log's lines
    std::vector<std::string> kept;       // the report's kept lines
    std::vector<std::string> left;       // what stays of drive C
};

std::ostream &operator<<(std::ostream &out, const KeptCase &c) { return out << c.what; }

class KeptFolders : public LoggedFolders, public testing::WithParamInterface<KeptCase> {};

// A folder is kept without a question or an error box: the report lists it, as
// it lists the application directory that holds other files.
TEST_P(KeptFolders, AreListedAndStay) {
    const KeptCase &c = GetParam();
    WriteTree(Block(c.lines));
    for (const std::string &file : c.hostFiles) {
        if (file.back() == '/')
            sandbox.MakeDir(file);
        else
            sandbox.Write(file, "the user's");
    }
    support::RunResult run = Uninstall();
    EXPECT_EQ(run.transcript.ExitCode("setup"), EXIT_DONE) << run.transcript.Dump();
    std::string expected = "Sample Product was removed.\n\nThese were kept:\n";
    for (const std::string &line : c.kept) expected += line + "\n";
    EXPECT_EQ(BoxText(run, "Uninstall Completed"), expected);
    EXPECT_EQ(run.transcript.FirstBox("Uninstall Error"), nullptr);
    DesktopState after = StateOf(sandbox);
    for (const std::string &file : c.left) EXPECT_EQ(after.files.erase(file), 1u) << file;
    EXPECT_EQ(Differences(before, after), "");
}

INSTANTIATE_TEST_SUITE_P(
    Uninstall, KeptFolders,
    testing::Values(
        KeptCase{"a logged folder that holds a file of the user",
                 {"c/APP/Docs/English Guide/notes.txt"},
                 kTreeLines,
                 {"C:\\APP\\Docs\\English Guide (holds other files)", "C:\\APP\\Docs (holds other files)",
                  "C:\\APP (holds other files)"},
                 {"APP/", "APP/Docs/", "APP/Docs/English Guide/", "APP/Docs/English Guide/notes.txt"}},
        KeptCase{"a logged folder that holds a folder of the user",
                 {"c/APP/Data/Saved/"},
                 kTreeLines,
                 {"C:\\APP\\Data (holds other files)", "C:\\APP (holds other files)"},
                 {"APP/", "APP/Data/", "APP/Data/Saved/"}},
        // Setup logs only the folders that it created: one that was there before
        // is the user's, even when the product's files lay in it.
        KeptCase{"a folder that the log does not name",
                 {"c/APP/Mine/", "c/APP/Old/old.txt"},
                 std::string(kTreeLines) + "FILE 2 C:\\APP\\Old\\old.txt \"\"\n",
                 {"C:\\APP (holds other files)"},
                 {"APP/", "APP/Mine/", "APP/Old/"}}),
    support::NameFromWhat());

// The first run logged the folders that it made; the second, over it, made none
// and logs none: the blocks together still name them. A folder named twice (in
// another case) is removed once.
TEST_F(LoggedFolders, TheBlocksOfSeveralRunsAddUp) {
    std::string first = Block("FILE 2 TOOLOLD.EXE \"Tool\"\n");
    std::string second = Block(kTreeLines);
    std::string third = Block(
        "FOLDER c:\\app\\docs\nFILE 2 C:\\APP\\Docs\\index.html \"\"\nFILE 2 C:\\APP\\Tool Program.exe \"Tool\"\n");
    WriteTree(first + second + third);
    sandbox.Write("c/APP/TOOLOLD.EXE", "the first version");
    support::RunResult run = Uninstall();
    EXPECT_EQ(BoxText(run, "Uninstall Completed"), "Sample Product was removed.") << run.transcript.Dump();
    EXPECT_EQ(Differences(before, StateOf(sandbox)), "");
    std::vector<std::string> order = Removals(run);
    EXPECT_EQ(std::count_if(order.begin(), order.end(),
                            [](const std::string &path) { return strcasecmp(path.c_str(), "C:\\APP\\Docs") == 0; }),
              1)
        << testing::PrintToString(order);
}

// A folder that will not go (refused at that moment) stays with the log and the
// uninstaller for a later run, which finishes the job.
TEST_F(LoggedFolders, AFolderThatWillNotGoIsLeftForTheNextRun) {
    WriteTree(Block(kTreeLines));
    support::RunResult run = Uninstall({"rmdir \"C:\\APP\\Docs\\English Guide\" = fail"});
    EXPECT_EQ(run.transcript.ExitCode("setup"), EXIT_LEFT_OVER);
    std::string report = BoxText(run, "Uninstall Incomplete");
    EXPECT_EQ(report,
              "Sample Product was not completely removed.\n\nThese were kept:\n"
              "C:\\APP\\Docs\\English Guide (could not be removed)\n"
              "C:\\APP\\ZLINSTAL.LOG (kept for the next run of Uninstall)\n\n"
              "Run Uninstall again to remove what is left.")
        << run.transcript.Dump();
    EXPECT_TRUE(sandbox.Exists("c/APP/ZLINSTAL.LOG"));
    EXPECT_FALSE(sandbox.Exists("c/APP/Docs/English Guide/Pictures"));

    support::RunResult again = Uninstall();
    EXPECT_EQ(BoxText(again, "Uninstall Completed"), "Sample Product was removed.") << again.transcript.Dump();
    EXPECT_EQ(Differences(before, StateOf(sandbox)), "");
}

// The tables of a log are allocated from its count of lines: without the
// memory, the log is refused and nothing is touched.
TEST_F(LoggedFolders, ALogWithoutMemoryForItsTablesIsRefused) {
    WriteTree(Block(kTreeLines));
    DesktopState installed = StateOf(sandbox);
    support::RunResult run = Uninstall({"alloc * = fail"});
    EXPECT_EQ(BoxText(run, "Uninstall Error"),
              "There is not enough memory to read the uninstall log\nC:\\APP\\ZLINSTAL.LOG\nNothing was removed.");
    EXPECT_EQ(run.transcript.ExitCode("setup"), EXIT_LOG_REFUSED);
    EXPECT_EQ(Differences(installed, StateOf(sandbox)), "");
}

// The longest path that setup can log, with the longest title, is a line that
// the reader takes; its folder too.
TEST_F(LoggedFolders, TheLongestPathIsTakenWhole) {
    std::string folder = "C:\\APP\\" + std::string(200, 'f');
    std::string path = folder + "\\" + std::string(259 - folder.size() - 1, 'n');
    ASSERT_EQ(path.size(), 259u);
    std::string lines = "FOLDER " + folder + "\nFILE 2 " + path + " \"" + std::string(31, 't') + "\"\n";
    sandbox.Write("c/APP/ZLINSTAL.LOG", Block(lines));
    sandbox.Write("c/APP/" + std::string(200, 'f') + "/" + path.substr(folder.size() + 1), "longest");
    support::RunResult run = Uninstall();
    EXPECT_EQ(BoxText(run, "Uninstall Completed"), "Sample Product was removed.") << run.transcript.Dump();
    EXPECT_EQ(Differences(before, StateOf(sandbox)), "");
}

// A long name of the System directory is counted under its key as any name:
// its blanks and dots underscores.
TEST_F(LoggedFolders, ALongSharedNameLosesItsCount) {
    sandbox.Write("c/WINDOWS/SYSTEM/Shared Library.v2.dll", "shared");
    sandbox.Write("c/WINDOWS/SYSTEM/Other Library.dll", "another product's");
    sandbox.Write("c/WINDOWS/ZLASK.INI", "[WinSysCnt]\r\nShared_Library_v2_dll=1\r\nOther_Library_dll=1\r\n");
    sandbox.Write("c/WINDOWS/SAMPLE.INI", "[WinSysCnt]\r\nShared_Library_v2_dll=1\r\n");
    std::string lines = "INIFILE SAMPLE.INI\nFILE 1 C:\\WINDOWS\\SYSTEM\\Shared Library.v2.dll \"\"\n";
    WriteTree(Block(lines + kTreeLines));
    support::RunResult run = Uninstall();
    EXPECT_EQ(BoxText(run, "Uninstall Completed"), "Sample Product was removed.") << run.transcript.Dump();
    DesktopState after = StateOf(sandbox);
    EXPECT_EQ(after.files.erase("WINDOWS/SYSTEM/Other Library.dll"), 1u);
    EXPECT_EQ(after.files["WINDOWS/ZLASK.INI"], "[WinSysCnt]\nOther_Library_dll=1\n");
    after.files.erase("WINDOWS/ZLASK.INI");
    EXPECT_EQ(Differences(before, after), "");
}

// The count of a System file whose name makes the longest path cannot be
// lowered: the report names the count by the whole name, and the file and its
// count stay for the next run.
TEST_F(LoggedFolders, ACountThatCannotBeLoweredIsReportedByTheWholeName) {
    std::string name = std::string(259 - sizeof "C:\\WINDOWS\\SYSTEM\\" + 1 - 4, 'L') + ".dll";
    ASSERT_EQ(("C:\\WINDOWS\\SYSTEM\\" + name).size(), 259u);
    std::string key = name.substr(0, name.size() - 4) + "_dll";
    sandbox.Write("c/WINDOWS/SYSTEM/" + name, "shared");
    sandbox.Write("c/WINDOWS/ZLASK.INI", "[WinSysCnt]\r\n" + key + "=1\r\n");
    sandbox.Write("c/WINDOWS/SAMPLE.INI", "[WinSysCnt]\r\n" + key + "=1\r\n");
    std::string lines = "INIFILE SAMPLE.INI\nFILE 1 C:\\WINDOWS\\SYSTEM\\" + name + " \"\"\n";
    WriteTree(Block(lines + kTreeLines));
    support::RunResult run = Uninstall({"ini C:\\WINDOWS\\ZLASK.INI = fail"});
    std::string report = BoxText(run, "Uninstall Incomplete");
    EXPECT_NE(report.find("\nShared-file count of " + name + " (could not be updated)\n"), std::string::npos)
        << run.transcript.Dump();
    EXPECT_TRUE(sandbox.Exists("c/WINDOWS/SYSTEM/" + name));
    EXPECT_EQ(support::IniValue(support::ReadFile(sandbox.Host("c/WINDOWS/ZLASK.INI")), "WinSysCnt", key), "1");
}

// The record behind the installed uninstaller names the entries by their paths
// below their directories, hundreds of them: each logged file finds the
// entries of its path, so an unchanged file goes without a question and a
// changed one is asked about.
TEST_F(LoggedFolders, TheRecordTellsTheChangedFilesByTheirPaths) {
    const char kDate[] = "1997-02-03 10:00:00";
    const unsigned dosDate = (17u << 9) | (2u << 5) | 3u, dosTime = 10u << 11;
    std::string record = "PRODUCT Sample Product\nKEY SampleProduct\nVERSION 1.0\nPUBLISHER Sample\n";
    // Entries of other names around those of the tree, so that the tree's are
    // found among many.
    for (int i = 0; i < 600; i++)
        record += "ENTRY 2 3 " + std::to_string(dosDate) + " " + std::to_string(dosTime) + " Extra\\file" +
                  std::to_string(i) + ".txt\n";
    for (const char *file : kTreeFiles) {
        std::string relative = std::string(file).substr(6);
        for (char &c : relative)
            if (c == '/') c = '\\';
        record += "ENTRY 2 " + std::to_string(std::string(file).size()) + " " + std::to_string(dosDate) + " " +
                  std::to_string(dosTime) + " " + relative + "\n";
    }
    std::string length(4, '\0');
    for (int i = 0; i < 4; i++) length[i] = (char)((record.size() >> (8 * i)) & 0xFF);
    sandbox.Write("c/APP/UNSETUP.EXE",
                  support::ReadFile(support::UninstallerProgram()) + record + length + "ZLUNREC1");
    WriteTree(Block(std::string(kTreeLines) + "FILE 2 C:\\APP\\UNSETUP.EXE \"Uninstall\"\n"));
    long long seconds = support::UtcSeconds(kDate);
    for (const char *file : kTreeFiles) {
        struct utimbuf times = {(time_t)seconds, (time_t)seconds};
        utime(sandbox.Host(file).c_str(), &times);
    }
    sandbox.Write("c/APP/Docs/index.html", "changed by the user");
    utime(sandbox.Host("c/APP/Docs/index.html").c_str(), nullptr);

    support::DesktopFile desktop = UninstallDesktop({"on box \"Uninstall Problem\" : answer NO"});
    support::RunResult run = RunUninstall(sandbox, desktop);
    std::vector<std::string> questions;
    for (const support::Event *e : run.transcript.All("box"))
        if (e->Text("title") == "Uninstall Problem") questions.push_back(e->Text("text"));
    EXPECT_EQ(questions, std::vector<std::string>{"C:\\APP\\Docs\\index.html\nhas changed since it was "
                                                  "installed.\nRemove it anyway?"})
        << run.transcript.Dump();
    DesktopState after = StateOf(sandbox);
    for (const char *left : {"APP/", "APP/Docs/", "APP/Docs/index.html"}) EXPECT_EQ(after.files.erase(left), 1u) << left;
    EXPECT_EQ(Differences(before, after), "");
}

}  // namespace
