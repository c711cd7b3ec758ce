// The folders of an item's path below the application directory: made parent
// first where missing, each one made (and only those) handed to the uninstall
// log, and a folder that cannot be made stops setup with the destination check's
// own texts.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "archive/setup_context.h"
#include "dialogs/dialogs.h"
#include "tests/support/host_files.h"
#include "tests/support/recorded.h"
#include "w32test.h"

namespace {

// Runs CreateItemFolders once per table row, each time in a new sandbox directory that stands for
// drive C. A row's folders and blocking files are laid out on the host first, then the desktop is
// loaded with its faults and the setup context is filled in. After the call the test compares the
// result, the folder buffer, the log, the message boxes and the directories on disk. The desktop
// must be loaded before the window and the log are opened, and the log closed before it is read.
const char kFailed[] = "Setup Failed|Sample was not properly installed.\nRun SETUP to completion before using program.";

struct FolderCase {
    const char *what;
    std::vector<std::string> present;  // folders below c/APP there before; "=NAME" a file
    // Pasted between the [desktop] and [user] sections, so a text that is not empty needs its own
    // section header and a closing newline.
    std::string faults;
    // The last part is the file's name, for which no folder is made: README.TXT alone leaves the
    // folder at C:\APP.
    std::string itemPath;
    int result;
    // A folder that could not be made still stands here, but one too long for a path does not:
    // there the buffer keeps the last folder that fitted.
    std::string folder;               // where the item's folder ends
    std::string logged;               // the log's lines
    std::vector<std::string> boxes;   // title|text
    std::vector<std::string> madeOnDisk;
};

std::ostream &operator<<(std::ostream &out, const FolderCase &c) { return out << c.what; }

const std::string kLong(240, 'L');

class ItemFolders : public testing::TestWithParam<FolderCase> {};

TEST_P(ItemFolders, AreMadeParentFirstAndLogged) {
    const FolderCase &c = GetParam();
    const std::string sandbox = support::NewDirectory("itemfolders");
    support::MakeDirs(sandbox + "/c/APP");
    for (const std::string &p : c.present) {
        if (p[0] == '=')
            support::WriteFile(sandbox + "/c/APP/" + p.substr(1), "in the way");
        else
            support::MakeDirs(sandbox + "/c/APP/" + p);
    }
    // The one [user] rule names no title, so it answers both the destination check's box and the
    // failure box after it.
    w32test::LoadDesktop("[desktop]\ndrive C = c\n" + c.faults + "[user]\non box : answer OK\n", sandbox);
    ResetSetupContext();
    lstrcpyA(ctx.productName, "Sample");
    lstrcpyA(ctx.appDir, "C:\\APP");
    ctx.mainWindow = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ctx.logFile = fopen("C:\\APP\\ZLINSTAL.LOG", "a");
    ASSERT_NE(ctx.logFile, nullptr);

    char folder[PATH_CHARS];
    // The buffer goes in holding the application directory and is extended in place, one level at
    // a time.
    lstrcpyA(folder, ctx.appDir);
    EXPECT_EQ(CreateItemFolders(folder, c.itemPath.c_str()), c.result);
    // Closing writes out what the stream still buffers; without it the log read below could come
    // back short.
    fclose(ctx.logFile);
    ctx.logFile = NULL;

    EXPECT_EQ(std::string(folder), c.folder);
    EXPECT_EQ(support::ReadFile(sandbox + "/c/APP/ZLINSTAL.LOG"), c.logged);
    EXPECT_EQ(support::Recorded().BoxLines(), c.boxes);
    // Failure has to do both: return 0 and mark the whole run as aborting.
    EXPECT_EQ(ctx.aborting, c.result == 0);
    for (const std::string &made : c.madeOnDisk) {
        struct stat status;
        EXPECT_TRUE(stat((sandbox + "/c/APP/" + made).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) << made;
    }
    DestroyWindow(ctx.mainWindow);
    w32test::ResetDesktop();
}

// In the last row the message shows the path cut to PATH_CHARS - 1 characters: 9 for C:\APP\A\,
// 241 for the first long name and its backslash, and as much of the second name as is left.
INSTANTIATE_TEST_SUITE_P(
    Paths, ItemFolders,
    testing::Values(
        FolderCase{"a plain name", {}, "", "README.TXT", 1, "C:\\APP", "", {}, {}},
        FolderCase{"two levels, both new",
                   {},
                   "",
                   "Help\\Deep Folder\\Index.htm",
                   1,
                   "C:\\APP\\Help\\Deep Folder",
                   "FOLDER C:\\APP\\Help\r\nFOLDER C:\\APP\\Help\\Deep Folder\r\n",
                   {},
                   {"Help", "Help/Deep Folder"}},
        FolderCase{"the parent there already",
                   {"Help"},
                   "",
                   "Help\\Deep\\Index.htm",
                   1,
                   "C:\\APP\\Help\\Deep",
                   "FOLDER C:\\APP\\Help\\Deep\r\n",
                   {},
                   {"Help/Deep"}},
        FolderCase{"all there already", {"Help", "Help/Deep"}, "", "Help\\Deep\\Index.htm", 1, "C:\\APP\\Help\\Deep",
                   "", {}, {}},
        FolderCase{"a file in the folder's place",
                   {"=Data"},
                   "",
                   "Data\\x.dat",
                   0,
                   "C:\\APP\\Data",
                   "",
                   {"Destination Check|C:\\APP\\Data\nis NOT a directory!\nSetup canceled.", kFailed},
                   {}},
        FolderCase{"a folder that cannot be made",
                   {},
                   "[faults]\nmkdir C:\\APP\\Help\\Deep = fail\n",
                   "Help\\Deep\\Index.htm",
                   0,
                   "C:\\APP\\Help\\Deep",
                   "FOLDER C:\\APP\\Help\r\n",
                   {"Destination Check|Could not create directory\nC:\\APP\\Help\\Deep\nSetup canceled.", kFailed},
                   {"Help"}},
        FolderCase{"a folder too long for a path",
                   {},
                   "",
                   "A\\" + kLong + "\\" + kLong + "\\x.dat",
                   0,
                   "C:\\APP\\A\\" + kLong,
                   "FOLDER C:\\APP\\A\r\nFOLDER C:\\APP\\A\\" + kLong + "\r\n",
                   {"Destination Check|Could not create directory\nC:\\APP\\A\\" + kLong + "\\" +
                        kLong.substr(0, PATH_CHARS - 1 - 9 - 241) + "\nSetup canceled.",
                    kFailed},
                   {"A", "A/" + kLong}}));

}  // namespace
