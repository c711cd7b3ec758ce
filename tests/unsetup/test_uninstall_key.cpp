// The product's Uninstall key: written by setup beside the INI files and the
// uninstall log, updated by a second install, taken by a quiet uninstall run
// from the command that the key itself gives, kept while something is left, and
// written to the user's key where the machine's may not be.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <set>

#include "archive/exit_codes.h"
#include "tests/support/cases.h"
#include "tests/support/sandbox.h"
#include "tests/unsetup/uninstall_support.h"

namespace {

using namespace unsetuptest;

// The registry before the install: the list of installed programs has another
// product in it already. Written as the desktop writes a registry, so that the
// registry after the uninstall can be compared with it as text.
const char kStartingRegistry[] =
    "REGEDIT4\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\Software]\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft]\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows]\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall]\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other]\r\n"
    "\"DisplayName\"=\"Another Product\"\r\n\r\n";

const char kKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SampleProduct";

// The key's section of a registry text, up to the blank line after it; "" when
// absent. The estimated size, the installed files' kilobytes, is checked apart
// and shown as N.
std::string KeySection(const std::string &registry, const std::string &root) {
    std::string head = "[" + root + "\\" + kKeyPath + "]\r\n";
    size_t at = registry.find(head);
    if (at == std::string::npos) return "";
    std::string section = registry.substr(at, registry.find("\r\n\r\n", at) + 2 - at);
    std::smatch size;
    EXPECT_TRUE(std::regex_search(section, size, std::regex("\"EstimatedSize\"=dword:([0-9a-f]{8})"))) << section;
    EXPECT_GT(std::stoul(size[1], nullptr, 16), 0u) << section;
    return std::regex_replace(section, std::regex("EstimatedSize\"=dword:[0-9a-f]{8}"), "EstimatedSize\"=N");
}

std::string ExpectedSection(const std::string &root, const std::string &version, const std::string &dir) {
    std::string escaped = std::regex_replace(dir, std::regex(R"(\\)"), R"(\\)");
    return "[" + root + "\\" + kKeyPath + "]\r\n" +
           "\"DisplayName\"=\"Sample Product\"\r\n"
           "\"DisplayVersion\"=\"" + version + "\"\r\n"
           "\"Publisher\"=\"Sample Makers\"\r\n"
           "\"InstallLocation\"=\"" + escaped + "\"\r\n"
           "\"UninstallString\"=\"\\\"" + escaped + "\\\\UNSETUP.EXE\\\" \\\"" + escaped + "\\\\ZLINSTAL.LOG\\\"\"\r\n"
           "\"QuietUninstallString\"=\"\\\"" + escaped + "\\\\UNSETUP.EXE\\\" /S \\\"" + escaped +
           "\\\\ZLINSTAL.LOG\\\"\"\r\n"
           "\"EstimatedSize\"=N\r\n"
           "\"NoModify\"=dword:00000001\r\n"
           "\"NoRepair\"=dword:00000001\r\n";
}

support::Product KeyedProduct(const std::string &version = "2.1") {
    support::Product product = SharedProduct();
    product.uninstaller = true;
    product.setupLines = "Publisher = Sample Makers\nVersion = " + version + "\n";
    return product;
}

// An unattended install on the desktop's registry.
support::RunResult InstallUnattended(const support::Sandbox &sandbox, const support::Product &product,
                                     const std::string &arguments, const std::vector<std::string> &desktopLines = {}) {
    support::DesktopFile desktop;
    desktop.Desktop("program", "D:\\SETUP.EXE " + arguments);
    desktop.Desktop("registry", "start.reg");
    for (const std::string &line : desktopLines) desktop.Add("desktop", line);
    return sandbox.Install(product, desktop);
}

// The quiet uninstall as a deployment tool runs it: the command that the key's
// QuietUninstallString gives, the program being its first word.
support::RunResult RunQuietUninstall(const support::Sandbox &sandbox, const std::string &root,
                                     const std::vector<std::string> &desktopLines = {},
                                     const std::vector<std::string> &faults = {}) {
    std::smatch quiet;
    std::string section = KeySection(sandbox.Read("registry.reg"), root);
    EXPECT_TRUE(std::regex_search(section, quiet, std::regex(R"re("QuietUninstallString"="\\"(.*?)\\" (.*)"\r)re")))
        << section;
    std::string program = quiet[1];
    std::string arguments = std::regex_replace(std::string(quiet[2]), std::regex(R"(\\(.))"), "$1");
    support::DesktopFile desktop;
    desktop.Desktop("program", "\"" + std::regex_replace(program, std::regex(R"(\\\\)"), R"(\)") + "\"");
    desktop.Desktop("registry", "start.reg");
    for (const std::string &line : desktopLines) desktop.Add("desktop", line);
    for (const std::string &fault : faults) desktop.Fault(fault);
    return sandbox.RunProgram(support::UninstallerProgram(), arguments, desktop);
}

// The names in TEMP that the runs made.
std::vector<std::string> NewInTemp(const DesktopState &before, const DesktopState &after) {
    std::vector<std::string> out;
    for (const auto &f : after.files)
        if (f.first.rfind("TEMP/", 0) == 0 && !before.files.count(f.first)) out.push_back(f.first);
    return out;
}

// The paths that a run asked the platform to delete at the next restart, and that it agreed to.
std::set<std::string> QueuedForRestart(const support::RunResult &run) {
    std::set<std::string> out;
    for (const support::Event *e : run.transcript.All("delete at restart"))
        if (e->Number("error") == 0) out.insert(e->Text("path"));
    return out;
}

class UninstallKey : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.Write("start.reg", kStartingRegistry);
        WriteShellState(sandbox);
    }
    support::Sandbox sandbox;
};

TEST_F(UninstallKey, InstalledUpdatedAndTakenByTheQuietUninstall) {
    DesktopState before = StateOf(sandbox);
    support::RunResult install = InstallUnattended(sandbox, KeyedProduct("2.0"), "/S /D=C:\\Program Files\\Sample");
    ASSERT_EQ(EXIT_DONE, install.transcript.ExitCode()) << install.errors << install.transcript.Dump();
    std::string registry = sandbox.Read("registry.reg");
    EXPECT_EQ(KeySection(registry, "HKEY_LOCAL_MACHINE"),
              ExpectedSection("HKEY_LOCAL_MACHINE", "2.0", "C:\\Program Files\\Sample"));
    EXPECT_NE(registry.find("\"DisplayName\"=\"Another Product\""), std::string::npos);
    // The INI files and the uninstall log are as an install without the key leaves them.
    EXPECT_NE(sandbox.Read("c/Program Files/Sample/ZLINSTAL.LOG").find("APP Sample_Product"), std::string::npos);
    EXPECT_EQ(support::IniValue(sandbox.Read("c/WINDOWS/ZLASK.INI"), "WinSysCnt", "SHARED_DLL"), "1");

    // A second install of the same product updates the key.
    support::RunResult again = InstallUnattended(sandbox, KeyedProduct("2.1"), "/S /D=C:\\Program Files\\Sample");
    ASSERT_EQ(EXIT_DONE, again.transcript.ExitCode()) << again.errors << again.transcript.Dump();
    registry = sandbox.Read("registry.reg");
    EXPECT_EQ(KeySection(registry, "HKEY_LOCAL_MACHINE"),
              ExpectedSection("HKEY_LOCAL_MACHINE", "2.1", "C:\\Program Files\\Sample"));

    support::RunResult removal = RunQuietUninstall(sandbox, "HKEY_LOCAL_MACHINE");
    EXPECT_EQ(EXIT_DONE, removal.transcript.ExitCode()) << removal.errors << removal.transcript.Dump();
    EXPECT_TRUE(removal.transcript.All("box").empty()) << removal.transcript.Dump();
    EXPECT_EQ(nullptr, removal.transcript.First("dialog"));
    EXPECT_EQ(sandbox.Read("registry.reg"), kStartingRegistry);
    // What is left is the directory above the application directory, which setup
    // made, and the uninstaller's copies in TEMP, which go at the next restart.
    DesktopState after = StateOf(sandbox);
    EXPECT_EQ(after.files.erase("Program Files/"), 1u) << Differences(before, after);
    for (const std::string &copy : NewInTemp(before, after)) after.files.erase(copy);
    EXPECT_EQ(Differences(before, after), "");
}

TEST_F(UninstallKey, StaysWhileSomethingIsLeftForASecondRun) {
    support::RunResult install = InstallUnattended(sandbox, KeyedProduct(), "/S /D=C:\\APP");
    ASSERT_EQ(EXIT_DONE, install.transcript.ExitCode()) << install.errors << install.transcript.Dump();
    std::string installed = sandbox.Read("registry.reg");
    support::RunResult first = RunQuietUninstall(sandbox, "HKEY_LOCAL_MACHINE", {}, {"delete C:\\APP\\SAMPLE.EXE = fail"});
    EXPECT_EQ(EXIT_LEFT_OVER, first.transcript.ExitCode()) << first.errors << first.transcript.Dump();
    EXPECT_EQ(sandbox.Read("registry.reg"), installed);
    EXPECT_TRUE(sandbox.Exists("c/APP/ZLINSTAL.LOG"));
    support::RunResult second = RunQuietUninstall(sandbox, "HKEY_LOCAL_MACHINE");
    EXPECT_EQ(EXIT_DONE, second.transcript.ExitCode()) << second.errors << second.transcript.Dump();
    EXPECT_EQ(sandbox.Read("registry.reg"), kStartingRegistry);
    EXPECT_FALSE(sandbox.Exists("c/APP/SAMPLE.EXE"));
}

// A key that cannot be read may be this installation's: it stays, and the run
// says that something is left, where a key that is not there is no one's.
TEST_F(UninstallKey, AKeyThatCannotBeReadStaysAndTheRunSaysSo) {
    for (const char *fault : {"registry RegOpenKeyExA = fail", "registry RegQueryValueExA = fail"}) {
        support::RunResult install = InstallUnattended(sandbox, KeyedProduct(), "/S /D=C:\\APP");
        ASSERT_EQ(EXIT_DONE, install.transcript.ExitCode()) << install.errors << install.transcript.Dump();
        support::RunResult run = RunQuietUninstall(sandbox, "HKEY_LOCAL_MACHINE", {}, {fault});
        EXPECT_EQ(EXIT_LEFT_OVER, run.transcript.ExitCode()) << fault << run.errors << run.transcript.Dump();
        EXPECT_NE(KeySection(sandbox.Read("registry.reg"), "HKEY_LOCAL_MACHINE"), "") << fault;
        EXPECT_FALSE(sandbox.Exists("c/APP/SAMPLE.EXE")) << fault;
    }
}

// A quiet run asks nothing: a file changed since the install is kept, as No to
// the question keeps it, and a log it refuses ends it with its code, without a box.
TEST_F(UninstallKey, AQuietRunKeepsAChangedFileAndRefusesABadLogWithoutABox) {
    support::RunResult install = InstallUnattended(sandbox, KeyedProduct(), "/S /D=C:\\APP");
    ASSERT_EQ(EXIT_DONE, install.transcript.ExitCode()) << install.errors << install.transcript.Dump();
    sandbox.Write("c/APP/SAMPLE.HLP", "the user's own notes\n");
    support::RunResult removal = RunQuietUninstall(sandbox, "HKEY_LOCAL_MACHINE");
    EXPECT_TRUE(removal.transcript.All("box").empty()) << removal.transcript.Dump();
    // The user's file is no part of the product left behind: the product is gone, key and all.
    EXPECT_EQ(EXIT_DONE, removal.transcript.ExitCode()) << removal.transcript.Dump();
    EXPECT_EQ(sandbox.Read("registry.reg"), kStartingRegistry);
    EXPECT_EQ(sandbox.Read("c/APP/SAMPLE.HLP"), "the user's own notes\n");
    EXPECT_FALSE(sandbox.Exists("c/APP/SAMPLE.EXE"));

    sandbox.Write("c/APP/ZLINSTAL.LOG", "not a log\r\n");
    support::DesktopFile desktop;
    desktop.Desktop("program", "\"C:\\APP\\UNSETUP.EXE\"");
    support::RunResult refused = sandbox.RunProgram(support::UninstallerProgram(), "/S C:\\APP\\ZLINSTAL.LOG", desktop);
    EXPECT_EQ(EXIT_LOG_REFUSED, refused.transcript.ExitCode()) << refused.errors << refused.transcript.Dump();
    EXPECT_TRUE(refused.transcript.All("box").empty()) << refused.transcript.Dump();
}

// Windows NT without administrator rights: the machine's key may not be written,
// so the user's is, and the log says which.
TEST_F(UninstallKey, TheUsersKeyWhereTheMachinesMayNotBeWritten) {
    const std::vector<std::string> nt = {"version setup = 0x00000004", "version probe = 0x00000004",
                                         "administrator = no"};
    support::RunResult install = InstallUnattended(sandbox, KeyedProduct(), "/S /LOG=C:\\S.LOG /D=C:\\APP", nt);
    ASSERT_EQ(EXIT_DONE, install.transcript.ExitCode()) << install.errors << install.transcript.Dump();
    std::string registry = sandbox.Read("registry.reg");
    EXPECT_EQ(KeySection(registry, "HKEY_LOCAL_MACHINE"), "");
    EXPECT_EQ(KeySection(registry, "HKEY_CURRENT_USER"), ExpectedSection("HKEY_CURRENT_USER", "2.1", "C:\\APP"));
    std::string log = sandbox.Read("c/S.LOG");
    EXPECT_NE(log.find(std::string(" registry: HKEY_LOCAL_MACHINE\\") + kKeyPath + " cannot be written (error 5)\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(std::string(" registry: HKEY_CURRENT_USER\\") + kKeyPath + " written\r\n"), std::string::npos)
        << log;
    support::RunResult removal = RunQuietUninstall(sandbox, "HKEY_CURRENT_USER", nt);
    EXPECT_EQ(EXIT_DONE, removal.transcript.ExitCode()) << removal.errors << removal.transcript.Dump();
    EXPECT_EQ(KeySection(sandbox.Read("registry.reg"), "HKEY_CURRENT_USER"), "");
}

// No key where there is no uninstaller, on Windows 3.x, or when the registry
// fails: a key that could not be filled is not left half-written, and the files
// are installed all the same.
struct NoKeyCase {
    const char *what;
    bool uninstaller;
    std::vector<std::string> desktopLines;
    const char *fault;
    const char *logged;  // the log's registry line, "" for none
};

std::ostream &operator<<(std::ostream &out, const NoKeyCase &c) { return out << c.what; }

class NoUninstallKey : public testing::TestWithParam<NoKeyCase> {};

TEST_P(NoUninstallKey, InstallsWithoutAKey) {
    const NoKeyCase &c = GetParam();
    support::Sandbox sandbox;
    sandbox.Write("start.reg", kStartingRegistry);
    support::Product product = KeyedProduct();
    product.uninstaller = c.uninstaller;
    support::DesktopFile desktop;
    desktop.Desktop("program", "D:\\SETUP.EXE /S /LOG=C:\\S.LOG /D=C:\\APP");
    desktop.Desktop("registry", "start.reg");
    for (const std::string &line : c.desktopLines) desktop.Add("desktop", line);
    if (*c.fault) desktop.Fault(c.fault);
    support::RunResult run = sandbox.Install(product, desktop);
    EXPECT_EQ(EXIT_DONE, run.transcript.ExitCode()) << run.errors << run.transcript.Dump();
    EXPECT_EQ(sandbox.Read("c/APP/SAMPLE.EXE"), "MZ sample program\n");
    if (sandbox.Exists("registry.reg")) {
        EXPECT_EQ(sandbox.Read("registry.reg").find("SampleProduct"), std::string::npos) << sandbox.Read("registry.reg");
        EXPECT_NE(sandbox.Read("registry.reg").find("Another Product"), std::string::npos);
    }
    std::string log = sandbox.Read("c/S.LOG");
    if (*c.logged)
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    else
        EXPECT_EQ(log.find(" registry: "), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    UninstallKey, NoUninstallKey,
    testing::Values(NoKeyCase{"no uninstaller", false, {}, "", ""},
                    NoKeyCase{"Windows 3.1", true, {"version setup = 0x00000A03", "version probe = 0x00000A03"}, "", ""},
                    NoKeyCase{"a value that cannot be written",
                              true,
                              {},
                              "registry RegSetValueExA = fail",
                              "registry: HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                              "SampleProduct cannot be written (error 29)"}),
    support::NameFromWhat());

// The quiet uninstall from the key's command, run from the application
// directory: the run that the deployment tool waits for hands the uninstall to a
// copy in TEMP and gives its exit code; a second copy deletes the installed
// uninstaller and the directory once the first run has ended (or once the run
// in place has, where no first copy can be made). Under each fault the product
// is gone, key and all; what cannot go is the uninstaller that runs, which goes
// at the next restart (exit 0) or, where the platform will not delete it then,
// stays, and the exit code says so.
struct QuietRemovalCase {
    const char *what;
    std::vector<std::string> faults;
    std::vector<std::string> left;    // what stays of the product's directory
    std::set<std::string> atRestart;  // outside TEMP, what goes at the next restart
    int exitCode = EXIT_DONE;
};

std::ostream &operator<<(std::ostream &out, const QuietRemovalCase &c) { return out << c.what; }

class QuietRemoval : public UninstallKey, public testing::WithParamInterface<QuietRemovalCase> {};

TEST_P(QuietRemoval, LeavesTheDesktopAsBeforeTheInstall) {
    const QuietRemovalCase &c = GetParam();
    DesktopState before = StateOf(sandbox);
    support::RunResult install = InstallUnattended(sandbox, KeyedProduct(), "/S /D=C:\\APP");
    ASSERT_EQ(EXIT_DONE, install.transcript.ExitCode()) << install.errors << install.transcript.Dump();

    support::RunResult removal = RunQuietUninstall(sandbox, "HKEY_LOCAL_MACHINE", {}, c.faults);
    ASSERT_FALSE(removal.timedOut) << removal.transcript.Dump();
    EXPECT_EQ(c.exitCode, removal.transcript.ExitCode()) << removal.errors << removal.transcript.Dump();
    EXPECT_TRUE(removal.transcript.All("box").empty()) << removal.transcript.Dump();
    EXPECT_EQ(sandbox.Read("registry.reg"), kStartingRegistry);

    DesktopState after = StateOf(sandbox);
    std::set<std::string> queued = QueuedForRestart(removal);
    // Every copy in TEMP goes at the next restart.
    for (const std::string &copy : NewInTemp(before, after)) {
        std::string path = "C:\\" + copy;
        for (char &ch : path)
            if (ch == '/') ch = '\\';
        EXPECT_EQ(queued.erase(path), 1u) << path << "\n" << removal.transcript.Dump();
        after.files.erase(copy);
    }
    EXPECT_EQ(queued, c.atRestart) << removal.transcript.Dump();
    for (const std::string &left : c.left)
        EXPECT_EQ(after.files.erase(left), 1u) << left << "\n" << Differences(before, after);
    EXPECT_EQ(Differences(before, after), "") << removal.transcript.Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Uninstall, QuietRemoval,
    testing::Values(
        QuietRemovalCase{"everything goes", {}, {}, {}},
        // Without a copy the run goes on in place and leaves its own file to the finishing copy.
        QuietRemovalCase{"the copy cannot be made", {"create C:\\TEMP\\UNS*.TMP = fail"}, {}, {}},
        QuietRemovalCase{"the copy cannot start", {"exec C:\\TEMP\\UNS*.TMP = 2"}, {}, {}},
        QuietRemovalCase{"the finishing copy cannot start",
                         {"exec C:\\TEMP\\UNF*.TMP = 2"},
                         {"APP/", "APP/UNSETUP.EXE"},
                         {"C:\\APP\\UNSETUP.EXE", "C:\\APP"}},
        QuietRemovalCase{"the finishing copy cannot start nor the platform delete later",
                         {"exec C:\\TEMP\\UNF*.TMP = 2", "rename C:\\APP\\UNSETUP.EXE = fail"},
                         {"APP/", "APP/UNSETUP.EXE"},
                         {},
                         EXIT_LEFT_OVER},
        QuietRemovalCase{"the finishing copy cannot delete the uninstaller",
                         {"delete C:\\APP\\UNSETUP.EXE = fail"},
                         {"APP/", "APP/UNSETUP.EXE"},
                         {"C:\\APP\\UNSETUP.EXE", "C:\\APP"}},
        QuietRemovalCase{"the application directory will not go now", {"rmdir C:\\APP = fail"}, {"APP/"}, {"C:\\APP"}}),
    support::NameFromWhat());

}  // namespace
