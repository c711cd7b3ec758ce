// The shared-file counts and the uninstall log when they cannot be kept as usual:
// counters that are no numbers, files counted before, INI files that cannot be
// written, a product without an INI file, and a log that cannot be opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_copy_support.h"
#include "archive/exit_codes.h"

namespace {

using copytest::kCompleted;
using copytest::kNotInstalled;
using support::File;

const char kUntracked[] =
    "Setup Problem|Unable to track some system files\nUninstall will not be able to remove all files\nContinue anyway?";
const char kNoLog[] =
    "ZLINSTAL.LOG problem|Could not open ZLINSTAL.LOG\nThis file is used for un-install.\nContinue anyway?";

struct CountCase {
    const char *what;
    const char *counterBefore;  // ZLASK.INI's text before the run, nullptr for none
    const char *ownBefore;      // SAMPLE.INI's
    // An empty string gives a product that names no INI file, for which nothing is counted at all.
    const char *iniFile;
    std::vector<std::string> faults;
    std::vector<std::string> rules;
    bool logIsADirectory;
    std::vector<std::string> boxes;
    // An empty string means that no count is expected, whether the file or only the key is absent.
    const char *counted;  // SYS.DLL's count in ZLASK.INI afterwards
    const char *marked;   // and in SAMPLE.INI
    bool lastInstalled;   // WIN.DRV, the last item
};

std::ostream &operator<<(std::ostream &out, const CountCase &c) { return out << c.what; }

std::vector<CountCase> SharedCountsTable() {
    return {
        {"a counter that is no number",
         "[WinSysCnt]\r\nSYS_DLL=abc\r\n",
         nullptr,
         "SAMPLE.INI",
         {},
         {},
         false,
         {kCompleted},
         "1",
         "1",
         true},
        {"a counter with a sign and trailing letters",
         "[WinSysCnt]\r\nSYS_DLL=+41x\r\n",
         nullptr,
         "SAMPLE.INI",
         {},
         {},
         false,
         {kCompleted},
         "42",
         "42",
         true},
        {"counted by this product before",
         "[WinSysCnt]\r\nSYS_DLL=3\r\n",
         "[WinSysCnt]\r\nSYS_DLL=7\r\n",
         "SAMPLE.INI",
         {},
         {},
         false,
         {kCompleted},
         "3",
         "7",
         true},
        {"the counter file cannot be written, go on",
         nullptr,
         nullptr,
         "SAMPLE.INI",
         {"ini C:\\WINDOWS\\ZLASK.INI = fail"},
         {"on box \"Setup Problem\" \"Unable\" : answer YES"},
         false,
         {kUntracked, kUntracked, kCompleted},
         "",
         "",
         true},
        // Another program holds the file exclusively: the write is refused (error 32).
        {"the counter file is held by another program, go on",
         "[WinSysCnt]\r\nSYS_DLL=3\r\n",
         nullptr,
         "SAMPLE.INI",
         {"file C:\\WINDOWS\\ZLASK.INI = in use"},
         {"on box \"Setup Problem\" \"Unable\" : answer YES"},
         false,
         {kUntracked, kUntracked, kCompleted},
         "3",
         "",
         true},
        {"the product's INI file cannot be written, stop",
         nullptr,
         nullptr,
         "SAMPLE.INI",
         {"ini C:\\WINDOWS\\SAMPLE.INI = fail"},
         {"on box \"Setup Problem\" \"Unable\" : answer NO"},
         false,
         {kUntracked, "Setup Problem|User canceled setup.", kNotInstalled},
         "",
         "",
         false},
        // The count goes back to what it was when its mark cannot be written.
        {"the product's INI file cannot be written, go on",
         "[WinSysCnt]\r\nSYS_DLL=4\r\n",
         nullptr,
         "SAMPLE.INI",
         {"ini C:\\WINDOWS\\SAMPLE.INI = fail"},
         {"on box \"Setup Problem\" \"Unable\" : answer YES"},
         false,
         {kUntracked, kUntracked, kCompleted},
         "4",
         "",
         true},
        {"no product INI file", nullptr, nullptr, "", {}, {}, false, {kCompleted}, "", "", true},
        {"no log, go on",
         nullptr,
         nullptr,
         "SAMPLE.INI",
         {},
         {"on box \"ZLINSTAL.LOG problem\" : answer YES"},
         true,
         {kNoLog, kCompleted},
         "1",
         "1",
         true},
        {"no log, stop",
         nullptr,
         nullptr,
         "SAMPLE.INI",
         {},
         {"on box \"ZLINSTAL.LOG problem\" : answer NO"},
         true,
         {kNoLog, kNotInstalled},
         "",
         "",
         false},
    };
}

class SharedCounts : public testing::TestWithParam<CountCase> {};

TEST_P(SharedCounts, CountsWhatCanBeCountedAndAsksAboutTheRest) {
    const CountCase &c = GetParam();
    support::Sandbox sandbox;
    sandbox.Write("c/APP/KEEP", "");
    if (c.logIsADirectory) sandbox.Write("c/APP/ZLINSTAL.LOG/KEEP", "");
    if (c.counterBefore) sandbox.Write("c/WINDOWS/ZLASK.INI", c.counterBefore);
    if (c.ownBefore) sandbox.Write("c/WINDOWS/SAMPLE.INI", c.ownBefore);
    support::Product product;
    product.iniFile = c.iniFile;
    product.files = {File("APP.EXE", "program", "app", "32"), File("SYS.DLL", "library", "system"),
                     File("WIN.DRV", "driver", "windows")};
    support::RunResult run = sandbox.Install(product, support::UsualDesktopWith(c.rules, c.faults));
    // Stopped only at the user's word.
    EXPECT_EQ(run.transcript.ExitCode(), c.lastInstalled ? EXIT_DONE : EXIT_CANCELLED) << run.errors;
    EXPECT_EQ(run.transcript.BoxLines(), c.boxes);
    std::string counter = sandbox.Exists("c/WINDOWS/ZLASK.INI") ? sandbox.Read("c/WINDOWS/ZLASK.INI") : "";
    std::string own = sandbox.Exists("c/WINDOWS/SAMPLE.INI") ? sandbox.Read("c/WINDOWS/SAMPLE.INI") : "";
    EXPECT_EQ(support::IniValue(counter, "WinSysCnt", "SYS_DLL"), c.counted);
    EXPECT_EQ(support::IniValue(own, "WinSysCnt", "SYS_DLL"), c.marked);
    EXPECT_EQ(sandbox.Exists("c/WINDOWS/WIN.DRV"), c.lastInstalled);
    if (c.iniFile[0] == 0) {
        EXPECT_EQ(counter, "");
        EXPECT_EQ(sandbox.Read("c/APP/ZLINSTAL.LOG").find("INIFILE"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(CopyCounts, SharedCounts, testing::ValuesIn(SharedCountsTable()), support::NameFromWhat());

// The product INI file is where the marks are kept: Retry on its older-version
// question replaces it with the archive's copy, and the marks go over with them,
// so that a second install counts nothing twice.
class ProductIniReplacement : public testing::Test {
protected:
    // The product installed once: SYS.DLL and SAMPLE.INI counted and marked.
    void SetUp() override {
        product.files = {File("APP.EXE", "program", "app", "32"), File("SYS.DLL", "library", "system"),
                         File("SAMPLE.INI", "[Main]\r\nVersion=2\r\n", "windows")};
        support::RunResult first = sandbox.Install(product, support::UsualDesktop());
        ASSERT_EQ(first.transcript.LastBoxLine(), kCompleted) << first.errors;
    }
    // Installed again, with Retry on the product INI file's older-version question.
    support::RunResult InstallAgainWithRetry() {
        return sandbox.RunSetup(
            support::UsualDesktopWith({"on box \"Sample Product\" \"older version\" : answer RETRY"}, {}));
    }
    support::Sandbox sandbox;
    support::Product product;
};

TEST_F(ProductIniReplacement, TheMarksSurviveTheProductIniFilesReplacement) {
    support::RunResult second = InstallAgainWithRetry();
    EXPECT_EQ(second.transcript.BoxLines(),
              (std::vector<std::string>{"Sample Product|SAMPLE.INI:\nFile not installed\n\n  Trying to install older "
                                        "version (not recommended)\n  (IGNOREing will skip this file)",
                                        kCompleted}));
    std::string counter = sandbox.Read("c/WINDOWS/ZLASK.INI");
    std::string own = sandbox.Read("c/WINDOWS/SAMPLE.INI");
    EXPECT_EQ(support::IniValue(own, "Main", "Version"), "2");
    EXPECT_EQ(support::IniValue(own, "WinSysCnt", "SYS_DLL"), "1") << own;
    EXPECT_EQ(support::IniValue(own, "WinCnt", "SAMPLE_INI"), "1") << own;
    EXPECT_EQ(support::IniValue(counter, "WinSysCnt", "SYS_DLL"), "1") << counter;
    EXPECT_EQ(support::IniValue(counter, "WinCnt", "SAMPLE_INI"), "1") << counter;
}

// Marks left by many counted files, more than a first room for a section's keys
// holds, all go over with the replaced product INI file.
TEST_F(ProductIniReplacement, EveryMarkOfALongSectionSurvivesTheReplacement) {
    std::string marks;
    const int kEarlierMarks = 1000;
    for (int i = 0; i < kEarlierMarks; i++)
        marks += "*PLUGINS\\FILTER" + std::to_string(i) + "_DLL=1\r\n";
    ASSERT_GT(marks.size(), 4096u * 4);
    std::string own = sandbox.Read("c/WINDOWS/SAMPLE.INI");
    const std::string section = "[WinSysCnt]\r\n";
    size_t at = own.find(section);
    ASSERT_NE(at, std::string::npos) << own;
    sandbox.Write("c/WINDOWS/SAMPLE.INI", own.insert(at + section.size(), marks));
    support::RunResult second = InstallAgainWithRetry();
    EXPECT_EQ(second.transcript.LastBoxLine(), kCompleted) << second.errors;
    std::string replaced = sandbox.Read("c/WINDOWS/SAMPLE.INI");
    EXPECT_EQ(support::IniValue(replaced, "Main", "Version"), "2");
    EXPECT_EQ(support::IniValue(replaced, "WinSysCnt", "SYS_DLL"), "1") << replaced;
    for (int i : {0, kEarlierMarks / 2, kEarlierMarks - 1})
        EXPECT_EQ(support::IniValue(replaced, "WinSysCnt", "*PLUGINS\\FILTER" + std::to_string(i) + "_DLL"), "1") << i;
}

}  // namespace
