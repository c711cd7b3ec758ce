// The kernel's INI files, file status, character classes, version words and the
// named mutex.
#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "w32test.h"
#include "tests/support/host_files.h"

namespace {

class System : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox = support::NewDirectory("system");
        Load("");
    }
    void TearDown() override { w32test::ResetDesktop(); }
    void Load(const std::string &more) {
        w32test::LoadDesktop(
            "[desktop]\ndrive C = c\nwindows = C:\\WINDOWS\nsystem = C:\\WINDOWS\\SYSTEM\n"
            "version setup = 0xC0000A04\nversion probe = 0x0A03\n" +
                more,
            sandbox);
        support::WriteFile(Host("WINDOWS/SYSTEM/.keep"), "");
    }
    std::string Host(const std::string &relative) { return sandbox + "/c/" + relative; }
    std::string Read(const std::string &relative) { return support::ReadFile(Host(relative)); }
    // ZLASK.INI with A.DLL=1 on the disk and A.DLL=2 in the cache, then held by a
    // handle that shares nothing.
    HANDLE HeldAfterAWrite() {
        support::WriteFile(Host("WINDOWS/ZLASK.INI"), "[WinSysCnt]\r\nA.DLL=1\r\n");
        EXPECT_TRUE(WritePrivateProfileStringA("WinSysCnt", "A.DLL", "2", "ZLASK.INI"));
        return CreateFileA("C:\\WINDOWS\\ZLASK.INI", GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    }
    std::string sandbox;
};

TEST_F(System, IniWritesStayInTheCacheUntilFlushed) {
    support::WriteFile(Host("WINDOWS/ZLASK.INI"),
                       "; shared counts\r\n[WinSysCnt]\r\nCTL3D.DLL=1\r\n\r\n[Other]\r\nA=1\r\n");
    // Section and key match without regard to case, and the existing line keeps its spelling: the
    // flushed file below says CTL3D.DLL=2 although the call passes lower case. A bare file name is
    // looked up in the Windows directory.
    EXPECT_TRUE(WritePrivateProfileStringA("winsyscnt", "ctl3d.dll", "2", "ZLASK.INI"));
    EXPECT_TRUE(WritePrivateProfileStringA("WinSysCnt", "VBRUN.DLL", "1", "zlask.ini"));
    // The full path names the same file as the two bare names before it. If it counted as another
    // file, the cache would be written out here and the check of the unchanged file below would
    // fail.
    EXPECT_TRUE(WritePrivateProfileStringA("WinCnt", "README.TXT", "1", "C:\\WINDOWS\\ZLASK.INI"));
    char buf[64];
    // The answer comes from the cache: it is 2 while the file on disk still holds 1. The returned
    // length leaves out the terminating zero.
    EXPECT_EQ(GetPrivateProfileStringA("WINSYSCNT", "Ctl3d.Dll", "0", buf, sizeof buf, "ZLASK.INI"), 1u);
    EXPECT_STREQ(buf, "2");
    // Nothing reached the file yet.
    EXPECT_EQ(Read("WINDOWS/ZLASK.INI"), "; shared counts\r\n[WinSysCnt]\r\nCTL3D.DLL=1\r\n\r\n[Other]\r\nA=1\r\n");
    EXPECT_FALSE(WritePrivateProfileStringA(NULL, NULL, NULL, "ZLASK.INI"));  // the flush answers FALSE
    // The last error of 0 is what tells a completed flush from a failed write, as both answer
    // FALSE.
    EXPECT_EQ(GetLastError(), 0u);
    // A new key goes after the last key of its section, ahead of the blank line that closes it. A
    // new section goes to the end of the file with a blank line before it.
    EXPECT_EQ(Read("WINDOWS/ZLASK.INI"),
              "; shared counts\r\n[WinSysCnt]\r\nCTL3D.DLL=2\r\nVBRUN.DLL=1\r\n\r\n"
              "[Other]\r\nA=1\r\n\r\n[WinCnt]\r\nREADME.TXT=1\r\n");
}

// A write into a file that another handle holds without sharing it is refused
// with a sharing violation, as is the flush of writes made before it was held;
// nothing is lost, and the writes go out once it is free.
TEST_F(System, IniWritesIntoAHeldFileAreRefused) {
    HANDLE held = HeldAfterAWrite();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WritePrivateProfileStringA("WinSysCnt", "B.DLL", "1", "ZLASK.INI"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(WritePrivateProfileStringA(NULL, NULL, NULL, "ZLASK.INI"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Read("WINDOWS/ZLASK.INI"), "[WinSysCnt]\r\nA.DLL=1\r\n");
    CloseHandle(held);
    EXPECT_FALSE(WritePrivateProfileStringA(NULL, NULL, NULL, "ZLASK.INI"));
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(Read("WINDOWS/ZLASK.INI"), "[WinSysCnt]\r\nA.DLL=2\r\n");
}

// Held when the cache turns to another file, the writes stay and go out at a
// later use of the profile functions, once the file is free.
TEST_F(System, IniWritesHeldAtATurnOfTheCacheGoOutLater) {
    HANDLE held = HeldAfterAWrite();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(WritePrivateProfileStringA("Main", "HelpLoc", "C:\\APP", "DEMO.INI"));
    EXPECT_EQ(Read("WINDOWS/ZLASK.INI"), "[WinSysCnt]\r\nA.DLL=1\r\n");
    // Used again while held, the file comes back with its writes.
    char buf[16];
    GetPrivateProfileStringA("WinSysCnt", "A.DLL", "", buf, sizeof buf, "ZLASK.INI");
    EXPECT_STREQ(buf, "2");
    GetPrivateProfileStringA("Main", "HelpLoc", "", buf, sizeof buf, "DEMO.INI");
    EXPECT_EQ(Read("WINDOWS/ZLASK.INI"), "[WinSysCnt]\r\nA.DLL=1\r\n");
    CloseHandle(held);
    GetPrivateProfileStringA("Main", "HelpLoc", "", buf, sizeof buf, "DEMO.INI");
    EXPECT_EQ(Read("WINDOWS/ZLASK.INI"), "[WinSysCnt]\r\nA.DLL=2\r\n");
    EXPECT_EQ(Read("WINDOWS/DEMO.INI"), "[Main]\r\nHelpLoc=C:\\APP\r\n");
}

TEST_F(System, UsingAnotherIniFileWritesOutTheCachedOne) {
    EXPECT_TRUE(WritePrivateProfileStringA("Main", "HelpLoc", "C:\\APP", "DEMO.INI"));
    EXPECT_EQ(Read("WINDOWS/DEMO.INI"), "");
    char buf[16];
    // Only the switch to another file matters here, so the result is not checked; ZLASK.INI does
    // not even exist in this sandbox.
    GetPrivateProfileStringA("WinCnt", "X", "", buf, sizeof buf, "ZLASK.INI");
    // The first section of a new file gets no blank line in front of it, unlike one added after
    // other text.
    EXPECT_EQ(Read("WINDOWS/DEMO.INI"), "[Main]\r\nHelpLoc=C:\\APP\r\n");
}

// A file replaced under the cache (renamed over, or written by another program)
// is read again; the writes not yet written out go over what it holds now, so
// neither the new file nor those writes are lost.
TEST_F(System, IniCacheSeesAFileReplacedUnderIt) {
    support::WriteFile(Host("WINDOWS/DEMO.INI"), "[Main]\r\nHelpLoc=C:\\OLD\r\n");
    char buf[64];
    GetPrivateProfileStringA("Main", "HelpLoc", "", buf, sizeof buf, "DEMO.INI");
    EXPECT_STREQ(buf, "C:\\OLD");
    support::WriteFile(Host("WINDOWS/NEW.TMP"), "[Main]\r\nHelpLoc=C:\\NEW\r\n");
    ASSERT_EQ(MoveFileA("C:\\WINDOWS\\DEMO.INI", "C:\\WINDOWS\\DEMO.OLD"), TRUE);
    ASSERT_EQ(MoveFileA("C:\\WINDOWS\\NEW.TMP", "C:\\WINDOWS\\DEMO.INI"), TRUE);
    GetPrivateProfileStringA("Main", "HelpLoc", "", buf, sizeof buf, "DEMO.INI");
    EXPECT_STREQ(buf, "C:\\NEW");

    // A count written before the file was replaced survives the replacement.
    EXPECT_TRUE(WritePrivateProfileStringA("WinCnt", "A_DLL", "1", "DEMO.INI"));
    support::WriteFile(Host("WINDOWS/DEMO.INI"), "[Main]\r\nHelpLoc=C:\\THIRD\r\n");
    EXPECT_TRUE(WritePrivateProfileStringA("WinCnt", "B_DLL", "2", "DEMO.INI"));
    WritePrivateProfileStringA(NULL, NULL, NULL, "DEMO.INI");
    EXPECT_EQ(Read("WINDOWS/DEMO.INI"), "[Main]\r\nHelpLoc=C:\\THIRD\r\n\r\n[WinCnt]\r\nA_DLL=1\r\nB_DLL=2\r\n");

    // Written out, the cache holds nothing more to make again: a file written
    // over afterwards stays as it was written.
    support::WriteFile(Host("WINDOWS/DEMO.INI"), "[Main]\r\nHelpLoc=C:\\FOURTH\r\n");
    WritePrivateProfileStringA(NULL, NULL, NULL, "DEMO.INI");
    GetPrivateProfileStringA("WinCnt", "A_DLL", "", buf, sizeof buf, "DEMO.INI");
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(Read("WINDOWS/DEMO.INI"), "[Main]\r\nHelpLoc=C:\\FOURTH\r\n");
}

TEST_F(System, IniReadsFollowThePlatform) {
    support::WriteFile(Host("WINDOWS/DEMO.INI"),
                       "[Main]\r\nHelpLoc = \"C:\\My App\" \r\n;Key=commented\r\nEmpty=\r\n[Second]\r\nK=v\r\n");
    char buf[64];
    // The blanks around the value and its enclosing quotes are dropped. A size of 5 leaves room
    // for four characters and the zero, so the value is cut to "C:\M" and 4 is returned. A
    // commented key counts as missing, and the default then loses its trailing blanks. An empty
    // value counts as found, so the default "x" is not used, and a NULL default acts as an empty
    // one.
    const struct {
        const char *section, *key, *def;
        DWORD size;
        const char *want;
        DWORD length;
    } cases[] = {
        {"Main", "HelpLoc", "", 64, "C:\\My App", 9}, {"main", "helploc", "", 5, "C:\\M", 4},
        {"Main", "Key", "none  ", 64, "none", 4},     {"Main", "Empty", "x", 64, "", 0},
        {"Missing", "HelpLoc", NULL, 64, "", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetPrivateProfileStringA(c.section, c.key, c.def, buf, c.size, "DEMO.INI"), c.length) << c.key;
        EXPECT_STREQ(buf, c.want) << c.key;
    }
    // With no section the call lists section names, each with its zero: 5 bytes for Main and 7 for
    // Second make 12. The extra zero that ends the list is not counted, which is why 13 bytes are
    // compared next.
    EXPECT_EQ(GetPrivateProfileStringA(NULL, NULL, "", buf, sizeof buf, "DEMO.INI"), 12u);
    EXPECT_EQ(std::string(buf, 13), std::string("Main\0Second\0", 12) + '\0');
    // With a section but no key the call lists that section's keys: 8 bytes for HelpLoc and 6 for
    // Empty. The commented line is left out.
    EXPECT_EQ(GetPrivateProfileStringA("Main", NULL, "", buf, sizeof buf, "DEMO.INI"), 14u);
    EXPECT_EQ(std::string(buf, 14), std::string("HelpLoc\0Empty\0", 14));
    // Lists that do not fit end with two zeros inside the buffer.
    const DWORD sizes[] = {2, 5, 6, 7, 12};
    for (DWORD size : sizes) {
        char small[16];
        // The fill makes an overrun visible: the byte just past the given size must still be 'x'.
        // The largest size is 12, so that byte lies within the 16.
        memset(small, 'x', sizeof small);
        // A cut list returns the size less 2. Size 12 is one byte short of the 13 that the whole
        // list needs, so it returns 10, and size 2 has room for the two zeros alone.
        EXPECT_EQ(GetPrivateProfileStringA(NULL, NULL, "", small, size, "DEMO.INI"), size - 2) << size;
        EXPECT_EQ(small[size - 2], '\0') << size;
        EXPECT_EQ(small[size - 1], '\0') << size;
        EXPECT_EQ(small[size], 'x') << size;
    }
    // The default stands in for a missing key, not for a bad number: K exists with the value "v",
    // which reads as 0.
    EXPECT_EQ(GetPrivateProfileIntA("Second", "K", 7, "DEMO.INI"), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("Second", "None", 7, "DEMO.INI"), 7u);
}

TEST_F(System, IniDeletesAndFailures) {
    Load("[faults]\nini C:\\WINDOWS\\BROKEN.INI = fail\n");
    support::WriteFile(Host("WINDOWS/DEMO.INI"), "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    // A NULL value deletes one key and a NULL key deletes the whole section; both match names
    // without regard to case.
    EXPECT_TRUE(WritePrivateProfileStringA("A", "X", NULL, "DEMO.INI"));
    EXPECT_TRUE(WritePrivateProfileStringA("b", NULL, NULL, "DEMO.INI"));
    // The flush is needed before the host file is read, since the deletes are still in the cache.
    // Its answer is FALSE even on success, so it is not checked.
    WritePrivateProfileStringA(NULL, NULL, NULL, "DEMO.INI");
    EXPECT_EQ(Read("WINDOWS/DEMO.INI"), "[A]\r\ny=2\r\n");
    // The error is reported by the write itself, not put off until a flush. The same holds for the
    // missing directory below.
    EXPECT_FALSE(WritePrivateProfileStringA("A", "B", "C", "BROKEN.INI"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_FALSE(WritePrivateProfileStringA("A", "B", "C", "C:\\NODIR\\X.INI"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

TEST_F(System, StatReportsTypeSizeWriteBitAndTime) {
    support::WriteFile(Host("APP/PROG.EXE"), "12345");
    support::WriteFile(Host("APP/RO.TXT"), "1");
    // Taking away the host's write permission is what makes the file read-only to the platform,
    // seen below as a missing _S_IWRITE.
    chmod(Host("APP/RO.TXT").c_str(), 0444);
    struct _stat st;
    // The lower-case path must find the upper-case host file, because names on the drive ignore
    // case.
    ASSERT_EQ(_stat("c:\\app\\prog.exe", &st), 0);
    EXPECT_EQ(st.st_size, 5);
    EXPECT_EQ(st.st_mode & _S_IFMT, _S_IFREG);
    EXPECT_TRUE(st.st_mode & _S_IWRITE);
    EXPECT_TRUE(st.st_mode & _S_IEXEC);
    struct stat host;
    // The time is compared with the host's own record, as the moment the file was written is not
    // known in advance.
    stat(Host("APP/PROG.EXE").c_str(), &host);
    EXPECT_EQ(st.st_mtime, host.st_mtime);
    ASSERT_EQ(_stat("C:\\APP\\RO.TXT", &st), 0);
    EXPECT_FALSE(st.st_mode & _S_IWRITE);
    ASSERT_EQ(_stat("C:\\APP", &st), 0);
    EXPECT_EQ(st.st_mode & S_IFDIR, S_IFDIR);
    ASSERT_EQ(_stat("C:\\", &st), 0);
    // A trailing backslash is accepted for the root above but not for another directory, a
    // wildcard is not expanded, and drive Q is not part of the desktop. All of these report the
    // same error.
    const char *missing[] = {"C:\\APP\\NONE.TXT", "C:\\APP\\", "C:\\APP\\*.EXE", "Q:\\X"};
    for (const char *path : missing) {
        // Clearing errno keeps the ENOENT of an earlier path from passing for this one's.
        errno = 0;
        EXPECT_EQ(_stat(path, &st), -1) << path;
        EXPECT_EQ(errno, ENOENT) << path;
    }
}

// A "stat" fault makes _stat fail with the runtime's errno for the error.
TEST_F(System, StatFailsWithTheErrnoOfAFault) {
    const struct {
        const char *result;
        int error;
    } cases[] = {{"fail", EACCES},     {"in use", EACCES},  {"not found", ENOENT},
                 {"error 21", EACCES}, {"error 8", ENOMEM}, {"error 87", EINVAL}};
    for (const auto &c : cases) {
        // Each case starts from a reset desktop, so that the fault of the case before it cannot
        // answer for this one.
        w32test::ResetDesktop();
        Load(std::string("[faults]\nstat C:\\APP* = ") + c.result + "\n");
        support::WriteFile(Host("APP/F.TXT"), "1");
        struct _stat st;
        errno = 0;
        EXPECT_EQ(_stat("c:\\app\\f.txt", &st), -1) << c.result;
        EXPECT_EQ(errno, c.error) << c.result;
        // The root does not match the pattern C:\APP*, so it must still succeed; the fault is
        // confined to the paths it names.
        EXPECT_EQ(_stat("C:\\", &st), 0) << c.result;
    }
}

// As the platform's runtime: a drive letter alone is not found; a drive-relative
// name is looked up in the drive's current directory (here C:\APP).
TEST_F(System, StatOfDriveRelativeNames) {
    Load("current dir = C:\\APP\n");
    support::WriteFile(Host("APP/SUB/F.TXT"), "12");
    struct _stat st;
    // The type is compared only for names that are found. C:F.TXT fails although APP\SUB holds an
    // F.TXT, because only the current directory itself is searched; C:..\APP climbs to the root
    // and comes back down.
    const struct {
        const char *path;
        int result;
        unsigned type;
    } cases[] = {
        {"C:", -1, 0},
        {"c:", -1, 0},
        {"C:.", 0, _S_IFDIR},
        {"C:SUB", 0, _S_IFDIR},
        {"C:SUB\\F.TXT", 0, _S_IFREG},
        {"C:F.TXT", -1, 0},
        {"C:..\\APP", 0, _S_IFDIR},
    };
    for (const auto &c : cases) {
        errno = 0;
        EXPECT_EQ(_stat(c.path, &st), c.result) << c.path;
        if (c.result == 0) {
            EXPECT_EQ(st.st_mode & _S_IFMT, c.type) << c.path;
        } else {
            EXPECT_EQ(errno, ENOENT) << c.path;
        }
    }
}

TEST_F(System, AnsiCharacterClassesAndUpperCase) {
    const struct {
        unsigned char c;
        bool alpha, alnum;
        unsigned char upper;
    } cases[] = {
        {'a', true, true, 'A'},   {'Z', true, true, 'Z'},     {'5', false, true, '5'},    {'_', false, false, '_'},
        {' ', false, false, ' '}, {0xE9, true, true, 0xC9},   {0xFF, true, true, 0x9F},   {0x9A, true, true, 0x8A},
        {0xDF, true, true, 0xDF}, {0xD7, false, false, 0xD7}, {0xF7, false, false, 0xF7}, {0xA9, false, false, 0xA9},
        // The superscript digits count as digits of the code page.
        {0xB2, false, true, 0xB2}, {0xB3, false, true, 0xB3}, {0xB9, false, true, 0xB9},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsCharAlphaA((CHAR)c.c) != 0, c.alpha) << (int)c.c;
        EXPECT_EQ(IsCharAlphaNumericA((CHAR)c.c) != 0, c.alnum) << (int)c.c;
        EXPECT_EQ((unsigned char)(uintptr_t)CharUpperA((LPSTR)(uintptr_t)c.c), c.upper) << (int)c.c;
    }
    char text[] = "c:\\program files\\\xe9t\xe9";
    EXPECT_EQ(CharUpperBuffA(text, 6), 6u);
    EXPECT_STREQ(text, "C:\\PROgram files\\\xe9t\xe9");
    EXPECT_STREQ(CharUpperA(text), "C:\\PROGRAM FILES\\\xc9T\xc9");
}

TEST_F(System, EachProgramGetsItsVersionWordAndTheClocksTicks) {
    EXPECT_EQ(GetVersion(), 0xC0000A04u);
    // The version word is picked by this variable at the time of the call: the same process gets
    // the setup word without it and the probe word with it. It is unset again so that later tests
    // do not run in the other role.
    setenv("W32_ROLE", "started", 1);
    EXPECT_EQ(GetVersion(), 0x0A03u);
    unsetenv("W32_ROLE");
    DWORD before = GetTickCount();
    Sleep(1500);
    // Exact equality is possible because the ticks come from the desktop's clock, which Sleep
    // moves on by just the time asked for.
    EXPECT_EQ(GetTickCount() - before, 1500u);
}

// The environment is the desktop's: names without regard to case; a buffer too
// small gets the room needed, zero included; a missing name says so.
TEST_F(System, EnvironmentVariablesComeFromTheDesktop) {
    Load("[environment]\nOS = Windows_NT\n");
    char value[16];
    std::memset(value, 'x', sizeof value);
    EXPECT_EQ(GetEnvironmentVariableA("os", value, sizeof value), 10u);
    EXPECT_STREQ(value, "Windows_NT");
    EXPECT_EQ(GetEnvironmentVariableA("OS", value, 10), 11u);
    EXPECT_EQ(GetEnvironmentVariableA("OS", value, 11), 10u);
    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariableA("WINDIR_NOT_SET", value, sizeof value), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ENVVAR_NOT_FOUND);
}

TEST_F(System, ANamedMutexIsHeldWhileItsHandleIsOpen) {
    HANDLE first = CreateMutexA(NULL, FALSE, "SetupSingleInstance");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    // Mutex names ignore case too. The second call still returns a usable handle; only the last
    // error tells that the name existed.
    HANDLE second = CreateMutexA(NULL, FALSE, "setupsingleinstance");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    // Closing this handle must not free the name, as the first one is still open; the child
    // process below depends on that.
    CloseHandle(second);
    // Another process of the desktop finds the name taken.
    pid_t child = fork();
    if (child == 0) {
        Load("");  // the process forgets what it had: only the desktop can tell
        HANDLE other = CreateMutexA(NULL, FALSE, "SetupSingleInstance");
        // The child reports through its exit status, since a failed expectation in it would not
        // reach the parent. _exit also keeps it from running the rest of the test program.
        _exit(other && GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1);
    }
    // The starting value does not read as a normal exit, so a failed waitpid cannot pass for
    // success.
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    CloseHandle(first);
    // With the last handle closed the name is free, and the last error of 0 shows that the mutex
    // was created anew.
    HANDLE third = CreateMutexA(NULL, FALSE, "SetupSingleInstance");
    EXPECT_EQ(GetLastError(), 0u);
    CloseHandle(third);
}

}  // namespace

namespace {

// A waiter sees a process end once it is gone or only its exit status is left;
// a running one makes the wait time out on the desktop's clock; only process
// handles can be waited for.
TEST_F(System, WaitingForAProcessToEnd) {
    pid_t ended = fork();
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    HANDLE zombie = nullptr;
    // The attempts are bounded so that the test cannot hang here. Coming out with no handle is
    // accepted as well.
    for (int tries = 0; tries < 2000 && !zombie; tries++) zombie = OpenProcess(SYNCHRONIZE, FALSE, (DWORD)ended);
    // Between fork and the exit it may be open or already seen as ended.
    if (zombie) {
        EXPECT_EQ(WaitForSingleObject(zombie, 5000), (DWORD)WAIT_OBJECT_0);
        EXPECT_TRUE(CloseHandle(zombie));
    }
    // Collecting the exit status removes the last trace of the child, so that the next OpenProcess
    // finds nothing under its number.
    waitpid(ended, nullptr, 0);
    EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, (DWORD)ended), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);

    // The test's own process is certain to be still running, so a wait for it can end only by the
    // timeout.
    HANDLE self = OpenProcess(SYNCHRONIZE, FALSE, GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    DWORD before = GetTickCount();
    EXPECT_EQ(WaitForSingleObject(self, 40), (DWORD)WAIT_TIMEOUT);
    EXPECT_EQ(GetTickCount() - before, 40u);
    EXPECT_TRUE(CloseHandle(self));

    HANDLE mutex = CreateMutexA(nullptr, FALSE, "WAITER");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), (DWORD)WAIT_FAILED);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    CloseHandle(mutex);
}

// A delete put off until the restart is recorded and leaves the file in place;
// a missing file, a fault and any other form of the call fail.
TEST_F(System, DeleteAtRestart) {
    support::WriteFile(Host("TEMP/COPY.EXE"), "image");
    support::WriteFile(Host("TEMP/KEPT.EXE"), "image");
    // The files written above stay, as Load keeps the same sandbox. The fault is of the "rename"
    // kind and yet also governs a delete put off until the restart.
    Load("[faults]\nrename C:\\TEMP\\KEPT.EXE = fail\n");
    struct Case {
        const char *path, *to;
        DWORD flags, error;
    } cases[] = {
        {"C:\\TEMP\\COPY.EXE", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT, 0},
        {"C:\\TEMP\\GONE.EXE", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT, ERROR_FILE_NOT_FOUND},
        {"C:\\TEMP\\KEPT.EXE", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT, ERROR_ACCESS_DENIED},
        {"C:\\TEMP\\COPY.EXE", "C:\\TEMP\\NEW.EXE", MOVEFILE_REPLACE_EXISTING, ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        BOOL done = MoveFileExA(c.path, c.to, c.flags);
        // A successful call counts as 0, so the last error is read only after a failure, when it
        // means something.
        EXPECT_EQ(done ? 0u : GetLastError(), c.error) << c.path;
    }
    // COPY.EXE is named by the first and the last case, so this shows both that the recorded
    // delete was not carried out and that the refused rename did not move the file.
    EXPECT_EQ(Read("TEMP/COPY.EXE"), "image");
    EXPECT_FALSE(support::Exists(Host("TEMP/NEW.EXE")));
}

}  // namespace
