// Installing over what is already on the disk: identical and newer copies,
// write-protected ones, taken temporary names, failed deletions and renames, and
// the questions about a copy found elsewhere than the recommended directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "test_copy_support.h"
#include "archive/exit_codes.h"
#include "resources/resource.h"

namespace {

using copytest::kCompleted;
using copytest::kDate;
using copytest::kNotInstalled;
using copytest::PutDated;
using copytest::TempFiles;
using support::File;

// Eleven bytes, the same length as the "NEW LIBRARY" used for identical copies. With equal size
// and time the installed copy is kept although its bytes differ, which lets the test see that the
// file was not rewritten.
const char kNew[] = "new library";
const char kUserCanceled[] = "Setup Problem|User canceled setup.";
const char kOlderText[] =
    "Sample Product|SAMPLE.DLL:\nFile not installed\n\n"
    "  Trying to install older version (not recommended)\n  (IGNOREing will skip this file)";

// Builds the expected line for the failure box, title and text joined by a bar as BoxLines gives
// them. The file name stands on a line of its own, with the reason indented by two blanks below
// it.
std::string Failed(const std::string &reason, const std::string &fileName = "SAMPLE.DLL") {
    return "Installation Failed|Install failed for the following reasons:\n" + fileName + "\n  " + reason;
}

// A file put on the disk before the run, with its modification time relative to
// the entry's stored time.
struct Existing {
    std::string relative;
    std::string content;
    // Negative for a copy older than the entry, 0 for the same time, positive for a newer one. The
    // offset is applied to kDate, so it is exact only for entries stored with that date.
    long long secondsAfterEntry;
    bool readOnly;
};

void PutExisting(const support::Sandbox &sandbox, const Existing &file) {
    PutDated(sandbox, file.relative, file.content, file.secondsAfterEntry);
    if (file.readOnly) {
        ASSERT_EQ(chmod(sandbox.Host(file.relative).c_str(), 0444), 0);
    }
}

struct ResultCase {
    const char *what;
    std::vector<Existing> existing;
    std::vector<std::string> rules;
    std::vector<std::string> faults;
    std::vector<std::string> boxes;
    std::vector<std::pair<std::string, std::string>> contents;  // host file, content afterwards ("" = absent)
    std::vector<std::string> tempsLeftInSystem;
    const char *count;  // the file's count in ZLASK.INI afterwards
    int exitCode = EXIT_DONE;
};

// The full range of temporary names, ZLINSTAL.000 to ZLINSTAL.099. With all of them present no
// name is free, and the install must fail with "Cannot create file". The zero padding keeps
// numeric and alphabetical order the same.
std::vector<std::string> AllTempNames() {
    std::vector<std::string> names;
    for (int n = 0; n < 100; n++) {
        char name[16];
        snprintf(name, sizeof name, "ZLINSTAL.%03d", n);
        names.push_back(name);
    }
    return names;
}

// googletest uses this to print the parameter of a failing case; without it the output would be a
// dump of the struct's bytes.
std::ostream &operator<<(std::ostream &out, const ResultCase &c) { return out << c.what; }

std::vector<ResultCase> ExistingCopiesTable() {
    const std::string system = "c/WINDOWS/SYSTEM/SAMPLE.DLL";
    const std::string windows = "c/WINDOWS/SAMPLE.DLL";
    std::vector<Existing> allTemps;
    for (const std::string &name : AllTempNames()) allTemps.push_back({"c/WINDOWS/SYSTEM/" + name, "taken", 0, false});
    return {
        {"identical copy",
         {{"c/WINDOWS/SYSTEM/SAMPLE.DLL", "NEW LIBRARY", 0, false}},
         {},
         {},
         {kCompleted},
         {{system, "NEW LIBRARY"}},
         {},
         "1"},
        {"identical and read-only",
         {{"c/WINDOWS/SYSTEM/SAMPLE.DLL", "NEW LIBRARY", 0, true}},
         {},
         {},
         {kCompleted},
         {{system, "NEW LIBRARY"}},
         {},
         "1"},
        {"older copy",
         {{"c/WINDOWS/SYSTEM/SAMPLE.DLL", "old", -100, false}},
         {},
         {},
         {kCompleted},
         {{system, kNew}},
         {},
         "1"},
        {"same time, other size",
         {{"c/WINDOWS/SYSTEM/SAMPLE.DLL", "old", 0, false}},
         {},
         {},
         {kCompleted},
         {{system, kNew}},
         {},
         "1"},
        {"newer copy, Retry",
         {{"c/WINDOWS/SYSTEM/SAMPLE.DLL", "newer", 1, false}},
         {"on box \"Sample Product\" : answer RETRY"},
         {},
         {kOlderText, kCompleted},
         {{system, kNew}},
         {},
         "1"},
        {"newer copy, Ignore",
         {{"c/WINDOWS/SYSTEM/SAMPLE.DLL", "newer", 1, false}},
         {"on box \"Sample Product\" : answer IGNORE"},
         {},
         {kOlderText, kCompleted},
         {{system, "newer"}},
         {},
         "1"},
        {"newer copy, Abort",
         {{"c/WINDOWS/SYSTEM/SAMPLE.DLL", "newer", 1, false}},
         {"on box \"Sample Product\" : answer ABORT"},
         {},
         {kOlderText, kUserCanceled, kNotInstalled},
         {{system, "newer"}},
         {},
         "", EXIT_CANCELLED},
        {"read-only copy",
         {{"c/WINDOWS/SYSTEM/SAMPLE.DLL", "old", -100, true}},
         {},
         {},
         {Failed("Existing file write-protected"), kNotInstalled},
         {{system, "old"}},
         {},
         "", EXIT_FILE_NOT_INSTALLED},
        {"every temporary name taken",
         allTemps,
         {},
         {},
         {Failed("Cannot create file"), kNotInstalled},
         {{system, ""}},
         AllTempNames(),
         "", EXIT_FILE_NOT_INSTALLED},
        {"only the first temporary name taken",
         {{"c/WINDOWS/SYSTEM/ZLINSTAL.000", "taken", 0, false}},
         {},
         {},
         {kCompleted},
         {{system, kNew}, {"c/WINDOWS/SYSTEM/ZLINSTAL.000", "taken"}},
         {"ZLINSTAL.000"},
         "1"},
        // Held open by another program, the name is taken all the same.
        {"the first temporary name taken by a file in use",
         {{"c/WINDOWS/SYSTEM/ZLINSTAL.000", "taken", 0, false}},
         {},
         {"file C:\\WINDOWS\\SYSTEM\\ZLINSTAL.000 = in use"},
         {kCompleted},
         {{system, kNew}, {"c/WINDOWS/SYSTEM/ZLINSTAL.000", "taken"}},
         {"ZLINSTAL.000"},
         "1"},
        {"rename fails",
         {},
         {},
         {"rename C:\\WINDOWS\\SYSTEM\\ZLINSTAL.000 = fail"},
         {Failed("Cannot rename TEMP file"), kNotInstalled},
         {{system, ""}},
         {},
         "", EXIT_FILE_NOT_INSTALLED},
        {"rename fails over an installed copy, which stays",
         {{"c/WINDOWS/SYSTEM/SAMPLE.DLL", "old", -100, false}},
         {},
         {"rename C:\\WINDOWS\\SYSTEM\\ZLINSTAL.000 = fail"},
         {Failed("Cannot rename TEMP file"), kNotInstalled},
         {{system, "old"}},
         {},
         "", EXIT_FILE_NOT_INSTALLED},
        // The new file keeps its place; the copy kept aside goes at the restart.
        {"the copy kept aside cannot be deleted now",
         {{"c/WINDOWS/SYSTEM/SAMPLE.DLL", "old", -100, false}},
         {},
         {"delete C:\\WINDOWS\\SYSTEM\\ZLINSTAL.001 = fail"},
         {kCompleted},
         {{system, kNew}, {"c/WINDOWS/SYSTEM/ZLINSTAL.001", "old"}},
         {"ZLINSTAL.001"},
         "1"},
        {"read-only application file",
         {{"c/APP/SAMPLE.EXE", "installed program", -100, true}},
         {},
         {},
         {Failed("Existing file write-protected", "SAMPLE.EXE"), kNotInstalled},
         {{system, kNew}, {"c/APP/SAMPLE.EXE", "installed program"}},
         {},
         "1", EXIT_FILE_NOT_INSTALLED},
        {"application file in use",
         {{"c/APP/SAMPLE.EXE", "installed program", -100, false}},
         {},
         {"file C:\\APP\\SAMPLE.EXE = in use"},
         {Failed("Existing file in use", "SAMPLE.EXE"), kNotInstalled},
         {{system, kNew}, {"c/APP/SAMPLE.EXE", "installed program"}},
         {},
         "1", EXIT_FILE_NOT_INSTALLED},
        // The new file is in place; the old copy elsewhere goes at the restart.
        {"old copy elsewhere cannot be deleted now",
         {{"c/WINDOWS/SAMPLE.DLL", "old", -100, false}},
         {"on box \"Existing Application\" : answer NO", "on box \"Delete Query\" : answer YES"},
         {"delete C:\\WINDOWS\\SAMPLE.DLL = fail"},
         {"Existing Application|Sample Product is currently installed in\nC:\\WINDOWS\nUse existing directory?",
          "Delete Query|Installing in new location.\nDelete existing application?", kCompleted},
         {{system, kNew}, {windows, "old"}},
         {},
         "1"},
        // Neither now nor at the restart: the failure is told, and the new file
        // stays in place.
        {"old copy elsewhere cannot be deleted at all",
         {{"c/WINDOWS/SAMPLE.DLL", "old", -100, false}},
         {"on box \"Existing Application\" : answer NO", "on box \"Delete Query\" : answer YES"},
         {"delete C:\\WINDOWS\\SAMPLE.DLL = fail", "rename C:\\WINDOWS\\SAMPLE.DLL = fail"},
         {"Existing Application|Sample Product is currently installed in\nC:\\WINDOWS\nUse existing directory?",
          "Delete Query|Installing in new location.\nDelete existing application?",
          Failed("Cannot delete existing file"), kNotInstalled},
         {{system, kNew}, {windows, "old"}},
         {},
         "", EXIT_FILE_NOT_INSTALLED},
    };
}

class ExistingCopies : public testing::TestWithParam<ResultCase> {};

TEST_P(ExistingCopies, InstallsOverWhatIsThere) {
    const ResultCase &c = GetParam();
    support::Sandbox sandbox;
    sandbox.Write("c/APP/KEEP", "");
    for (const Existing &file : c.existing) PutExisting(sandbox, file);
    support::Product product;
    product.files = {File("SAMPLE.DLL", kNew, "system", "common", "", kDate),
                     File("SAMPLE.EXE", "program", "app", "32")};
    support::RunResult run = sandbox.Install(product, support::UsualDesktopWith(c.rules, c.faults));
    EXPECT_EQ(run.transcript.ExitCode(), c.exitCode) << run.errors;
    EXPECT_EQ(run.transcript.BoxLines(), c.boxes);
    for (const auto &expected : c.contents) {
        if (expected.second.empty()) {
            EXPECT_FALSE(sandbox.Exists(expected.first)) << expected.first;
        } else {
            EXPECT_EQ(sandbox.Read(expected.first), expected.second) << expected.first;
        }
    }
    EXPECT_EQ(TempFiles(sandbox, "c/WINDOWS/SYSTEM"), c.tempsLeftInSystem);
    EXPECT_TRUE(TempFiles(sandbox, "c/APP").empty());
    EXPECT_EQ(support::IniValue(sandbox.Read("c/WINDOWS/ZLASK.INI"), "WinSysCnt", "SAMPLE_DLL"), c.count);
    // Installed or not, the file's line is in the log, which ends the run.
    std::string log = sandbox.Read("c/APP/ZLINSTAL.LOG");
    EXPECT_NE(log.find("FILE 1 SAMPLE.DLL \"\"\r\n"), std::string::npos);
    EXPECT_EQ(log.substr(log.size() - 5), "END\r\n");
}

INSTANTIATE_TEST_SUITE_P(CopyResults, ExistingCopies, testing::ValuesIn(ExistingCopiesTable()),
                         support::NameFromWhat());

// The names cover both ends of the range and a gap: 002 is free, yet 003 and 099 must go as well.
// Writing them also creates C:\APP, so the only box expected is the final one.
TEST(CopyResults, LeftoverTemporaryFilesGoFromTheApplicationDirectory) {
    support::Sandbox sandbox;
    sandbox.Write("c/APP/ZLINSTAL.000", "taken");
    sandbox.Write("c/APP/ZLINSTAL.001", "taken");
    sandbox.Write("c/APP/ZLINSTAL.003", "after a gap");
    sandbox.Write("c/APP/ZLINSTAL.099", "the last name");
    support::Product product;
    product.files = {File("SAMPLE.EXE", "program", "app", "32")};
    support::RunResult run = sandbox.Install(product, support::UsualDesktop());
    EXPECT_EQ(run.transcript.BoxLines(), (std::vector<std::string>{kCompleted}));
    EXPECT_EQ(sandbox.Read("c/APP/SAMPLE.EXE"), "program");
    // A gap in the numbers does not end the sweep.
    EXPECT_TRUE(TempFiles(sandbox, "c/APP").empty());
}

// Setup runs from D:\SETUP.EXE, and the product has a SETUP.EXE for the directory
// chosen, D:\. The running program cannot be deleted (it could be renamed): it is
// reported in use and stays as it is, and no temporary file is left beside it.
TEST(CopyResults, TheRunningSetupProgramIsNotReplaced) {
    support::Sandbox sandbox;
    support::Product product;
    product.files = {File("SETUP.EXE", "the product's own setup", "app", "32")};
    std::string error;
    ASSERT_TRUE(sandbox.BuildSetup(product, &error)) << error;
    const std::string running = sandbox.Read("d/SETUP.EXE");
    support::RunResult run = sandbox.RunSetup(support::UsualDesktop("D:\\"));
    EXPECT_EQ(run.transcript.ExitCode(), EXIT_FILE_NOT_INSTALLED) << run.errors;
    EXPECT_EQ(run.transcript.BoxLines(),
              (std::vector<std::string>{Failed("Existing file in use", "SETUP.EXE"), kNotInstalled}));
    EXPECT_EQ(sandbox.Read("d/SETUP.EXE"), running);
    EXPECT_TRUE(TempFiles(sandbox, "d").empty());
}

struct LocationCase {
    const char *what;
    std::vector<support::ProductFile> files;
    std::vector<std::string> rules;
    std::vector<std::string> faults;
    std::vector<std::string> boxes;
    const char *inSystem;   // SAMPLE.DLL's content there afterwards ("" = absent)
    const char *inWindows;  // and in the Windows directory
    std::string installed;  // where SAMPLE.DLL's installed copy lies before the run
    std::vector<Existing> alsoExisting;
    std::vector<std::pair<std::string, std::string>> alsoContents;  // host file, content afterwards
    int exitCode = EXIT_DONE;
};

std::ostream &operator<<(std::ostream &out, const LocationCase &c) { return out << c.what; }

std::vector<LocationCase> CopiesElsewhereTable() {
    const std::string existing =
        "Existing Application|Sample Product is currently installed in\nC:\\WINDOWS\nUse existing directory?";
    const std::string deleteQuery = "Delete Query|Installing in new location.\nDelete existing application?";
    const std::string inUse =
        "Setup Problem|C:\\WINDOWS\\SYSTEM\\SAMPLE.DLL is currently in use\nWhat do you wish to do?";
    // Where SAMPLE.DLL's installed copy lies unless a case says otherwise: in the
    // Windows directory, which the location service searches first.
    const std::string windows = "c/WINDOWS/SAMPLE.DLL";
    const std::vector<support::ProductFile> dllFirst = {File("SAMPLE.DLL", kNew, "system", "common", "", kDate),
                                                        File("SAMPLE.EXE", "program", "app", "32")};
    return {
        {"Yes",
         dllFirst,
         {"on box \"Existing Application\" : answer YES"},
         {},
         {existing, kCompleted},
         "",
         kNew,
         windows,
         {},
         {}},
        {"No, No",
         dllFirst,
         {"on box \"Existing Application\" : answer NO", "on box \"Delete Query\" : answer NO"},
         {},
         {existing, deleteQuery, kCompleted},
         kNew,
         "old",
         windows,
         {},
         {}},
        {"No, Yes",
         dllFirst,
         {"on box \"Existing Application\" : answer NO", "on box \"Delete Query\" : answer YES"},
         {},
         {existing, deleteQuery, kCompleted},
         kNew,
         "",
         windows,
         {},
         {}},
        {"Cancel",
         dllFirst,
         {"on box \"Existing Application\" : answer CANCEL"},
         {},
         {existing, kUserCanceled, kNotInstalled},
         "",
         "old",
         windows,
         {},
         {}, EXIT_CANCELLED},
        // The application's files (an uninstaller put first among them) and the
        // product INI file come before the item that stands first for the product.
        {"after the application's files and the product INI",
         {File("UNSETUP.EXE", "uninstaller", "app", "32"), File("SAMPLE.INI", "[Main]", "windows"),
          File("SAMPLE.DLL", kNew, "system", "common", "", kDate)},
         {"on box \"Existing Application\" : answer YES"},
         {},
         {existing, kCompleted},
         "",
         kNew,
         windows,
         {},
         {}},
        {"a later item",
         {File("OTHER.DLL", "other", "windows", "32"), File("SAMPLE.DLL", kNew, "system", "common", "", kDate)},
         {},
         {},
         {kCompleted},
         kNew,
         "old",
         windows,
         {},
         {}},
        {"in use, Retry then Abort",
         dllFirst,
         {"on box \"Setup Problem\" \"in use\" #1 : answer RETRY",
          "on box \"Setup Problem\" \"in use\" #2 : answer ABORT"},
         {"file C:\\WINDOWS\\SYSTEM\\SAMPLE.DLL = in use"},
         {inUse, inUse, kUserCanceled, kNotInstalled},
         "old",
         "",
         "c/WINDOWS/SYSTEM/SAMPLE.DLL",
         {},
         {}, EXIT_FILE_NOT_INSTALLED},
        // Old copies are deleted from now on; the Windows directory file that
        // follows finds its installed copy where it belongs, which the new file
        // replaces. The rename fails: the installed copy stays.
        {"No, Yes, then a later file's rename fails",
         {File("SAMPLE.DLL", kNew, "system", "common", "", kDate), File("OTHER.DLL", "new other", "windows"),
          File("SAMPLE.EXE", "program", "app", "32")},
         {"on box \"Existing Application\" : answer NO", "on box \"Delete Query\" : answer YES"},
         {"rename C:\\WINDOWS\\ZLINSTAL.000 = fail"},
         {existing, deleteQuery, Failed("Cannot rename TEMP file", "OTHER.DLL"), kNotInstalled},
         kNew,
         "",
         windows,
         {{"c/WINDOWS/OTHER.DLL", "installed other", -100, false}},
         {{"c/WINDOWS/OTHER.DLL", "installed other"}}, EXIT_FILE_NOT_INSTALLED},
    };
}

class CopiesElsewhere : public testing::TestWithParam<LocationCase> {};

TEST_P(CopiesElsewhere, AskedAboutACopyElsewhereOnTheFirstItemOnly) {
    const LocationCase &c = GetParam();
    support::Sandbox sandbox;
    sandbox.Write("c/APP/KEEP", "");
    PutExisting(sandbox, {c.installed, "old", -100, false});
    for (const Existing &file : c.alsoExisting) PutExisting(sandbox, file);
    support::Product product;
    product.files = c.files;
    support::RunResult run = sandbox.Install(product, support::UsualDesktopWith(c.rules, c.faults));
    EXPECT_EQ(run.transcript.ExitCode(), c.exitCode) << run.errors;
    EXPECT_EQ(run.transcript.BoxLines(), c.boxes);
    auto content = [&](const std::string &relative) {
        return sandbox.Exists(relative) ? sandbox.Read(relative) : std::string();
    };
    EXPECT_EQ(content("c/WINDOWS/SYSTEM/SAMPLE.DLL"), c.inSystem);
    EXPECT_EQ(content("c/WINDOWS/SAMPLE.DLL"), c.inWindows);
    for (const auto &expected : c.alsoContents) EXPECT_EQ(content(expected.first), expected.second) << expected.first;
    for (const char *dir : {"c/WINDOWS", "c/WINDOWS/SYSTEM", "c/APP"})
        EXPECT_TRUE(TempFiles(sandbox, dir).empty()) << dir;
}

INSTANTIATE_TEST_SUITE_P(CopyLocation, CopiesElsewhere, testing::ValuesIn(CopiesElsewhereTable()),
                         support::NameFromWhat());

// A System file whose installed copy lies in the Windows directory, and the user
// keeps it there: the copy dialog's target line first names where the entry would
// go, then where the file is really installed.
TEST(CopyLocation, TheCopyDialogShowsWhereAFileFoundElsewhereGoes) {
    support::Sandbox sandbox;
    PutExisting(sandbox, {"c/WINDOWS/SAMPLE.DLL", "old", -100, false});
    support::Product product;
    product.files = {File("SAMPLE.DLL", kNew, "system", "common", "", kDate), File("SAMPLE.EXE", "program", "app", "32")};
    support::DesktopFile desktop = support::UsualDesktop();
    desktop.User("on box \"Existing Application\" : answer YES");
    support::RunResult run = sandbox.Install(product, desktop);
    ASSERT_EQ(run.transcript.ExitCode(), 0) << run.errors;
    ASSERT_EQ(sandbox.Read("c/WINDOWS/SAMPLE.DLL"), kNew);
    const support::Event *copy = run.transcript.Dialog("SETUPCOPY2");
    ASSERT_NE(copy, nullptr);
    std::vector<std::string> targets = run.transcript.ControlTexts(copy->Number("hwnd"), IDC_COPY_TARGET);
    ASSERT_GE(targets.size(), 2u) << run.transcript.Dump();
    EXPECT_EQ(targets[0], "C:\\WINDOWS\\SYSTEM\\SAMPLE.DLL");
    EXPECT_EQ(targets[1], "C:\\WINDOWS\\SAMPLE.DLL");
}

// The first item's query found its installed copy in the Windows directory and the
// user agreed to delete old copies. An application-directory item after it has no
// installed copy of its own: a file of the same name in the Windows directory is
// neither compared with nor deleted.
TEST(CopyLocation, AnApplicationFileIgnoresWhatAnEarlierQueryFound) {
    support::Sandbox sandbox;
    sandbox.Write("c/APP/KEEP", "");
    PutExisting(sandbox, {"c/WINDOWS/SAMPLE.DLL", "old", -100, false});
    PutExisting(sandbox, {"c/WINDOWS/README.TXT", "the Windows readme", 100, false});
    support::Product product;
    product.files = {File("SAMPLE.DLL", kNew, "system", "common", "", kDate),
                     File("README.TXT", "the product's readme", "app", "32", "", kDate)};
    support::DesktopFile desktop = support::UsualDesktop();
    desktop.User("on box \"Existing Application\" : answer NO").User("on box \"Delete Query\" : answer YES");
    support::RunResult run = sandbox.Install(product, desktop);
    EXPECT_EQ(run.transcript.ExitCode(), 0) << run.errors;
    EXPECT_EQ(run.transcript.LastBoxLine(), kCompleted);
    EXPECT_FALSE(sandbox.Exists("c/WINDOWS/SAMPLE.DLL"));
    EXPECT_EQ(sandbox.Read("c/WINDOWS/SYSTEM/SAMPLE.DLL"), kNew);
    EXPECT_EQ(sandbox.Read("c/WINDOWS/README.TXT"), "the Windows readme");
    EXPECT_EQ(sandbox.Read("c/APP/README.TXT"), "the product's readme");
}

}  // namespace
