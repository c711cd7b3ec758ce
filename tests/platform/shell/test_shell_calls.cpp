// The platform's small libraries: the shell opening a document, and the version
// library telling where a file belongs.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <winver.h>

#include <cstring>
#include <string>
#include <vector>

#include "w32test.h"
#include "tests/support/recorded.h"
#include "tests/support/host_files.h"

namespace {

class ShellCalls : public ::testing::Test {
protected:
    void SetUp() override { sandbox = support::NewDirectory("shellcalls"); }
    void TearDown() override { w32test::ResetDesktop(); }
    // The fixed lines come first, so the added text can open sections of its own after them.
    void Load(const std::string &more) {
        w32test::LoadDesktop("[desktop]\ndrive C = c\nwindows = C:\\WINDOWS\nsystem = C:\\WINDOWS\\SYSTEM\n" + more,
                             sandbox);
    }
    std::string Host(const std::string &relative) { return sandbox + "/c/" + relative; }
    std::string sandbox;
};

// The Start menu's programs folder is the desktop's shell of folders; without
// one there is none. The location comes from the shell's allocator.
TEST_F(ShellCalls, TheProgramsFolderIsTheShellsFolders) {
    for (bool folders : {false, true}) {
        // Both passes load a desktop within one test, before TearDown can run.
        w32test::ResetDesktop();
        Load(folders ? "[shell]\nfolders = C:\\WINDOWS\\Start Menu\\Programs\n" : "");
        // Starts as a non-null dummy, so the null check below shows that the failing call cleared
        // it.
        LPITEMIDLIST location = reinterpret_cast<LPITEMIDLIST>(1);
        HRESULT result = SHGetSpecialFolderLocation(NULL, CSIDL_PROGRAMS, &location);
        EXPECT_EQ(SUCCEEDED(result), folders);
        if (!folders) {
            EXPECT_EQ(location, nullptr);
            continue;
        }
        char path[MAX_PATH] = "";
        EXPECT_TRUE(SHGetPathFromIDListA(location, path));
        EXPECT_STREQ(path, "C:\\WINDOWS\\Start Menu\\Programs");
        LPMALLOC allocator = nullptr;
        ASSERT_TRUE(SUCCEEDED(SHGetMalloc(&allocator)));
        // The caller owns the item list and must free it while it still holds the allocator.
        allocator->Free(location);
        allocator->Release();
    }
    // The second pass's desktop, with its folders, is still loaded, yet this call must fail.
    EXPECT_FALSE(SUCCEEDED(SHGetSpecialFolderLocation(NULL, 0x0005, nullptr)));
}

TEST_F(ShellCalls, ShellExecuteOpensOnlyWhatExists) {
    Load("");
    support::WriteFile(sandbox + "/c/app/readme.txt", "read me\n");
    // The file was written in lower case, so this also needs a lookup that ignores case.
    HINSTANCE opened = ShellExecuteA(NULL, NULL, "C:\\APP\\README.TXT", NULL, NULL, SW_SHOWMAXIMIZED);
    // ShellExecute reports success as a value above 32; lower ones are error codes.
    EXPECT_GT((uintptr_t)opened, 32u);
    EXPECT_EQ((uintptr_t)ShellExecuteA(NULL, "open", "C:\\APP\\MISSING.TXT", NULL, NULL, SW_SHOWNORMAL),
              (uintptr_t)SE_ERR_FNF);
    // The failed call is recorded too, and a null verb is recorded as empty.
    std::vector<std::string> lines = support::RecordedLines("shellexecute");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(support::FieldOf(lines[0], "path"), "C:\\APP\\README.TXT");
    EXPECT_EQ(support::FieldOf(lines[0], "verb"), "");
    EXPECT_EQ(support::FieldOf(lines[0], "show"), std::to_string(SW_SHOWMAXIMIZED));
    EXPECT_EQ(support::FieldOf(lines[1], "verb"), "open");
}

TEST_F(ShellCalls, VerFindFileTellsWhereACopyIsAndWhereItBelongs) {
    Load("[faults]\nfile C:\\WINDOWS\\SYSTEM\\BUSY.DLL = in use\n");
    support::WriteFile(Host("WINDOWS/SYSTEM/SHARED.DLL"), "x");
    support::WriteFile(Host("WINDOWS/SYSTEM/BUSY.DLL"), "x");
    support::WriteFile(Host("WINDOWS/OLD.DLL"), "x");
    support::WriteFile(Host("APP/APP.EXE"), "x");
    // OLD.DLL lies outside its destination, hence VFF_CURNEDEST. NEW.DLL exists nowhere, so its
    // current directory is empty without a flag. BUSY.DLL's trailing backslash must not reach the
    // results.
    const struct {
        const char *file, *appDir;
        DWORD result;
        const char *current, *destination;
    } cases[] = {
        {"SHARED.DLL", "C:\\WINDOWS\\SYSTEM", 0, "C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\SYSTEM"},
        {"OLD.DLL", "C:\\WINDOWS\\SYSTEM", VFF_CURNEDEST, "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM"},
        {"BUSY.DLL", "C:\\WINDOWS\\SYSTEM\\", VFF_FILEINUSE, "C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\SYSTEM"},
        {"NEW.DLL", "C:\\WINDOWS", 0, "", "C:\\WINDOWS"},
        {"app.exe", "C:\\APP", 0, "C:\\APP", "C:\\APP"},
    };
    for (const auto &c : cases) {
        char cur[MAX_PATH], dest[MAX_PATH];
        // The lengths go in as capacity and come back as size, so each case sets them anew.
        UINT curLen = MAX_PATH, destLen = MAX_PATH;
        EXPECT_EQ(VerFindFileA(VFFF_ISSHAREDFILE, c.file, "C:\\WINDOWS", c.appDir, cur, &curLen, dest, &destLen),
                  c.result)
            << c.file;
        EXPECT_STREQ(cur, c.current) << c.file;
        EXPECT_STREQ(dest, c.destination) << c.file;
        // The terminator counts: "C:\WINDOWS" gives 11, an empty directory 1.
        EXPECT_EQ(curLen, strlen(c.current) + 1) << c.file;
    }
    char small[4], dest[MAX_PATH];
    UINT smallLen = sizeof small, destLen = MAX_PATH;
    EXPECT_EQ(VerFindFileA(0, "SHARED.DLL", NULL, "C:\\WINDOWS\\SYSTEM", small, &smallLen, dest, &destLen),
              (DWORD)VFF_BUFFTOOSMALL);
    // The needed size is reported, not the 4 passed in: 17 characters of "C:\WINDOWS\SYSTEM" plus
    // the terminator.
    EXPECT_EQ(smallLen, 18u);
}

}  // namespace
