// A file whose path is 200 characters, below an application directory of more
// than 128: installed, installed again over itself (the existing-copy checks,
// the copy moved aside and deleted), and uninstalled, after which the desktop is
// as it was before.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/host_files.h"
#include "tests/unsetup/uninstall_support.h"

namespace {

using namespace unsetuptest;
using support::File;

// C:\Long Application Directory\... of 150 characters.
std::string LongAppDir() {
    std::string dir = "C:";
    for (int i = 0; dir.size() < 150; i++) dir += "\\Long Application Directory " + std::to_string(i);
    return dir.substr(0, 150);
}

// The deep file's folders and name below the application directory: the whole
// path is 200 characters.
const char kDeepFolder[] = "Plug-ins\\Filters";
std::string DeepName() {
    std::string name = "Colour Filter Settings";
    size_t wanted = 200 - LongAppDir().size() - 1 - (sizeof kDeepFolder - 1) - 1 - 4;
    name.resize(wanted, 'x');
    return name + ".dat";
}

std::string HostOf(const std::string &windowsPath) {
    std::string host = "c" + windowsPath.substr(2);
    for (char &c : host)
        if (c == '\\') c = '/';
    return host;
}

TEST(LongPathRoundTrip, AFileOfTwoHundredCharactersInstallsAgainAndGoes) {
    support::Sandbox sandbox;
    sandbox.Write("c/WINDOWS/WIN.INI", "[windows]\r\nload=\r\n");
    WriteShellState(sandbox);
    const std::string appDir = LongAppDir();
    // The folders above the application directory are there before: the
    // uninstall removes only what lies in it.
    sandbox.MakeDir(HostOf(appDir.substr(0, appDir.rfind('\\'))));
    DesktopState before = StateOf(sandbox);
    const std::string deepPath = appDir + "\\" + kDeepFolder + "\\" + DeepName();
    ASSERT_EQ(deepPath.size(), 200u);
    support::Product product;
    product.productName = "Long Product";
    product.groupName = "Long Group";
    product.iniFile = "LONG.INI";
    product.defaultDir = "C:\\APP";
    product.files = {File("LONG.EXE", "MZ long program\n", "app", "32", "Long Program"),
                     File("Long Shared Library.dll", "shared\n", "system"),
                     File(DeepName(), "filter settings\n", std::string("app\\") + kDeepFolder)};

    for (int run = 1; run <= 2; run++) {
        SCOPED_TRACE(run == 1 ? "first install" : "installed again");
        InstallProduct(sandbox, product, appDir);
        EXPECT_EQ(sandbox.Read(HostOf(deepPath)), "filter settings\n");
        EXPECT_EQ(sandbox.Read(HostOf(appDir + "\\LONG.EXE")), "MZ long program\n");
        for (const std::string &folder : {appDir, appDir + "\\Plug-ins", appDir + "\\Plug-ins\\Filters"})
            for (const std::string &name : sandbox.List(HostOf(folder)))
                EXPECT_TRUE(name.compare(0, 9, "ZLINSTAL.") != 0 || name == "ZLINSTAL.LOG") << folder << ": " << name;
        std::string log = sandbox.Read(HostOf(appDir + "\\ZLINSTAL.LOG"));
        EXPECT_NE(log.find("\r\nFILE 2 " + deepPath + " \"\"\r\n"), std::string::npos) << log;
        EXPECT_NE(log.find("\r\nFOLDER " + appDir + "\\Plug-ins\\Filters\r\n"), std::string::npos) << log;
        EXPECT_EQ(support::IniValue(sandbox.Read("c/WINDOWS/ZLASK.INI"), "WinSysCnt", "Long_Shared_Library_dll"), "1");
    }

    support::RunResult run = RunUninstall(sandbox, UninstallDesktop(), appDir);
    EXPECT_EQ(run.transcript.ExitCode("setup"), 0) << run.errors << run.transcript.Dump();
    EXPECT_EQ(BoxText(run, "Uninstall Completed").find("Long Product was removed."), 0u) << run.transcript.Dump();
    EXPECT_EQ(Differences(before, StateOf(sandbox)), "");
    EXPECT_FALSE(sandbox.Exists(HostOf(appDir + "\\Plug-ins")));
}

}  // namespace
