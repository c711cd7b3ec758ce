// The shared path routines and DeleteFileByName.
#include "tests/archive/reader_desktop.h"

#include <sys/stat.h>

#include <cstring>

namespace {

class PathTest : public ReaderDesktop {};

TEST_F(PathTest, AddBackslashAndJoinPath) {
    struct Case {
        const char *directory;
        const char *name;
        const char *joined;
    } cases[] = {
        {"C:\\APP", "X.DLL", "C:\\APP\\X.DLL"}, {"C:\\APP\\", "X.DLL", "C:\\APP\\X.DLL"},
        {"C:\\", "X.DLL", "C:\\X.DLL"},         {"", "X.DLL", "\\X.DLL"},
        {"C:\\WINDOWS", "", "C:\\WINDOWS\\"},
    };
    for (const Case &c : cases) {
        // The old content shows that JoinPath replaces what is in the output and does not add to
        // it.
        char path[PATH_CHARS] = "junk";
        EXPECT_TRUE(JoinPath(path, c.directory, c.name)) << c.directory;
        EXPECT_STREQ(path, c.joined) << c.directory;
        // The same table serves AddBackslash, whose result must be the joined path without its
        // name: "C:\\APP\\X.DLL" less five characters is "C:\\APP\\". A directory that already
        // ends in a backslash gets no second one.
        lstrcpyA(path, c.directory);
        EXPECT_TRUE(AddBackslash(path));
        EXPECT_EQ(std::string(path), std::string(c.joined).substr(0, std::strlen(c.joined) - std::strlen(c.name)));
    }
    char same[PATH_CHARS] = "C:\\APP";
    EXPECT_TRUE(JoinPath(same, same, "X.DLL")) << "the directory may be the output";
    EXPECT_STREQ(same, "C:\\APP\\X.DLL");
}

// A path that would not fit in PATH_CHARS is refused whole, never shortened
// into the name of another file.
TEST_F(PathTest, PathsThatDoNotFitAreRefused) {
    std::string directory = "C:\\" + std::string(250, 'D');  // 253 characters
    // Eight bytes beyond the limit hold '#', so a write past PATH_CHARS would show.
    char path[PATH_CHARS + 8];
    std::memset(path, '#', sizeof path);
    // 253 characters, one backslash and five of the name make 259, which with the ending zero
    // fills PATH_CHARS exactly. One more character in the name leaves no room for the zero.
    EXPECT_TRUE(JoinPath(path, directory.c_str(), "X.DLL"));  // 259 characters
    EXPECT_EQ(std::strlen(path), (size_t)PATH_CHARS - 1);
    std::memset(path, '#', sizeof path);
    EXPECT_FALSE(JoinPath(path, directory.c_str(), "XY.DLL"));  // 260 characters
    // A refused join leaves an empty string, so no part of the path remains to be taken for a real
    // one.
    EXPECT_STREQ(path, "");
    EXPECT_EQ(path[PATH_CHARS], '#');

    std::string full(PATH_CHARS - 1, 'P');
    lstrcpyA(path, full.c_str());
    EXPECT_FALSE(AddBackslash(path));
    // Unlike JoinPath, AddBackslash leaves the path as it was when it refuses.
    EXPECT_EQ(std::string(path), full);
    full[PATH_CHARS - 2] = '\\';
    lstrcpyA(path, full.c_str());
    EXPECT_TRUE(AddBackslash(path)) << "a path that already ends in a backslash is left alone";
    EXPECT_EQ(std::string(path), full);
}

TEST_F(PathTest, ItemTargetPathFollowsTheDestinationAndTheItemsFolders) {
    lstrcpyA(ctx.appDir, "D:\\PRODUCT");
    const std::string deep = std::string(240, 'x') + "\\" + std::string(15, 'y');
    struct Case {
        LONG destination;
        std::string fileName;
        const char *expected;  // "" when there is no path
    } cases[] = {
        {0, "FILE0.DLL", "C:\\WINDOWS\\FILE0.DLL"},
        {1, "A long system name.dll", "C:\\WINDOWS\\SYSTEM\\A long system name.dll"},
        {2, "FILE2.DLL", "D:\\PRODUCT\\FILE2.DLL"},
        {2, "Help\\Deep Folder\\Read me.txt", "D:\\PRODUCT\\Help\\Deep Folder\\Read me.txt"},
        {3, "FILE3.DLL", ""},
        {2, deep, ""},  // 11 + 256 characters do not fit a path
    };
    const LONG count = sizeof cases / sizeof cases[0];
    ASSERT_TRUE(AllocateInstallPlan(count));
    ctx.itemCount = count;
    for (LONG i = 0; i < count; i++) {
        lstrcpynA(ctx.items[i].fileName, cases[i].fileName.c_str(), ITEM_PATH_CHARS);
        ctx.items[i].destination = cases[i].destination;
    }
    for (LONG i = 0; i < count; i++) {
        char path[PATH_CHARS] = "junk";
        EXPECT_EQ(ItemTargetPath(path, i), cases[i].expected[0] ? TRUE : FALSE) << i;
        EXPECT_STREQ(path, cases[i].expected) << i;
    }
    char path[PATH_CHARS] = "junk";
    EXPECT_FALSE(ItemTargetPath(path, count)) << "beyond itemCount";
    EXPECT_STREQ(path, "");
    ReleaseInstallPlan();
    lstrcpyA(path, "junk");
    EXPECT_FALSE(ItemTargetPath(path, 0)) << "without a plan";
    EXPECT_STREQ(path, "");
}

TEST_F(PathTest, LastComponentIsWhatFollowsTheLastBackslash) {
    const char *cases[][2] = {
        {"README.TXT", "README.TXT"}, {"Help\\Index.htm", "Index.htm"}, {"a\\b\\c d.txt", "c d.txt"},
        {"C:\\APP\\", ""},          {"", ""},
    };
    for (const auto &c : cases) EXPECT_STREQ(LastComponent(c[0]), c[1]) << c[0];
}

TEST_F(PathTest, DeleteFileByNameReportsTheOpenFileError) {
    support::WriteFile(HostPath("c/WINDOWS/GONE.TXT"), "x");
    EXPECT_EQ(DeleteFileByName("C:\\WINDOWS\\GONE.TXT"), 0u);
    struct stat status;
    EXPECT_NE(stat(HostPath("c/WINDOWS/GONE.TXT").c_str(), &status), 0);
    // The second call finds the file gone. A missing file and a missing directory give the same
    // result, so the caller cannot tell them apart.
    EXPECT_EQ(DeleteFileByName("C:\\WINDOWS\\GONE.TXT"), (InstallResult)INSTALL_ABANDONED);
    EXPECT_EQ(DeleteFileByName("C:\\NODIR\\GONE.TXT"), (InstallResult)INSTALL_ABANDONED);
    support::WriteFile(HostPath("c/WINDOWS/BUSY.DLL"), "x");
    // A file held open by another program is reported as a sharing violation, which stays distinct
    // from one that is not there.
    LoadDesktop("file C:\\WINDOWS\\BUSY.DLL = in use\n");
    EXPECT_EQ(DeleteFileByName("C:\\WINDOWS\\BUSY.DLL"), (InstallResult)VIF_SHARINGVIOLATION);
}

}  // namespace
