// A product as real ones are: 500 files in a tree of 40 folders below the
// application directory, long names, a counted System file. It is installed,
// installed again over itself, and uninstalled, after which the desktop is as it
// was before, its folders gone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/host_files.h"
#include "tests/unsetup/uninstall_support.h"

namespace {

using namespace unsetuptest;
using support::File;

const int kFiles = 500;

// Ten chapters, each with three topics: 40 folders.
std::vector<std::string> TreeFolders() {
    std::vector<std::string> folders;
    for (int chapter = 0; chapter < 10; chapter++) {
        std::string name = "Chapter " + std::to_string(chapter);
        folders.push_back(name);
        for (int topic = 0; topic < 3; topic++) folders.push_back(name + "\\Topic " + std::to_string(topic));
    }
    return folders;
}

// File i of the tree: its folder and long name.
std::string FolderOf(int i) { return TreeFolders()[(size_t)i % 40]; }
std::string NameOf(int i) { return "Page " + std::to_string(1000 + i) + ".htm"; }
std::string ContentOf(int i) { return "page " + std::to_string(i) + "\n" + std::string((size_t)(i % 7) * 300, 'p'); }

support::Product TreeProduct() {
    support::Product product;
    product.productName = "Tree Product";
    product.groupName = "Tree Group";
    product.iniFile = "TREE.INI";
    product.defaultDir = "C:\\APP";
    product.files.push_back(File("TREE.EXE", "MZ tree program\n", "app", "32", "Tree Program"));
    product.files.push_back(File("Tree Shared Library.dll", "shared\n", "system"));
    for (int i = 0; i < kFiles; i++) product.files.push_back(File(NameOf(i), ContentOf(i), "app\\" + FolderOf(i)));
    return product;
}

std::string HostPathOf(const std::string &folder) {
    std::string path = folder;
    for (char &c : path)
        if (c == '\\') c = '/';
    return path;
}

bool IsDirectory(const support::Sandbox &sandbox, const std::string &relative) {
    struct stat status;
    return stat(sandbox.Host(relative).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

size_t Count(const std::string &text, const std::string &what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) count++;
    return count;
}

void ExpectTreeInstalled(const support::Sandbox &sandbox) {
    for (int i = 0; i < kFiles; i++) {
        std::string relative = "c/APP/" + HostPathOf(FolderOf(i)) + "/" + NameOf(i);
        ASSERT_EQ(sandbox.Read(relative), ContentOf(i)) << relative;
    }
    EXPECT_EQ(sandbox.Read("c/WINDOWS/SYSTEM/Tree Shared Library.dll"), "shared\n");
    for (const std::string &folder : TreeFolders()) {
        std::vector<std::string> names = sandbox.List("c/APP/" + HostPathOf(folder));
        for (const std::string &name : names) EXPECT_NE(name.compare(0, 9, "ZLINSTAL."), 0) << folder << ": " << name;
    }
}

TEST(TreeRoundTrip, FiveHundredFilesInFortyFoldersInstallAgainAndGo) {
    support::Sandbox sandbox;
    sandbox.Write("c/WINDOWS/WIN.INI", "[windows]\r\nload=\r\n");
    WriteShellState(sandbox);
    DesktopState before = StateOf(sandbox);
    const support::Product product = TreeProduct();

    InstallProduct(sandbox, product);
    ExpectTreeInstalled(sandbox);
    std::string log = sandbox.Read("c/APP/ZLINSTAL.LOG");
    // Every folder that the run made, and only those: the application directory
    // itself is not below itself.
    EXPECT_EQ(Count(log, "\nFOLDER "), 40u) << log.substr(0, 2000);
    for (const std::string &folder : TreeFolders())
        EXPECT_EQ(Count(log, "\nFOLDER C:\\APP\\" + folder + "\r\n"), 1u) << folder;
    EXPECT_EQ(Count(log, "\nFILE 2 C:\\APP\\" + FolderOf(kFiles - 1) + "\\" + NameOf(kFiles - 1) + " \"\"\r\n"), 1u);
    EXPECT_EQ(support::IniValue(sandbox.Read("c/WINDOWS/ZLASK.INI"), "WinSysCnt", "Tree_Shared_Library_dll"), "1");

    // Again over itself: every folder is there already, none is logged as made,
    // and the counted file keeps its count.
    InstallProduct(sandbox, product);
    ExpectTreeInstalled(sandbox);
    log = sandbox.Read("c/APP/ZLINSTAL.LOG");
    EXPECT_EQ(Count(log, "\nFOLDER "), 40u);
    EXPECT_EQ(Count(log, "# new install run"), 2u);
    EXPECT_EQ(support::IniValue(sandbox.Read("c/WINDOWS/ZLASK.INI"), "WinSysCnt", "Tree_Shared_Library_dll"), "1");

    support::RunResult run = RunUninstall(sandbox, UninstallDesktop());
    EXPECT_EQ(run.transcript.ExitCode("setup"), 0) << run.errors << run.transcript.Dump();
    EXPECT_EQ(BoxText(run, "Uninstall Completed").find("Tree Product was removed."), 0u) << run.transcript.Dump();
    EXPECT_EQ(Differences(before, StateOf(sandbox)), "");
    for (const std::string &folder : TreeFolders())
        EXPECT_FALSE(IsDirectory(sandbox, "c/APP/" + HostPathOf(folder))) << folder;
}

}  // namespace
