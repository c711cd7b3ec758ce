// Which items the copy pass installs: the chosen package's, in table order, and
// the package check before the location dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_copy_support.h"
#include "archive/exit_codes.h"

namespace {

using copytest::kCompleted;
using copytest::kNotInstalled;
using support::ProductFile;

const char kNoPackage[] = "No application|No 32-bit application in setup file!\nInstallation canceled.";

struct SelectionCase {
    const char *what;
    std::vector<ProductFile> files;
    std::vector<std::string> installed;  // in C:\APP, the log included
    std::vector<std::string> logged;     // the FILE lines
    std::vector<std::string> boxes;      // after "Create Query"
    bool groupDialog;
};

// GoogleTest prints a failing row through this operator, so the message shows the row's
// description instead of its raw bytes.
std::ostream &operator<<(std::ostream &out, const SelectionCase &c) { return out << c.what; }

// Common files alone do not make a package: that row ends at the same box as a product with no
// entries. Both lists of names are compared in order, so a new row must keep the order of the
// directory listing and of the log.
std::vector<SelectionCase> PackagesTable() {
    using support::File;
    return {
        {"common, 16-bit and 32-bit files",
         {File("COMMON.DAT", "c", "app"), File("SIXTEEN.EXE", "16", "app", "16"),
          File("THIRTY2.EXE", "32", "app", "32")},
         {"COMMON.DAT", "THIRTY2.EXE", "ZLINSTAL.LOG"},
         {"FILE 2 COMMON.DAT \"\"", "FILE 2 THIRTY2.EXE \"\""},
         {kCompleted},
         true},
        {"the last item belongs to the other package",
         {File("THIRTY2.EXE", "32", "app", "32"), File("SIXTEEN.EXE", "16", "app", "16")},
         {"THIRTY2.EXE", "ZLINSTAL.LOG"},
         {"FILE 2 THIRTY2.EXE \"\""},
         {kCompleted},
         true},
        {"common files only", {File("COMMON.DAT", "c", "app")}, {}, {}, {kNoPackage, kNotInstalled}, false},
        {"16-bit files only", {File("SIXTEEN.EXE", "16", "app", "16")}, {}, {}, {kNoPackage, kNotInstalled}, false},
        {"no entries at all", {}, {}, {}, {kNoPackage, kNotInstalled}, false},
    };
}

class Packages : public testing::TestWithParam<SelectionCase> {};

TEST_P(Packages, InstallsTheChosenPackageOnly) {
    const SelectionCase &c = GetParam();
    support::Sandbox sandbox;
    support::Product product;
    product.files = c.files;
    support::RunResult run = sandbox.Install(product, support::UsualDesktop());
    EXPECT_EQ(run.transcript.ExitCode(), c.groupDialog ? EXIT_DONE : EXIT_NOT_SUPPORTED) << run.errors;
    std::vector<std::string> boxes = run.transcript.BoxLines();
    if (!boxes.empty() && boxes[0].compare(0, 13, "Create Query|") == 0) boxes.erase(boxes.begin());
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(sandbox.List("c/APP"), c.installed);
    EXPECT_EQ(run.transcript.Dialog("MYSELDIR") != nullptr, c.groupDialog);
    EXPECT_EQ(run.transcript.Dialog("MYGRPSEL") != nullptr, c.groupDialog);
    std::vector<std::string> logged;
    std::string log = sandbox.Read("c/APP/ZLINSTAL.LOG");
    for (size_t at = log.find("\nFILE "); at != std::string::npos; at = log.find("\nFILE ", at + 1))
        logged.push_back(log.substr(at + 1, log.find("\r\n", at) - at - 1));
    EXPECT_EQ(logged, c.logged);
}

INSTANTIATE_TEST_SUITE_P(CopySelection, Packages, testing::ValuesIn(PackagesTable()), support::NameFromWhat());

}  // namespace
