// The checks before the copy: free space on the drives, and an earlier
// installation named by the product INI file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_copy_support.h"
#include "archive/exit_codes.h"

namespace {

using copytest::kCompleted;
using copytest::kNotInstalled;
using support::File;

// The figures are strings because the box shows them grouped, as in 1,206. Each is right-aligned
// in 12 columns, so "10" gets ten spaces before it, and a difference in padding alone fails a
// comparison.
std::string LowSpace(const char *label, const char *required, const char *available) {
    char text[200];
    snprintf(text, sizeof text, "Low Disk Space|Low %s disk space\n\n  Required:  %12sk\n  Available: %12sk", label,
             required, available);
    return text;
}

std::string CreateQuery(const std::string &path) {
    return "Create Query|" + path + " does not exist.\nCreate directory?";
}

// One product and one simulated machine, with every box the run must show, in order. Unlike the
// package scenarios, the directory question is part of the expected list here.
struct SpaceCase {
    const char *what;
    std::vector<support::ProductFile> files;
    std::vector<std::string> desktop;  // extra [desktop] lines
    std::vector<std::string> faults;
    // The application directory to install into. The test looks only in APP on the C or D drive,
    // so a row has to name one of those two.
    const char *typed;
    std::vector<std::string> boxes;
    bool installed;
};

std::ostream &operator<<(std::ostream &out, const SpaceCase &c) { return out << c.what; }

std::vector<SpaceCase> FreeSpaceTable() {
    // 10240 bytes are exactly 10 KB. With 10 KB free the run is still refused and with 11 KB it
    // goes on, so the free space has to exceed the requirement.
    const std::string tenKB(10240, 'a');
    // Requirements round up to whole kilobytes: 1234567 bytes are 1205.6 KB, shown as 1,206. Free
    // space rounds down. A shortage for the application files leads to the cancel question, while
    // one on the System directory's drive (20 KB needed, 15 free) is only reported and the
    // installation completes. When the free space cannot be read, the box appears twice and setup
    // carries on.
    return {
        {"exactly as much as required",
         {File("APP.DAT", tenKB, "app", "32")},
         {"free C = 10 KB"},
         {},
         "C:\\APP",
         {LowSpace("application", "10", "10"), "Cancel Setup Query|Sample Product not installed.\nCancel setup?",
          kNotInstalled},
         false},
        // 21 clusters of 512 bytes are 10.5 KB, counted as 10.
        {"half a kilobyte more in clusters of 512 bytes",
         {File("APP.DAT", tenKB, "app", "32")},
         {"free C = 10752 bytes", "cluster C = 512"},
         {},
         "C:\\APP",
         {LowSpace("application", "10", "10"), "Cancel Setup Query|Sample Product not installed.\nCancel setup?",
          kNotInstalled},
         false},
        {"eleven kilobytes in clusters of 512 bytes",
         {File("APP.DAT", tenKB, "app", "32")},
         {"free C = 11264 bytes", "cluster C = 512"},
         {},
         "C:\\APP",
         {CreateQuery("C:\\APP"), kCompleted},
         true},
        {"one kilobyte more",
         {File("APP.DAT", tenKB, "app", "32")},
         {"free C = 11 KB"},
         {},
         "C:\\APP",
         {CreateQuery("C:\\APP"), kCompleted},
         true},
        {"thousands grouped",
         {File("APP.DAT", std::string(1234567, 'b'), "app", "32")},
         {"free C = 987 KB"},
         {},
         "C:\\APP",
         {LowSpace("application", "1,206", "987"), "Cancel Setup Query|Sample Product not installed.\nCancel setup?",
          kNotInstalled},
         false},
        {"System files count on the System directory's drive only",
         {File("APP.DAT", tenKB, "app", "32"), File("SYS.DLL", std::string(20480, 's'), "system")},
         {"free C = 15 KB", "free D = 11 KB"},
         {},
         "D:\\APP",
         {LowSpace("Windows", "20", "15"), CreateQuery("D:\\APP"), kCompleted},
         true},
        {"the platform cannot tell",
         {File("APP.DAT", tenKB, "app", "32")},
         {},
         {"space C = fail"},
         "C:\\APP",
         {"Unknown disk space|Could not obtain disk space", "Unknown disk space|Could not obtain disk space",
          CreateQuery("C:\\APP"), kCompleted},
         true},
    };
}

class FreeSpace : public testing::TestWithParam<SpaceCase> {};

TEST_P(FreeSpace, RefusesADriveWithoutRoomForThePackage) {
    const SpaceCase &c = GetParam();
    support::Sandbox sandbox;
    support::Product product;
    product.files = c.files;
    support::DesktopFile desktop = support::UsualDesktop(c.typed, "click 2");
    desktop.User("on box \"Low Disk Space\" : answer OK")
        .User("on box \"Cancel Setup Query\" : answer YES")
        .User("on box \"Unknown disk space\" : answer OK");
    for (const std::string &line : c.desktop) {
        size_t eq = line.find(" = ");
        desktop.Desktop(line.substr(0, eq), line.substr(eq + 3));
    }
    for (const std::string &fault : c.faults) desktop.Fault(fault);
    support::RunResult run = sandbox.Install(product, desktop);
    EXPECT_EQ(run.transcript.ExitCode(), c.installed ? EXIT_DONE : EXIT_CANCELLED) << run.errors;
    EXPECT_EQ(run.transcript.BoxLines(), c.boxes);
    std::string appDir = std::string(c.typed[0] == 'C' ? "c" : "d") + "/APP/APP.DAT";
    EXPECT_EQ(sandbox.Exists(appDir), c.installed);
}

INSTANTIATE_TEST_SUITE_P(CopySpace, FreeSpace, testing::ValuesIn(FreeSpaceTable()), support::NameFromWhat());

// One HelpLoc value from the product's INI file and what setup makes of it: whether it offers the
// directory, and where the program ends up.
struct ExistingCase {
    const char *what;
    const char *helpLoc;
    const char *answer;  // to "Existing Program Found", or nullptr when not asked
    // A sandbox path, with the drive as a lower-case directory: c/OLDAPP stands for C:\OLDAPP.
    const char *installedIn;
    std::vector<std::string> desktop;
    std::vector<std::string> boxes;
};

std::ostream &operator<<(std::ostream &out, const ExistingCase &c) { return out << c.what; }

std::vector<ExistingCase> HelpLocationsTable() {
    const std::string found = "Existing Program Found|Existing Sample Product found at\n\n";
    return {
        {"accepted",
         "C:\\OLDAPP\\SAMPLE.HLP",
         "YES",
         "c/OLDAPP",
         {},
         {found + "C:\\OLDAPP\n\nUse this directory?", CreateQuery("C:\\OLDAPP"), kCompleted}},
        {"declined",
         "C:\\OLDAPP\\SAMPLE.HLP",
         "NO",
         "c/APP",
         {},
         {found + "C:\\OLDAPP\n\nUse this directory?", CreateQuery("C:\\APP"), kCompleted}},
        {"two characters are no installation", "C:", nullptr, "c/APP", {}, {CreateQuery("C:\\APP"), kCompleted}},
        // The root of a drive is a directory.
        {"an installation in a drive's root",
         "C:\\HELP.HLP",
         "YES",
         "c",
         {},
         {found + "C:\\\n\nUse this directory?", kCompleted}},
        {"a directory that would break a shell command is no installation",
         "C:\\OLD\"][X\\SAMPLE.HLP",
         nullptr,
         "c/APP",
         {},
         {CreateQuery("C:\\APP"), kCompleted}},
        {"accepted on a drive short of space",
         "D:\\OLD\\X.HLP",
         "YES",
         "d/OLD",
         {"free D = 1 KB"},
         {found + "D:\\OLD\n\nUse this directory?", LowSpace("application", "3", "1"), CreateQuery("D:\\OLD"),
          kCompleted}},
    };
}

class HelpLocations : public testing::TestWithParam<ExistingCase> {};

TEST_P(HelpLocations, OffersTheDirectoryOfTheHelpFile) {
    const ExistingCase &c = GetParam();
    support::Sandbox sandbox;
    support::Product product;
    product.files = {File("SAMPLE.EXE", std::string(2500, 'x'), "app", "32")};
    // The INI file has to be in place before the run, because setup takes the earlier location
    // from it. The value is written as it stands, quotes and brackets included.
    sandbox.Write("c/WINDOWS/SAMPLE.INI", std::string("[Main]\r\nHelpLoc=") + c.helpLoc + "\r\n");
    support::DesktopFile desktop = support::UsualDesktop();
    // Rows without an answer script none. If the question came up all the same, the box comparison
    // below would fail.
    if (c.answer) desktop.User(std::string("on box \"Existing Program Found\" : answer ") + c.answer);
    desktop.User("on box \"Low Disk Space\" : answer OK");
    for (const std::string &line : c.desktop) {
        size_t eq = line.find(" = ");
        desktop.Desktop(line.substr(0, eq), line.substr(eq + 3));
    }
    support::RunResult run = sandbox.Install(product, desktop);
    EXPECT_EQ(run.transcript.ExitCode(), 0) << run.errors;
    EXPECT_EQ(run.transcript.BoxLines(), c.boxes);
    // Comparing the whole content, not just the presence of the file, also shows that the copy on
    // the drive short of space is complete.
    EXPECT_EQ(sandbox.Read(std::string(c.installedIn) + "/SAMPLE.EXE"), std::string(2500, 'x'));
    const support::Event *location = run.transcript.Dialog("MYSELDIR");
    bool accepted = c.answer && std::string(c.answer) == "YES";
    // The location dialog must be absent exactly when the offer was accepted; a declined offer and
    // an unusable HelpLoc both lead to it.
    ASSERT_EQ(location == nullptr, accepted);
    if (location) {
        // The dialog shows the archive's directory, not the one declined.
        std::vector<std::string> texts = run.transcript.ControlTexts(location->Number("hwnd"), 1006);
        ASSERT_FALSE(texts.empty());
        // The first text is the one to check, because the directory changes afterwards: these rows
        // end up installing in C:\APP.
        EXPECT_EQ(texts.front(), "C:\\SAMPLE");
    }
}

INSTANTIATE_TEST_SUITE_P(CopyExistingInstall, HelpLocations, testing::ValuesIn(HelpLocationsTable()),
                         support::NameFromWhat());

}  // namespace
