// The install's file calls on paths of 200 characters, over older installed
// copies: a file below an application directory of 150 characters, and a System
// directory file with a long name, which is located and compared with its copy.
// Each call is reached by the desktop's faults there, and each fault gives the
// outcome that it gives on a short path, the installed copy kept.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "test_copy_support.h"
#include "archive/exit_codes.h"

namespace {

using copytest::kCompleted;
using copytest::kNotInstalled;
using copytest::PutDated;
using copytest::TempFiles;
using support::File;

const char kFolder[] = "Plug-ins\\Filters";

std::string AppDir() {
    std::string dir = "C:";
    for (int i = 0; dir.size() < 150; i++) dir += "\\Long Application Directory " + std::to_string(i);
    return dir.substr(0, 150);
}

std::string DeepDir() { return AppDir() + "\\" + kFolder; }

// The deep file's name: its whole path is 200 characters.
std::string DeepName() {
    std::string name = "Colour Filter Settings";
    name.resize(200 - DeepDir().size() - 1 - 4, 'x');
    return name + ".dat";
}

std::string DeepPath() { return DeepDir() + "\\" + DeepName(); }

const char kSystemDir[] = "C:\\WINDOWS\\SYSTEM";

// A System directory file whose path is 200 characters.
std::string SystemName() {
    std::string name = "Colour Filter Library";
    name.resize(200 - (sizeof kSystemDir - 1) - 1 - 4, 'y');
    return name + ".dll";
}

std::string SystemPath() { return std::string(kSystemDir) + "\\" + SystemName(); }

std::string HostOf(const std::string &windowsPath) {
    std::string host = "c" + windowsPath.substr(2);
    for (char &c : host)
        if (c == '\\') c = '/';
    return host;
}

std::string Quoted(const std::string &path) { return '"' + path + '"'; }

struct LongPathFault {
    const char *what;
    std::string fault;        // the [faults] line
    std::string op, at;       // the fault point it strikes
    std::vector<std::string> boxes;
    int exitCode;
    const char *content;        // the deep file's content afterwards
    const char *systemContent;  // the System file's
    std::vector<std::string> tempsLeft;
};

std::ostream &operator<<(std::ostream &out, const LongPathFault &c) { return out << c.what; }

const char kNew[] = "new filter settings\n";
const char kOld[] = "old filter settings\n";
const char kNewLibrary[] = "new filter library\n";
const char kOldLibrary[] = "old filter library\n";

std::string Failed(const std::string &reason, const std::string &name = std::string(kFolder) + "\\" + DeepName()) {
    return "Installation Failed|Install failed for the following reasons:\n" + name + "\n  " + reason;
}

std::vector<LongPathFault> LongPathFaultTable() {
    const std::string temp = DeepDir() + "\\ZLINSTAL.000";
    const std::string aside = DeepDir() + "\\ZLINSTAL.001";
    const std::string target = DeepPath();
    return {
        {"the temporary file cannot be created", "create " + Quoted(temp) + " = fail", "create", temp,
         {Failed("Access violation"), kNotInstalled}, EXIT_FILE_NOT_INSTALLED, kOld, kOldLibrary, {}},
        {"the temporary name is in use", "file " + Quoted(temp) + " = in use", "file", temp,
         {Failed("Sharing violation"), kNotInstalled}, EXIT_FILE_NOT_INSTALLED, kOld, kOldLibrary, {}},
        {"the disk fills while it is written", "write " + Quoted(temp) + " after 0 = disk full", "write", temp,
         {"Install Suspended|" + std::string(kFolder) + "\\" + DeepName() + " cannot be extracted.\nCannot create temporary extracted file",
          kNotInstalled},
         EXIT_DISK_FULL, kOld, kOldLibrary, {}},
        // An application directory file is not compared: the test of its write
        // protection fails, and the open that follows finds it free.
        {"the installed copy's state cannot be read", "stat " + Quoted(target) + " = fail", "stat", target,
         {kCompleted}, EXIT_DONE, kNew, kNewLibrary, {}},
        {"the installed System copy cannot be examined", "stat " + Quoted(SystemPath()) + " = fail", "stat",
         SystemPath(), {Failed("Cannot examine existing file", SystemName()), kNotInstalled},
         EXIT_FILE_NOT_INSTALLED, kNew, kOldLibrary, {}},
        // The looks at its in-use state: the location query, the existence test
        // before the comparison (a copy in use there is compared all the same),
        // and the open before the replacement.
        {"the System copy is in use at the existence test", "file " + Quoted(SystemPath()) + " #2 = in use", "file",
         SystemPath(), {kCompleted}, EXIT_DONE, kNew, kNewLibrary, {}},
        {"the installed System copy is in use", "file " + Quoted(SystemPath()) + " #3 = in use", "file", SystemPath(),
         {Failed("Existing file in use", SystemName()), kNotInstalled}, EXIT_FILE_NOT_INSTALLED, kNew, kOldLibrary,
         {}},
        {"the installed copy is in use", "file " + Quoted(target) + " = in use", "file", target,
         {Failed("Existing file in use"), kNotInstalled}, EXIT_FILE_NOT_INSTALLED, kOld, kOldLibrary, {}},
        {"the installed copy cannot be moved aside", "rename " + Quoted(target) + " = fail", "rename", target,
         {Failed("Cannot delete existing file"), kNotInstalled}, EXIT_FILE_NOT_INSTALLED, kOld, kOldLibrary, {}},
        {"the temporary file cannot take its place", "rename " + Quoted(temp) + " = fail", "rename", temp,
         {Failed("Cannot rename TEMP file"), kNotInstalled}, EXIT_FILE_NOT_INSTALLED, kOld, kOldLibrary, {}},
        // The new file keeps its place; the copy kept aside goes at the restart.
        {"the copy kept aside cannot be deleted now", "delete " + Quoted(aside) + " = fail", "delete", aside,
         {kCompleted}, EXIT_DONE, kNew, kNewLibrary, {"ZLINSTAL.001"}},
    };
}

support::RunResult InstallOverOlderCopy(support::Sandbox &sandbox, const std::vector<std::string> &faults,
                                        bool points) {
    PutDated(sandbox, HostOf(DeepPath()), kOld, -100);
    PutDated(sandbox, HostOf(SystemPath()), kOldLibrary, -100);
    support::DesktopFile desktop = support::UsualDesktop(AppDir());
    for (const std::string &fault : faults) desktop.Fault(fault);
    if (points) desktop.Desktop("fault points", "record");
    support::Product product;
    product.files = {File("SAMPLE.EXE", "program", "app", "32"),
                     File(DeepName(), kNew, std::string("app\\") + kFolder),
                     File(SystemName(), kNewLibrary, "system")};
    return sandbox.Install(product, desktop);
}

class LongPathFaults : public testing::TestWithParam<LongPathFault> {};

TEST_P(LongPathFaults, GiveTheOutcomeOfAShortPath) {
    const LongPathFault &c = GetParam();
    ASSERT_EQ(DeepPath().size(), 200u);
    ASSERT_EQ(SystemPath().size(), 200u);
    {
        // The call is reached on the long path: the run without faults meets its point.
        support::Sandbox sandbox;
        support::RunResult run = InstallOverOlderCopy(sandbox, {}, true);
        ASSERT_EQ(run.transcript.ExitCode(), EXIT_DONE) << run.errors;
        std::set<std::string> points;
        for (const support::Event *e : run.transcript.All("fault point", "setup"))
            points.insert(e->Text("op") + " " + e->Text("at"));
        EXPECT_EQ(points.count(c.op + " " + c.at), 1u) << c.op << " " << c.at;
        EXPECT_EQ(sandbox.Read(HostOf(DeepPath())), kNew);
        EXPECT_EQ(sandbox.Read(HostOf(SystemPath())), kNewLibrary);
    }
    support::Sandbox sandbox;
    support::RunResult run = InstallOverOlderCopy(sandbox, {c.fault}, false);
    EXPECT_EQ(run.transcript.ExitCode(), c.exitCode) << run.errors;
    EXPECT_EQ(run.transcript.BoxLines(), c.boxes);
    EXPECT_EQ(sandbox.Read(HostOf(DeepPath())), c.content);
    EXPECT_EQ(sandbox.Read(HostOf(SystemPath())), c.systemContent);
    EXPECT_TRUE(TempFiles(sandbox, HostOf(kSystemDir)).empty());
    EXPECT_EQ(TempFiles(sandbox, HostOf(DeepDir())), c.tempsLeft);
    for (const std::string &left : c.tempsLeft) EXPECT_EQ(sandbox.Read(HostOf(DeepDir() + "\\" + left)), kOld);
}

INSTANTIATE_TEST_SUITE_P(CopyLongPaths, LongPathFaults, testing::ValuesIn(LongPathFaultTable()));

}  // namespace
