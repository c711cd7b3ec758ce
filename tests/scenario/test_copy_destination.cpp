// The application directory: its name's rules, the picker, and the checks that
// find or make each destination directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_copy_support.h"
#include "archive/exit_codes.h"

namespace {

using copytest::kCompleted;
using copytest::kNotInstalled;
using support::File;

// Box texts are written as the title, a bar and then the message with its line breaks, so that
// they compare directly with what BoxLines returns.
const char kCancelQuery[] = "Cancel Setup Query|Sample Product not installed.\nCancel setup?";
const char kIllegal[] = "Directory Name Error|Illegal characters in directory";
const char kBeginning[] = "Directory Name Error|Path must begin with\ndrive letter, colon, backslash";

std::string CreateQuery(const std::string &path) {
    return "Create Query|" + path + " does not exist.\nCreate directory?";
}

// Installs a default product whose files are replaced by the given ones. The exit code is checked
// with EXPECT, not ASSERT, so a wrong code is reported with setup's error output and the caller
// still gets the run for its own checks. The sandbox stays with the caller, who may fill it
// beforehand and inspect it afterwards.
support::RunResult RunWith(support::Sandbox &sandbox, const std::vector<support::ProductFile> &files,
                           const support::DesktopFile &desktop, int exitCode = EXIT_DONE) {
    support::Product product;
    product.files = files;
    support::RunResult run = sandbox.Install(product, desktop);
    EXPECT_EQ(run.transcript.ExitCode(), exitCode) << run.errors;
    return run;
}

struct NameCase {
    const char *what;
    const char *version;             // the version word of setup and the probe
    // These are user actions joined by semicolons; the test appends one more click to them.
    std::string locationActions;     // at the first location dialog
    std::vector<std::string> picks;  // the picker's answers, in turn
    std::vector<std::string> boxes;
    // This is a host directory relative to the sandbox. A null also selects the expected exit
    // code, EXIT_CANCELLED instead of EXIT_DONE.
    const char *installedIn;  // nullptr when nothing is installed
    size_t windowsChecks;
};

// GoogleTest finds this operator through the type's namespace and prints the case's description in
// failure messages instead of its raw bytes.
std::ostream &operator<<(std::ostream &out, const NameCase &c) { return out << c.what; }

// Typed paths are escaped twice, once for C++ and once for the quoted text of a user rule. Four
// backslashes in the source are two in the rule and one in the field, so "D:\\\\APP.1" arrives as
// D:\APP.1. The expected boxes are escaped for C++ only.
std::vector<NameCase> DirectoryNamesTable() {
    // The low byte of the version word is the major version and the next byte the minor one: 04
    // and 0A give 4.10 here, 03 and 0A give 3.10 below. The same name with a blank is accepted
    // under the first and refused under the second.
    const char *win95 = "0xC0000A04";
    const char *win31 = "0x00000A03";
    return {
        {"blanks on Windows 95",
         win95,
         "type 1006 \"D:\\\\APPS\\\\MY APP\" ; click 1",
         {},
         {CreateQuery("D:\\APPS\\MY APP"), kCompleted},
         "d/APPS/MY APP",
         1},
        {"blanks on Windows 3.1",
         win31,
         "type 1006 \"D:\\\\APPS\\\\MY APP\" ; click 1",
         {},
         {kIllegal, kCancelQuery, kNotInstalled},
         nullptr,
         1},
        {"a period",
         win95,
         "type 1006 \"D:\\\\APP.1\" ; click 1",
         {},
         {kIllegal, kCancelQuery, kNotInstalled},
         nullptr,
         1},
        {"a hyphen",
         win95,
         "type 1006 \"D:\\\\MY-APP\" ; click 1",
         {},
         {kIllegal, kCancelQuery, kNotInstalled},
         nullptr,
         1},
        {"a drive alone",
         win95,
         "type 1006 \"D:\" ; click 1",
         {},
         {kBeginning, kCancelQuery, kNotInstalled},
         nullptr,
         1},
        {"no backslash",
         win95,
         "type 1006 \"D:APP\" ; click 1",
         {},
         {kBeginning, kCancelQuery, kNotInstalled},
         nullptr,
         1},
        {"a digit for the drive",
         win95,
         "type 1006 \"1:\\\\APP\" ; click 1",
         {},
         {kBeginning, kCancelQuery, kNotInstalled},
         nullptr,
         1},
        {"an empty field",
         win95,
         "type 1006 \"\" ; click 1",
         {},
         {kBeginning, kCancelQuery, kNotInstalled},
         nullptr,
         1},
        {"a drive's root", win95, "type 1006 \"D:\\\\\" ; click 1", {}, {kCompleted}, "d", 1},
        {"a trailing backslash",
         win95,
         "type 1006 \"D:\\\\NEW\\\\\" ; click 1",
         {},
         {CreateQuery("D:\\NEW\\"), kCompleted},
         "d/NEW",
         1},
        // A superscript digit is a digit of the code page: the name is taken.
        {"a superscript digit",
         win95,
         "type 1006 \"D:\\\\APP\xb2\" ; click 1",
         {},
         {CreateQuery("D:\\APP\xb2"), kCompleted},
         "d/APP\xb2",
         1},
        {"Back to the Windows check", win95, "click 1024", {}, {CreateQuery("C:\\APP"), kCompleted}, "c/APP", 2},
        {"a directory picked", win95, "click 3 ; click 1", {"pick \"D:\\\\TOOLS\""}, {kCompleted}, "d/TOOLS", 1},
        {"a drive's root picked first",
         win95,
         "click 3 ; click 1",
         {"pick \"D:\\\\\"", "pick \"D:\\\\TOOLS\""},
         {kCompleted},
         "d/TOOLS",
         1},
        {"the picker cancelled",
         win95,
         "click 3 ; click 1",
         {"cancel"},
         {CreateQuery("C:\\SAMPLE"), kCompleted},
         "c/SAMPLE",
         1},
    };
}

class DirectoryNames : public testing::TestWithParam<NameCase> {};

TEST_P(DirectoryNames, TypedAndPickedDirectories) {
    const NameCase &c = GetParam();
    support::Sandbox sandbox;
    // Writing a file makes D:\TOOLS exist before the run, which is why the rows that pick it
    // expect no create question.
    sandbox.Write("d/TOOLS/README", "tools");
    support::UsualPath path;
    path.location = "";
    support::DesktopFile desktop = support::UsualDesktop(path);
    // The closing "click 2" matters only while the first location dialog is still open after the
    // case's actions, as it is after a refused name; it then brings up the cancel query, which is
    // answered YES. The rule for the second MYSELDIR serves the case that goes back to the Windows
    // check and meets the location dialog again, this time choosing C:\APP.
    desktop.Desktop("version setup", c.version)
        .Desktop("version probe", c.version)
        .User("on dialog MYSELDIR #1 : " + c.locationActions + " ; click 2")
        .User("on dialog MYSELDIR #2 : " + support::TypeDirectory("C:\\APP"))
        .User("on box \"Directory Name Error\" : answer OK")
        .User("on box \"Cancel Setup Query\" : answer YES");
    // Occurrences count from 1, so picks[0] answers picker #1 and picks[1] answers picker #2.
    for (size_t i = 0; i < c.picks.size(); i++)
        desktop.User("on picker #" + std::to_string(i + 1) + " : " + c.picks[i]);
    support::RunResult run = RunWith(sandbox, {File("SAMPLE.EXE", "program", "app", "32")}, desktop,
                                     c.installedIn ? EXIT_DONE : EXIT_CANCELLED);
    EXPECT_EQ(run.transcript.BoxLines(), c.boxes);
    // The null test must come first, because building a std::string from a null pointer is
    // undefined.
    if (c.installedIn) {
        EXPECT_EQ(sandbox.Read(std::string(c.installedIn) + "/SAMPLE.EXE"), "program");
    }
    // This proves that the picker comes back after a drive's root: that case clicks 3 once, yet
    // lists two picks and so needs two picker events.
    EXPECT_EQ(run.transcript.All("picker").size(), c.picks.size());
    size_t windowsChecks = 0;
    for (const support::Event *dialog : run.transcript.All("dialog"))
        windowsChecks += dialog->Text("template") == "MYWINCHK";
    EXPECT_EQ(windowsChecks, c.windowsChecks);
}

INSTANTIATE_TEST_SUITE_P(CopyDirectoryName, DirectoryNames, testing::ValuesIn(DirectoryNamesTable()),
                         support::NameFromWhat());

struct DestinationCase {
    const char *what;
    const char *typed;
    std::vector<std::string> extraRules;
    std::vector<std::string> faults;
    std::vector<std::string> boxes;
    // An entry may also be a file: the first row names SAMPLE.EXE, which shows both that the
    // nested directory was made and that the copy reached it.
    std::vector<std::string> existing;  // host directories that exist afterwards
    std::vector<std::string> missing;   // and those that do not
    // The rows separate two endings: EXIT_ABORTED when setup itself cannot go on, EXIT_CANCELLED
    // when the user confirms the cancel query.
    int exitCode;
};

std::ostream &operator<<(std::ostream &out, const DestinationCase &c) { return out << c.what; }

std::vector<DestinationCase> DestinationsTable() {
    // The box names the whole requested path, not the level that failed. With the fault on
    // C:\NEW\SUB, C:\NEW has already been made and stays behind, as the row's existing and missing
    // lists require.
    const std::string nestedFailure =
        "Destination Check|Could not create directory\nC:\\NEW\\SUB\\DIR\nSetup canceled.";
    // A directory that cannot be examined is not taken for a missing one: no create question
    // appears and setup stops. In the last row the first cancel query is answered NO, which leads
    // back to the same create question; the second is answered YES and ends the run.
    return {
        {"made from the root down",
         "C:\\NEW\\SUB\\DIR",
         {"on box \"Create Query\" : answer OK"},
         {},
         {CreateQuery("C:\\NEW\\SUB\\DIR"), kCompleted},
         {"c/NEW/SUB/DIR/SAMPLE.EXE"},
         {},
         EXIT_DONE},
        {"a level that cannot be made",
         "C:\\NEW\\SUB\\DIR",
         {"on box \"Create Query\" : answer OK"},
         {"mkdir C:\\NEW\\SUB = fail"},
         {CreateQuery("C:\\NEW\\SUB\\DIR"), nestedFailure, kNotInstalled},
         {"c/NEW"},
         {"c/NEW/SUB"},
         EXIT_ABORTED},
        {"a directory that cannot be examined",
         "C:\\APP",
         {},
         {"stat C:\\APP = fail"},
         {"Destination Check|Could not get information about\nC:\\APP\nSetup canceled.", kNotInstalled},
         {},
         {"c/APP"},
         EXIT_ABORTED},
        {"Cancel, not confirmed, then confirmed",
         "C:\\APP",
         {"on box \"Create Query\" : answer CANCEL", "on box \"Cancel Setup Query\" #1 : answer NO",
          "on box \"Cancel Setup Query\" #2 : answer YES"},
         {},
         {CreateQuery("C:\\APP"), kCancelQuery, CreateQuery("C:\\APP"), kCancelQuery, kNotInstalled},
         {},
         {"c/APP"},
         EXIT_CANCELLED},
    };
}

class Destinations : public testing::TestWithParam<DestinationCase> {};

TEST_P(Destinations, FindsOrMakesTheApplicationDirectory) {
    const DestinationCase &c = GetParam();
    support::Sandbox sandbox;
    // The case's own answers to the question whether to create the directory.
    support::UsualPath path;
    path.location = support::TypeDirectory(c.typed);
    path.createQuery = "";
    support::DesktopFile desktop = support::UsualDesktop(path);
    for (const std::string &rule : c.extraRules) desktop.User(rule);
    for (const std::string &fault : c.faults) desktop.Fault(fault);
    support::RunResult run = RunWith(sandbox, {File("SAMPLE.EXE", "program", "app", "32")}, desktop, c.exitCode);
    EXPECT_EQ(run.transcript.BoxLines(), c.boxes);
    // The loop variable hides the UsualPath of the same name; here it is a host path from the
    // table.
    for (const std::string &path : c.existing) EXPECT_TRUE(sandbox.Exists(path)) << path;
    for (const std::string &path : c.missing) EXPECT_FALSE(sandbox.Exists(path)) << path;
}

INSTANTIATE_TEST_SUITE_P(CopyDestination, Destinations, testing::ValuesIn(DestinationsTable()),
                         support::NameFromWhat());

TEST(CopyDestination, APlainFileInTheWayEndsSetup) {
    support::Sandbox sandbox;
    sandbox.Write("c/APP", "not a directory");
    support::RunResult run =
        RunWith(sandbox, {File("SAMPLE.EXE", "program", "app", "32")}, support::UsualDesktop(), EXIT_ABORTED);
    EXPECT_EQ(
        run.transcript.BoxLines(),
        (std::vector<std::string>{"Destination Check|C:\\APP\nis NOT a directory!\nSetup canceled.", kNotInstalled}));
    // The file in the way must be left untouched, and setup must stop before the SETUPCOPY2 dialog
    // opens.
    EXPECT_EQ(sandbox.Read("c/APP"), "not a directory");
    EXPECT_EQ(run.transcript.Dialog("SETUPCOPY2"), nullptr);
}

struct ItemCase {
    const char *what;
    std::vector<support::ProductFile> files;
    std::vector<std::string> boxes;
};

std::ostream &operator<<(std::ostream &out, const ItemCase &c) { return out << c.what; }

// An application file placed earlier does not use up the question: with SAMPLE.EXE first, the
// system directory is still asked about. An earlier item for another directory does: after
// OTHER.DLL, NEWSYS is made without a question. The application directory's own question comes
// first in each row.
std::vector<ItemCase> ItemDirectoriesTable() {
    return {
        {"the first item",
         {File("SAMPLE.DLL", "library", "system"), File("SAMPLE.EXE", "program", "app", "32")},
         {CreateQuery("C:\\APP"), CreateQuery("C:\\WINDOWS\\NEWSYS"), kCompleted}},
        {"after the application's files",
         {File("SAMPLE.EXE", "program", "app", "32"), File("SAMPLE.DLL", "library", "system")},
         {CreateQuery("C:\\APP"), CreateQuery("C:\\WINDOWS\\NEWSYS"), kCompleted}},
        {"a later item",
         {File("OTHER.DLL", "other", "windows"), File("SAMPLE.DLL", "library", "system"),
          File("SAMPLE.EXE", "program", "app", "32")},
         {CreateQuery("C:\\APP"), kCompleted}},
    };
}

class ItemDirectories : public testing::TestWithParam<ItemCase> {};

TEST_P(ItemDirectories, OnlyTheFirstItemAsksBeforeItsDirectoryIsMade) {
    const ItemCase &c = GetParam();
    support::Sandbox sandbox;
    support::DesktopFile desktop = support::UsualDesktop();
    // The system directory is pointed at one that does not exist yet, so that installing a system
    // file has to make it.
    desktop.Desktop("system", "C:\\WINDOWS\\NEWSYS");
    support::RunResult run = RunWith(sandbox, c.files, desktop);
    EXPECT_EQ(run.transcript.BoxLines(), c.boxes);
    // The library must arrive in every case, whether or not its directory was asked about.
    EXPECT_EQ(sandbox.Read("c/WINDOWS/NEWSYS/SAMPLE.DLL"), "library");
    EXPECT_EQ(sandbox.Read("c/APP/SAMPLE.EXE"), "program");
}

INSTANTIATE_TEST_SUITE_P(CopyDestination, ItemDirectories, testing::ValuesIn(ItemDirectoriesTable()),
                         support::NameFromWhat());

// A directory name that fills the location field: the directory is made, but no
// file name fits behind it. The log and the temporary file are refused cleanly.
TEST(CopyDestination, ADirectoryTooLongForItsFilesIsRefusedCleanly) {
    // Each round adds 27 characters, so the length goes from 2 to 245 and then 272. Cutting at 250
    // leaves a last component of ABCD, never a trailing backslash. Adding a backslash and
    // ZLINSTAL.LOG would make 263 characters.
    std::string directory = "C:";
    while (directory.size() < 250) directory += "\\ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    directory.resize(250);
    support::Sandbox sandbox;
    support::DesktopFile desktop = support::UsualDesktop(directory);
    // Going on without the log lets the run reach the file itself, whose failure is the second
    // thing tested.
    desktop.User("on box \"ZLINSTAL.LOG problem\" : answer YES");
    support::RunResult run =
        RunWith(sandbox, {File("SAMPLE.EXE", "program", "app", "32")}, desktop, EXIT_FILE_NOT_INSTALLED);
    EXPECT_EQ(run.transcript.BoxLines(),
              (std::vector<std::string>{CreateQuery(directory),
                                        "ZLINSTAL.LOG problem|Could not open ZLINSTAL.LOG\nThis file is used for "
                                        "un-install.\nContinue anyway?",
                                        "Installation Failed|Install failed for the following reasons:\nSAMPLE.EXE\n"
                                        "  Cannot create file",
                                        kNotInstalled}));
    std::string host = "c";
    // Index 2 skips the drive letter and colon, for which the host path already has "c".
    for (size_t i = 2; i < directory.size(); i++) host += directory[i] == '\\' ? '/' : directory[i];
    EXPECT_TRUE(sandbox.Exists(host));
    // An empty listing shows that neither a log nor a partly written file was left behind.
    EXPECT_TRUE(sandbox.List(host).empty());
}

// Below a long directory: a folder that fits is made (and logged), and so is a
// file whose path is longer than 127 characters; but a file whose path, or its
// temporary file's, would not fit a path is refused with the failure box, never
// cut short; a folder whose path would not fit a path stops setup with the
// destination check's box.
TEST(CopyDestination, AnItemPathTooLongBelowTheDirectoryIsRefusedCleanly) {
    // The length passes 83 and reaches 110 before the cut to 90, so the last component is ABCDEF.
    std::string directory = "C:";
    while (directory.size() < 90) directory += "\\ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    directory.resize(90);
    // With the directory, Sub and two backslashes this makes 90 + 1 + 3 + 1 + 40 = 135 characters.
    const std::string longName(40, 'n');
    const std::string tooLongName(165, 'n');     // 260 characters with the directory and Sub
    const std::string deepFolder(152, 'd');      // 247 characters: A.TXT fits in it, ZLINSTAL.000 does not
    // With the directory and a backslash this makes 261 characters. The expected box shows only
    // the first 168 letters of the name, 90 + 1 + 168 = 259 characters of path.
    const std::string longFolder(170, 'f');
    const std::string refused = "Installation Failed|Install failed for the following reasons:\n";
    const struct {
        const char *what;
        std::string name;
        std::string destination;
        // Empty means that the file is installed; otherwise this is the box expected just before
        // the closing "not installed" one.
        std::string lastBox;
        int exitCode;
        // This concerns the folder Sub alone, not a deeper or differently named one.
        bool folderMade;
    } cases[] = {
        {"a file that fits", "Fits here.txt", "app\\Sub", "", EXIT_DONE, true},
        {"a file of 135 characters", longName, "app\\Sub", "", EXIT_DONE, true},
        {"the file", tooLongName, "app\\Sub", refused + "Sub\\" + tooLongName + "\n  Cannot create file",
         EXIT_FILE_NOT_INSTALLED, true},
        {"its temporary file", "A.TXT", "app\\Sub\\" + deepFolder,
         refused + "Sub\\" + deepFolder + "\\A.TXT\n  Cannot create file", EXIT_FILE_NOT_INSTALLED, true},
        {"its folder", "Fits here.txt", "app\\" + longFolder,
         "Destination Check|Could not create directory\n" + directory + "\\" + longFolder.substr(0, 168) +
             "\nSetup canceled.",
         EXIT_ABORTED, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own sandbox: the expected boxes begin with the create question,
        // which would not appear if an earlier case had left the directory in place.
        support::Sandbox sandbox;
        support::DesktopFile desktop = support::UsualDesktop(directory);
        support::ProductFile file = File(c.name, "long", c.destination);
        // SAMPLE.EXE comes first and fits, so it must be installed even in the cases where the
        // second file or its folder is refused.
        support::RunResult run =
            RunWith(sandbox, {File("SAMPLE.EXE", "program", "app", "32"), file}, desktop, c.exitCode);
        std::vector<std::string> expected = {CreateQuery(directory)};
        if (c.lastBox.empty()) {
            expected.push_back(kCompleted);
        } else {
            expected.push_back(c.lastBox);
            expected.push_back(kNotInstalled);
        }
        EXPECT_EQ(run.transcript.BoxLines(), expected);
        std::string host = "c";
        for (size_t i = 2; i < directory.size(); i++) host += directory[i] == '\\' ? '/' : directory[i];
        EXPECT_EQ(sandbox.Read(host + "/SAMPLE.EXE"), "program");
        EXPECT_EQ(sandbox.Exists(host + "/Sub"), c.folderMade);
        // Four characters, "app" and its backslash, are dropped: app\Sub becomes Sub below the
        // host directory.
        std::string folder = host + "/" + c.destination.substr(4);
        for (char &ch : folder) ch = ch == '\\' ? '/' : ch;
        // For a refused file the comparison relies on Read giving an empty text when the file does
        // not exist.
        EXPECT_EQ(sandbox.Read(folder + "/" + c.name), c.lastBox.empty() ? "long" : "");
        EXPECT_TRUE(copytest::TempFiles(sandbox, folder).empty());
        std::string log = sandbox.Read(host + "/ZLINSTAL.LOG");
        // The line ending in the search text pins the end of the path, so a log line for a folder
        // deeper than Sub cannot match in its place.
        EXPECT_EQ(log.find("FOLDER " + directory + "\\Sub\r\n") != std::string::npos, c.folderMade) << log;
        EXPECT_TRUE(copytest::TempFiles(sandbox, host).empty());
    }
}

}  // namespace
