// What a replacement leaves under a fault at one of its steps: the installed copy
// is its old or its new version, and the temporary files of the run go, now or
// when the machine restarts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "test_copy_support.h"
#include "tests/support/host_files.h"

namespace {

using copytest::kCompleted;
using copytest::kDate;
using copytest::kNotInstalled;
using copytest::PutDated;
using copytest::TempFiles;
using support::File;

std::vector<std::string> RestartDeletes(const support::RunResult &run) {
    std::vector<std::string> paths;
    for (const support::Event *e : run.transcript.All("delete at restart"))
        if (e->Number("error") == 0) paths.push_back(e->Text("path"));
    return paths;
}

bool Contains(const std::vector<std::string> &list, const std::string &item) {
    for (const std::string &one : list)
        if (one == item) return true;
    return false;
}

std::string Listed(const std::vector<std::string> &list) {
    std::string text;
    for (const std::string &one : list) text += one + "\n";
    return text;
}

// A virus scanner holding the copy that was just moved aside: the new file keeps
// its place, and the kept copy is deleted when the machine restarts.
TEST(CopyReplacement, AKeptCopyThatWillNotGoIsDeletedAtTheRestart) {
    const struct {
        const char *dir;     // host directory of the file
        const char *winDir;  // its Windows directory
        const char *destination;
    } cases[] = {{"c/APP", "C:\\APP", "app"}, {"c/WINDOWS/SYSTEM", "C:\\WINDOWS\\SYSTEM", "system"}};
    for (const auto &c : cases) {
        support::Sandbox sandbox;
        PutDated(sandbox, std::string(c.dir) + "/SAMPLE.EXE", "old program", -100);
        support::Product product;
        product.files = {File("FIRST.EXE", "first", "app", "32"),
                         File("SAMPLE.EXE", "new program", c.destination, "common", "", kDate)};
        support::DesktopFile desktop = support::UsualDesktop();
        std::string kept = std::string(c.winDir) + "\\ZLINSTAL.001";
        desktop.Fault("file " + kept + " = in use");
        support::RunResult run = sandbox.Install(product, desktop);
        EXPECT_EQ(run.transcript.LastBoxLine(), kCompleted) << c.dir << run.errors;
        EXPECT_EQ(sandbox.Read(std::string(c.dir) + "/SAMPLE.EXE"), "new program") << c.dir;
        EXPECT_TRUE(Contains(RestartDeletes(run), kept)) << c.dir;
        EXPECT_EQ(TempFiles(sandbox, c.dir), (std::vector<std::string>{"ZLINSTAL.001"})) << c.dir;
    }
}

// Two faults: the new file cannot take the target's place, and the installed copy
// cannot be put back. The copy kept aside is then the only one: it stays, and the
// sweep of the application directory leaves it.
TEST(CopyReplacement, AnInstalledCopyThatCannotBePutBackIsKept) {
    support::Sandbox sandbox;
    PutDated(sandbox, "c/APP/SAMPLE.EXE", "old program", -100);
    support::Product product;
    product.files = {File("SAMPLE.EXE", "new program", "app", "32", "", kDate)};
    support::DesktopFile desktop = support::UsualDesktop();
    // The second and third renames of the target: the new file's and the old one's.
    desktop.Fault("rename C:\\APP\\SAMPLE.EXE #2 = fail");
    desktop.Fault("rename C:\\APP\\SAMPLE.EXE #3 = fail");
    support::RunResult run = sandbox.Install(product, desktop);
    EXPECT_EQ(run.transcript.FirstBox("Setup Completed"), nullptr);
    EXPECT_EQ(sandbox.Read("c/APP/ZLINSTAL.001"), "old program");
    EXPECT_FALSE(sandbox.Exists("c/APP/ZLINSTAL.000"));
    EXPECT_FALSE(Contains(RestartDeletes(run), "C:\\APP\\ZLINSTAL.001"));
}

// The temporary file of an identical copy, and the probe's and the sound's files
// in TEMP, go when the machine restarts when they cannot go now.
TEST(CopyReplacement, TemporaryFilesThatCannotGoNowGoAtTheRestart) {
    support::Sandbox sandbox;
    PutDated(sandbox, "c/WINDOWS/SYSTEM/SAMPLE.DLL", "library", 0);
    support::Product product;
    product.sound = "RIFF0000WAVEfmt ";
    product.files = {File("FIRST.EXE", "first", "app", "32"), File("SAMPLE.DLL", "library", "system", "common", "", kDate)};
    support::DesktopFile desktop = support::UsualDesktop();
    desktop.Fault("delete C:\\WINDOWS\\SYSTEM\\ZLINSTAL.000 = fail");
    desktop.Fault("delete C:\\TEMP\\* = fail");
    support::RunResult run = sandbox.Install(product, desktop);
    EXPECT_EQ(run.transcript.LastBoxLine(), kCompleted) << run.errors;
    std::vector<std::string> restart = RestartDeletes(run);
    EXPECT_TRUE(Contains(restart, "C:\\WINDOWS\\SYSTEM\\ZLINSTAL.000"));
    std::vector<std::string> inTemp;
    for (const std::string &path : restart)
        if (path.compare(0, 8, "C:\\TEMP\\") == 0) inTemp.push_back(path.substr(path.size() - 4));
    EXPECT_TRUE(Contains(inTemp, ".EXE")) << Listed(restart);
    EXPECT_TRUE(Contains(inTemp, ".WAV")) << Listed(restart);
}

}  // namespace
