// The kernel's files: OpenFile and its error codes, sharing, the 16-bit file
// calls, faults, moves, deletes, directories, times, temporary names, disk space.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include <windows.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "w32test.h"
#include "tests/support/host_files.h"
#include "tests/support/recorded.h"
#include "tests/realplatform/file_error_cases.h"

namespace {

// Win32 file, directory, disk and memory calls run here against a sandbox directory on the host,
// and the results are checked through those same calls or by looking at the host's files. A
// desktop description maps drive C to the sandbox's c directory and can add faults, limits and
// directory names; a test calls Load again when it needs more than the plain one. Put and Host
// work on the host's side, so they prepare and inspect files without passing through the calls
// under test. The last error is read straight after the call that set it, since a later call may
// overwrite it. The desktop is reset after each test, so one description does not reach into the
// next test.
class Files : public ::testing::Test {
protected:
    // The directory has to exist before Load, which hands its path to the desktop as the place
    // where the drives lie.
    void SetUp() override {
        sandbox = support::NewDirectory("files");
        Load("");
    }
    void TearDown() override { w32test::ResetDesktop(); }
    void Load(const std::string &more) {
        w32test::LoadDesktop("[desktop]\ndrive C = c\nprogram = C:\\SETUP\\SETUP.EXE\ntemp = C:\\TEMP\n" + more,
                             sandbox);
    }
    // Takes a path below drive C with forward slashes: APP/X.TXT is C:\APP\X.TXT to the program
    // and sandbox/c/APP/X.TXT to the host.
    std::string Host(const std::string &relative) { return sandbox + "/c/" + relative; }
    void Put(const std::string &relative, const std::string &content) { support::WriteFile(Host(relative), content); }
    std::string sandbox;
};

// The install's file calls give the real platform's codes, on a short path and
// on one of 200 characters, and OpenFile's on the short one.
TEST_F(Files, TheInstallsFileCallsGiveThePlatformsErrorCodes) {
    support::MakeDirs(Host("FILEERR"));
    EXPECT_EQ(file_errors::RunCases("C:\\FILEERR", false, stdout), 0);
}

TEST_F(Files, OpenFileReportsThePlatformsErrorCodes) {
    Put("APP/README.TXT", "hello");
    Put("APP/LOCKED.DAT", "x");
    // The write permission is taken away on the host, and the calls have to turn that into
    // ERROR_ACCESS_DENIED for writing, creating over the file and deleting it, while reading still
    // works.
    chmod(Host("APP/LOCKED.DAT").c_str(), 0444);
    // The rows run in order on the same files. The refused create and delete of LOCKED.DAT must
    // leave it in place, or the row that reads it afterwards would fail. A missing file in a
    // directory that exists and a missing directory or drive give different codes.
    const struct {
        const char *path;
        UINT style;
        WORD error;  // 0: success
    } cases[] = {
        {"C:\\APP\\README.TXT", OF_EXIST, 0},
        {"c:\\app\\readme.txt", OF_READ, 0},
        {"C:\\APP\\MISSING.TXT", OF_EXIST, ERROR_FILE_NOT_FOUND},
        {"C:\\NODIR\\MISSING.TXT", OF_EXIST, ERROR_PATH_NOT_FOUND},
        {"C:\\NODIR\\NEW.TXT", OF_CREATE | OF_WRITE, ERROR_PATH_NOT_FOUND},
        {"Q:\\ANY.TXT", OF_EXIST, ERROR_PATH_NOT_FOUND},
        {"C:\\APP", OF_READ, ERROR_ACCESS_DENIED},
        {"C:\\APP\\LOCKED.DAT", OF_WRITE, ERROR_ACCESS_DENIED},
        {"C:\\APP\\LOCKED.DAT", OF_CREATE | OF_WRITE, ERROR_ACCESS_DENIED},
        {"C:\\APP\\LOCKED.DAT", OF_DELETE, ERROR_ACCESS_DENIED},
        {"C:\\APP\\LOCKED.DAT", OF_READ, 0},
        {"C:\\APP\\MISSING.TXT", OF_DELETE, ERROR_FILE_NOT_FOUND},
        {"C:\\APP\\BAD?.TXT", OF_EXIST, ERROR_INVALID_NAME},
    };
    for (const auto &c : cases) {
        OFSTRUCT of;
        HFILE h = OpenFile(c.path, &of, c.style);
        if (c.error == 0) {
            EXPECT_NE(h, HFILE_ERROR) << c.path;
            // OF_EXIST closes the file again before OpenFile returns, so its result is no handle
            // to close. The other successful rows leave a file open, which would disturb later
            // rows on the same path.
            if (!(c.style & OF_EXIST) && h != HFILE_ERROR) _lclose(h);
        } else {
            EXPECT_EQ(h, HFILE_ERROR) << c.path;
            // A failure is reported twice, in the structure and as the last error, and both must
            // agree.
            EXPECT_EQ(of.nErrCode, c.error) << c.path;
            EXPECT_EQ(GetLastError(), (DWORD)c.error) << c.path;
        }
    }
}

TEST_F(Files, OpenFileFillsThePathAndRefusesPathsTheStructureCannotHold) {
    Put("APP/README.TXT", "hello");
    OFSTRUCT of;
    ASSERT_NE(OpenFile("c:\\app\\.\\readme.txt", &of, OF_EXIST), HFILE_ERROR);
    // The path is made full and the "." step is dropped. The drive letter becomes a capital, but
    // the other letters stay as the caller wrote them, not as the host spells README.TXT.
    EXPECT_STREQ(of.szPathName, "C:\\app\\readme.txt");
    EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
    // This makes 3 + 130 + 6 = 139 characters, more than the 128 bytes of szPathName. The
    // directory does not exist either, so the length must be judged before the path is looked up,
    // or the code would be ERROR_PATH_NOT_FOUND.
    std::string deep = "C:\\" + std::string(130, 'D') + "\\X.TXT";
    EXPECT_EQ(OpenFile(deep.c_str(), &of, OF_CREATE | OF_WRITE), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(Files, CreateWriteSeekReadRoundTrip) {
    // Creating a file does not create its directory, so this placeholder brings APP into being
    // first.
    support::WriteFile(Host("APP/.keep"), "");
    OFSTRUCT of;
    HFILE h = OpenFile("C:\\APP\\DATA.BIN", &of, OF_CREATE | OF_WRITE | OF_SHARE_EXCLUSIVE);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lwrite(h, "abcdef", 6), 6u);
    // The zeros serve as the terminator later: the read of "cdef" fills four bytes and buf[4] is
    // still 0 when the string is compared.
    char buf[8] = {0};
    EXPECT_EQ(_lread(h, buf, 2), (UINT)HFILE_ERROR);  // opened for writing only
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_EQ(_lclose(h), 0);
    // Closing ends the handle, so a second close of the same value is an error and not a silent
    // success.
    EXPECT_EQ(_lclose(h), HFILE_ERROR);

    h = _lopen("C:\\APP\\DATA.BIN", OF_READ | OF_SHARE_DENY_WRITE);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_llseek(h, 0, FILE_END), 6);
    EXPECT_EQ(_llseek(h, 2, FILE_BEGIN), 2);
    // Six bytes less the two skipped leave four, so a request for eight comes back short. The next
    // read, at the end of the file, gives 0, which is different from HFILE_ERROR.
    EXPECT_EQ(_lread(h, buf, 8), 4u);
    EXPECT_STREQ(buf, "cdef");
    EXPECT_EQ(_lread(h, buf, 8), 0u);
    // The pointer stands at 6, so ten back would be position -4, which is refused.
    EXPECT_EQ(_llseek(h, -10, FILE_CURRENT), HFILE_ERROR);
    _lclose(h);
    EXPECT_EQ(support::ReadFile(Host("APP/DATA.BIN")), "abcdef");
}

// The pointer's high word: a position past 4 GiB (a sparse file on the host),
// read back through the same handle as an HFILE; without the high word a
// position must fit 32 bits. A low word of all ones is a success only by the
// last error.
TEST_F(Files, SetFilePointerMovesPast4GiBWithItsHighWord) {
    // This is 0x5FFFFFFFF: high word 5 and a low word of all ones, the value that SetFilePointer
    // also returns for a failure.
    const uint64_t far = (5ull << 32) + 0xFFFFFFFFull;
    support::WriteFile(Host("BIG.BIN"), "start");
    // One byte more than far gives a length of 0x600000000, 24 GiB, with far as its last byte.
    // Extending by truncate leaves a hole, so the host need not store those bytes.
    ASSERT_EQ(truncate(Host("BIG.BIN").c_str(), (off_t)(far + 1)), 0);
    HANDLE file = CreateFileA("C:\\BIG.BIN", GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HFILE same = (HFILE)(INT_PTR)file;
    LONG high = (LONG)(far >> 32);
    // A stale error is planted on purpose: the next call returns 0xFFFFFFFF although it succeeds,
    // and the caller can tell so only if the call sets the last error to NO_ERROR.
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetFilePointer(file, (LONG)(DWORD)far, &high, FILE_BEGIN), 0xFFFFFFFFu);
    EXPECT_EQ(high, 5);
    EXPECT_EQ(GetLastError(), (DWORD)NO_ERROR);
    // The byte goes to the last position of the file, so the length stays 0x600000000 and the seek
    // from the end below can be worked out from it.
    EXPECT_EQ(_lwrite(same, "!", 1), 1u);
    // High word -1 and low word -2 together are the 64-bit distance -2. From 0x600000000 that
    // leads to 0x5FFFFFFFE, hence high 5 and low 0xFFFFFFFE.
    high = -1;
    EXPECT_EQ(SetFilePointer(file, -2, &high, FILE_END), 0xFFFFFFFEu);  // back over the byte written
    EXPECT_EQ(high, 5);
    char got[2] = {};
    EXPECT_EQ(_lread(same, got, 2), 2u);
    // The length is given because the first byte is a zero from the hole, which would otherwise
    // end the string at once.
    EXPECT_EQ(std::string(got, 2), std::string("\0!", 2));
    high = 0;
    // Position 2 of "start" is the "a", and reading two bytes moves the pointer to 4; the relative
    // move by 3 then gives 7.
    EXPECT_EQ(SetFilePointer(file, 2, &high, FILE_BEGIN), 2u);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(_lread(same, got, 2), 2u);
    EXPECT_EQ(std::string(got, 2), "ar");
    EXPECT_EQ(SetFilePointer(file, 3, NULL, FILE_CURRENT), 7u);
    // Refusals leave the pointer where it was.
    EXPECT_EQ(SetFilePointer(file, -8, NULL, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NEGATIVE_SEEK);
    // With a low word of 0 this is minus 4 GiB from the start. The sign sits in the high word, so
    // both words have to be joined before the check for a negative position.
    high = -1;
    EXPECT_EQ(SetFilePointer(file, 0, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(file, 0, NULL, FILE_END), INVALID_SET_FILE_POINTER);  // past 32 bits
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    // 7 is none of the three starting points FILE_BEGIN, FILE_CURRENT and FILE_END.
    EXPECT_EQ(SetFilePointer(file, 0, NULL, 7), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    // Still 7, as before the four refused calls.
    EXPECT_EQ(SetFilePointer(file, 0, NULL, FILE_CURRENT), 7u);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(SetFilePointer(file, 0, NULL, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    std::remove(Host("BIG.BIN").c_str());
}

TEST_F(Files, ShareModesDecideWhoElseMayOpen) {
    Put("APP/SETUP.EXE", "program");
    // Both sides must agree: the first opener's share mode has to allow the second's access, and
    // the second's share mode has to allow the access the first already holds. In the third row
    // the first allows reading, yet the second fails because it wants the file to itself while the
    // first is reading.
    const struct {
        int first;
        int second;
        bool secondOpens;
    } cases[] = {
        {OF_READ | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_WRITE, true},
        {OF_READ | OF_SHARE_DENY_WRITE, OF_WRITE | OF_SHARE_DENY_NONE, false},
        {OF_READ | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_EXCLUSIVE, false},
        {OF_READ | OF_SHARE_EXCLUSIVE, OF_READ, false},
        {OF_READ | OF_SHARE_DENY_NONE, OF_READWRITE | OF_SHARE_DENY_NONE, true},
        {OF_WRITE | OF_SHARE_DENY_READ, OF_READ | OF_SHARE_DENY_NONE, false},
        {OF_READ, OF_READ, true},
    };
    for (const auto &c : cases) {
        HFILE a = _lopen("C:\\APP\\SETUP.EXE", c.first);
        ASSERT_NE(a, HFILE_ERROR);
        // The other spelling must lead to the same file, or the share modes of the two handles
        // would not be compared.
        HFILE b = _lopen("c:\\app\\setup.exe", c.second);
        EXPECT_EQ(b != HFILE_ERROR, c.secondOpens) << c.first << " then " << c.second;
        if (b != HFILE_ERROR)
            _lclose(b);
        else
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
        // A handle left open here would take part in the share check of the next row.
        _lclose(a);
    }
    // An open file can be neither deleted nor renamed.
    HFILE a = _lopen("C:\\APP\\SETUP.EXE", OF_READ | OF_SHARE_DENY_WRITE);
    OFSTRUCT of;
    EXPECT_EQ(OpenFile("C:\\APP\\SETUP.EXE", &of, OF_DELETE), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileA("C:\\APP\\SETUP.EXE", "C:\\APP\\OTHER.EXE"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    _lclose(a);
    // The same delete works once the handle is closed, which shows that the open handle alone
    // caused the refusal.
    EXPECT_NE(OpenFile("C:\\APP\\SETUP.EXE", &of, OF_DELETE), HFILE_ERROR);
    // The file held "program", so reading nothing back means that it is gone from the host.
    EXPECT_FALSE(support::ReadFile(Host("APP/SETUP.EXE")).size());
}

TEST_F(Files, DesktopFaultsMakeOperationsFail) {
    // A fault line names an operation, a path that may hold wildcards and a result; "after N" lets
    // N bytes through first. "fail" comes out as a different code by operation: a read fault for
    // reading, access denied for deleting and renaming.
    Load(
        "[faults]\n"
        "write C:\\APP\\ZLINSTAL.* after 10 = disk full\n"
        "read C:\\APP\\ARCHIVE.BIN after 4 = fail\n"
        "file C:\\WINDOWS\\SYSTEM\\INUSE.DLL = in use\n"
        "file C:\\APP\\RO.TXT = read-only\n"
        "delete C:\\APP\\KEEP.TXT = fail\n"
        "rename C:\\APP\\STUCK.TMP = fail\n"
        "mkdir C:\\NOPE = fail\n");
    Put("APP/ARCHIVE.BIN", "0123456789");
    Put("WINDOWS/SYSTEM/INUSE.DLL", "dll");
    Put("APP/RO.TXT", "ro");
    Put("APP/KEEP.TXT", "keep");
    Put("APP/STUCK.TMP", "tmp");

    OFSTRUCT of;
    HFILE h = OpenFile("C:\\APP\\ZLINSTAL.000", &of, OF_CREATE | OF_WRITE);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lwrite(h, "12345678", 8), 8u);
    // Eight of the ten bytes are used, so two of these eight still fit. The call reports the short
    // count and sets the last error as well; with no room left, the next write returns
    // HFILE_ERROR.
    EXPECT_EQ(_lwrite(h, "12345678", 8), 2u);  // the disk fills after 10 bytes
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DISK_FULL);
    EXPECT_EQ(_lwrite(h, "1", 1), (UINT)HFILE_ERROR);
    _lclose(h);
    EXPECT_EQ(support::ReadFile(Host("APP/ZLINSTAL.000")), "1234567812");

    char buf[16];
    h = _lopen("C:\\APP\\ARCHIVE.BIN", OF_READ);
    EXPECT_EQ(_lread(h, buf, 3), 3u);
    // The first read took three bytes and this one would reach six, past the limit of four. Unlike
    // a write at its limit, it fails as a whole and does not hand over the one byte before the
    // limit.
    EXPECT_EQ(_lread(h, buf, 3), (UINT)HFILE_ERROR);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_READ_FAULT);
    _lclose(h);

    const struct {
        const char *path;
        UINT style;
        WORD error;
    } opens[] = {
        {"C:\\WINDOWS\\SYSTEM\\INUSE.DLL", OF_READ, ERROR_SHARING_VIOLATION},
        {"C:\\WINDOWS\\SYSTEM\\INUSE.DLL", OF_DELETE, ERROR_SHARING_VIOLATION},
        {"C:\\APP\\RO.TXT", OF_WRITE, ERROR_ACCESS_DENIED},
        {"C:\\APP\\KEEP.TXT", OF_DELETE, ERROR_ACCESS_DENIED},
    };
    for (const auto &c : opens) {
        EXPECT_EQ(OpenFile(c.path, &of, c.style), HFILE_ERROR) << c.path;
        EXPECT_EQ(of.nErrCode, c.error) << c.path;
    }
    // Put left the host's file writable, so this attribute comes from the fault line and not from
    // the host's permissions.
    EXPECT_EQ(GetFileAttributesA("C:\\APP\\RO.TXT") & FILE_ATTRIBUTE_READONLY, (DWORD)FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(MoveFileA("C:\\APP\\STUCK.TMP", "C:\\APP\\STUCK.WAV"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_FALSE(CreateDirectoryA("C:\\NOPE", NULL));
    // A directory that no rule names is still created, so the mkdir fault is tied to its path.
    EXPECT_TRUE(CreateDirectoryA("C:\\YES", NULL));
}

TEST_F(Files, MovesDeletesAndDirectoriesFollowThePlatform) {
    Put("TEMP/ZLX1.TMP", "probe");
    Put("TEMP/OTHER.EXE", "other");
    // A move does not replace an existing target. The source stays where it was, and the next move
    // depends on that.
    EXPECT_FALSE(MoveFileA("C:\\TEMP\\ZLX1.TMP", "C:\\TEMP\\OTHER.EXE"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileA("C:\\TEMP\\ZLX1.TMP", "C:\\TEMP\\ZLX1.EXE"));
    EXPECT_EQ(support::ReadFile(Host("TEMP/ZLX1.EXE")), "probe");
    // The source has been renamed away, so the missing name decides the code even though the
    // target would be free.
    EXPECT_FALSE(MoveFileA("C:\\TEMP\\ZLX1.TMP", "C:\\TEMP\\AGAIN.EXE"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(MoveFileA("C:\\TEMP\\ZLX1.EXE", "C:\\NODIR\\ZLX1.EXE"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);

    EXPECT_TRUE(CreateDirectoryA("C:\\APP", NULL));
    EXPECT_FALSE(CreateDirectoryA("c:\\app", NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    // Only the last step of a path is created; as C:\A is missing, the call fails and does not
    // make it on the way.
    EXPECT_FALSE(CreateDirectoryA("C:\\A\\B", NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA("C:\\APP"), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(DeleteFileA("C:\\TEMP\\OTHER.EXE"));
    EXPECT_EQ(GetFileAttributesA("C:\\TEMP\\OTHER.EXE"), INVALID_FILE_ATTRIBUTES);
}

// The hidden attribute is kept and reported with the others; it does not keep a
// file from being deleted.
TEST_F(Files, TheHiddenAttributeIsKept) {
    Put("APP/NOTES.TXT", "x");
    ASSERT_TRUE(SetFileAttributesA("C:\\APP\\NOTES.TXT", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    // The archive attribute was not asked for but is reported for the file all the same; the
    // directory further down does not get it.
    EXPECT_EQ(GetFileAttributesA("C:\\APP\\NOTES.TXT"),
              (DWORD)(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    // The new set replaces the old one, so read-only is gone. That matters for the delete below,
    // which read-only would stop.
    ASSERT_TRUE(SetFileAttributesA("C:\\APP\\NOTES.TXT", FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetFileAttributesA("C:\\APP\\NOTES.TXT"), (DWORD)(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(SetFileAttributesA("C:\\APP", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetFileAttributesA("C:\\APP"), (DWORD)(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(DeleteFileA("C:\\APP\\NOTES.TXT"));
    // FILE_ATTRIBUTE_NORMAL clears what was set, but being a directory is not an attribute that
    // can be taken away.
    ASSERT_TRUE(SetFileAttributesA("C:\\APP", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA("C:\\APP"), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
}

// The current directory is held as on NT: it cannot be removed until the
// program has moved away; relative names follow it.
TEST_F(Files, TheCurrentDirectoryCannotBeRemoved) {
    Put("APP/README.TXT", "x");
    char current[MAX_PATH];
    // The start directory is the one that holds the program, C:\SETUP. A call that succeeds
    // returns the length without the zero, 8; with a buffer of 8 there is no room for the zero, so
    // the answer is 9.
    EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, current), 8u);
    EXPECT_STREQ(current, "C:\\SETUP");
    EXPECT_EQ(GetCurrentDirectoryA(8, current), 9u);  // the room it needs, its zero included
    // The directory must be empty, or its removal below could fail because of the file and prove
    // nothing about the current directory.
    ASSERT_TRUE(DeleteFileA("C:\\APP\\README.TXT"));
    ASSERT_TRUE(SetCurrentDirectoryA("c:\\app\\"));
    // The closing backslash is dropped: "C:\APP" has 6 characters. The text is compared without
    // regard to case, as the call was made in small letters.
    EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, current), 6u);
    EXPECT_EQ(lstrcmpiA(current, "C:\\APP"), 0) << current;
    EXPECT_FALSE(RemoveDirectoryA("C:\\APP"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(CreateDirectoryA("SUB", NULL));  // relative: C:\\APP\\SUB
    EXPECT_EQ(GetFileAttributesA("C:\\APP\\SUB"), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    // Besides testing a relative removal, this empties C:\APP again for the last step.
    EXPECT_TRUE(RemoveDirectoryA("SUB"));
    EXPECT_FALSE(SetCurrentDirectoryA("C:\\NODIR"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    // Once the program stands elsewhere, the removal that was refused before succeeds.
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    EXPECT_TRUE(RemoveDirectoryA("C:\\APP"));
}

TEST_F(Files, FileTimesAreKeptAndReadBack) {
    Put("APP/FILE.DLL", "data");
    FILETIME written;
    // 1997-06-15 13:45:30 in DOS form.
    WORD date = (WORD)(((1997 - 1980) << 9) | (6 << 5) | 15), time = (WORD)((13 << 11) | (45 << 5) | 15);
    ASSERT_TRUE(DosDateTimeToFileTime(date, time, &written));
    // The value counts steps of 100 ns from 1601 and has no time zone shift in it: less the
    // 116444736000000000 steps up to 1970 and divided by 10000000, it is 866382330, the host's
    // time checked below.
    EXPECT_EQ(((uint64_t)written.dwHighDateTime << 32 | written.dwLowDateTime), 125108559300000000ULL);
    FILETIME created = written, accessed = written;
    // The low word is 1668282624, larger than the 10000000 taken off, so nothing has to be
    // borrowed from the high word. With another date that would need checking.
    created.dwLowDateTime -= 10000000;  // a second earlier
    HANDLE h = CreateFileA("C:\\APP\\FILE.DLL", GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(h, &created, &accessed, &written));
    // The handle shares nothing and has to be closed before the rename, since an open file cannot
    // be moved.
    ASSERT_TRUE(CloseHandle(h));

    // Read back through a fresh handle, after a rename (which keeps the times).
    ASSERT_TRUE(MoveFileA("C:\\APP\\FILE.DLL", "C:\\APP\\MOVED.DLL"));
    h = CreateFileA("C:\\APP\\MOVED.DLL", GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    FILETIME c, a, w;
    ASSERT_TRUE(GetFileTime(h, &c, &a, &w));
    CloseHandle(h);
    EXPECT_EQ(c.dwLowDateTime, created.dwLowDateTime);
    EXPECT_EQ(a.dwLowDateTime, accessed.dwLowDateTime);
    EXPECT_EQ(w.dwLowDateTime, written.dwLowDateTime);
    WORD backDate, backTime;
    ASSERT_TRUE(FileTimeToDosDateTime(&w, &backDate, &backTime));
    // DOS times count in steps of two seconds. 30 seconds is stored as 15 and survives the way
    // there and back, which an odd second would not.
    EXPECT_EQ(backDate, date);
    EXPECT_EQ(backTime, time);
    // The write time is also the host's own modification time, so host programs see the same
    // moment.
    struct stat st;
    stat(Host("APP/MOVED.DLL").c_str(), &st);
    EXPECT_EQ(st.st_mtime, 866382330);

    // In turn: month 13, 30 February, hour 24, and a seconds field of 30, which would mean 60
    // seconds. The year field 17 is 1997.
    const struct {
        WORD date, time;
    } invalid[] = {{(WORD)((17 << 9) | (13 << 5) | 1), 0},
                   {(WORD)((17 << 9) | (2 << 5) | 30), 0},
                   {(WORD)((17 << 9) | (1 << 5) | 1), (WORD)(24 << 11)},
                   {(WORD)((17 << 9) | (1 << 5) | 1), 30}};
    for (const auto &d : invalid) EXPECT_FALSE(DosDateTimeToFileTime(d.date, d.time, &w)) << d.date << " " << d.time;
}

// The creation time of a file as GetFileTime gives it.
uint64_t CreationTimeOf(const char *path) {
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    // Starting from zero makes the result 0 when the file cannot be opened, and the expectation
    // below then names the path.
    FILETIME c = {0, 0}, a, w;
    EXPECT_TRUE(h != INVALID_HANDLE_VALUE && GetFileTime(h, &c, &a, &w)) << path;
    CloseHandle(h);
    return (uint64_t)c.dwHighDateTime << 32 | c.dwLowDateTime;
}

void SetCreationTime(const char *path, uint64_t t) {
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    // The 64-bit time is split into low and high words. The two NULLs in the call leave the access
    // and write times as they are.
    FILETIME created = {(DWORD)t, (DWORD)(t >> 32)};
    EXPECT_TRUE(h != INVALID_HANDLE_VALUE && SetFileTime(h, &created, NULL, NULL)) << path;
    CloseHandle(h);
}

// Creation times that another process of the desktop sets, moves or drops are the
// ones read next, however often they were read before.
TEST_F(Files, CreationTimesFollowOtherProcesses) {
    // The second time is one second later, 10000000 steps of 100 ns.
    const uint64_t kFirst = 125108559300000000ULL, kSecond = kFirst + 10000000;
    const struct Case {
        const char *what;
        std::function<void(const std::string &table)> change;  // in another process
        uint64_t oneTime, twoTime;  // of C:\APP\ONE.DLL and C:\APP\TWO.DLL afterwards
    } cases[] = {
        {"a time set", [&](const std::string &) { SetCreationTime("C:\\APP\\ONE.DLL", kSecond); }, kSecond, kFirst},
        {"a file moved away",
         [&](const std::string &) { MoveFileA("C:\\APP\\ONE.DLL", "C:\\APP\\GONE.DLL"); }, 0, kFirst},
        {"the table written anew in its place, as long as before",
         [&](const std::string &table) {
             std::string text = support::ReadFile(table);
             // Each line of the table is a time, a tab and the path below the drive with forward
             // slashes.
             std::string now = std::to_string(kSecond) + "\tAPP/ONE.DLL\n" + std::to_string(kSecond) + "\tAPP/TWO.DLL\n";
             // Blank lines fill the text up to the old length, so a reader that watched only for a
             // shorter table would miss the change.
             now.resize(std::max(now.size(), text.size()), '\n');
             support::WriteFile(table, now);
         },
         kSecond, kSecond},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Put("APP/ONE.DLL", "1");
        Put("APP/TWO.DLL", "2");
        SetCreationTime("C:\\APP\\ONE.DLL", kFirst);
        SetCreationTime("C:\\APP\\TWO.DLL", kFirst);
        // These reads come before the change on purpose: values that this process may now remember
        // have to give way to what the other process does.
        EXPECT_EQ(CreationTimeOf("C:\\APP\\ONE.DLL"), kFirst);
        EXPECT_EQ(CreationTimeOf("C:\\APP\\TWO.DLL"), kFirst);
        const std::string table = sandbox + "/c.created";
        // Output still waiting in the buffers would be copied into the child by fork and could
        // then be written twice.
        fflush(nullptr);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            c.change(table);
            // The child leaves at once, without returning into the test framework, where it would
            // run the remaining checks and tests a second time.
            _exit(0);
        }
        int status = 0;
        // Waiting makes sure that the change is complete before the times are read again.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // 0 in the table means that no creation time is left for the path. The file was moved
        // away, so a new one is put there, and it must not inherit the time recorded for its
        // predecessor.
        if (c.oneTime) {
            EXPECT_EQ(CreationTimeOf("C:\\APP\\ONE.DLL"), c.oneTime);
        } else {
            // Without a time of its own a file's creation time is its write time.
            Put("APP/ONE.DLL", "new");
            EXPECT_NE(CreationTimeOf("C:\\APP\\ONE.DLL"), kFirst);
        }
        EXPECT_EQ(CreationTimeOf("C:\\APP\\TWO.DLL"), c.twoTime);
        // A move is refused when its target exists, so the moved file is cleared away; in the
        // other cases there is nothing to remove.
        unlink((sandbox + "/c/APP/GONE.DLL").c_str());
    }
}

TEST_F(Files, TemporaryNamesFollowThePlatformsPattern) {
    support::WriteFile(Host("TEMP/.keep"), "");
    char path[MAX_PATH];
    EXPECT_EQ(GetTempPathA(MAX_PATH, path), 8u);
    EXPECT_STREQ(path, "C:\\TEMP\\");
    EXPECT_EQ(GetTempPathA(8, path), 9u);  // too small: the size needed

    char name[MAX_PATH];
    // The name takes three letters of the prefix and the number in hexadecimal: ZLX and ABC.
    EXPECT_EQ(GetTempFileNameA("C:\\TEMP\\", "ZLXPROBE", 0xABC, name), 0xABCu);
    EXPECT_STREQ(name, "C:\\TEMP\\ZLXABC.TMP");
    EXPECT_EQ(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);  // a given number creates nothing
    // Only the low 16 bits of the number count, so 0x12345 becomes 2345, and the missing backslash
    // after the directory is put in. A prefix of two letters is not filled up.
    EXPECT_EQ(GetTempFileNameA("C:\\TEMP", "ZL", 0x12345, name), 0x2345u);
    EXPECT_STREQ(name, "C:\\TEMP\\ZL2345.TMP");

    UINT first = GetTempFileNameA(path, "ZLX", 0, name);
    ASSERT_NE(first, 0u);
    std::string firstName = name;
    EXPECT_NE(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);  // number 0: created empty
    // The first file still exists, so its name is taken and the search has to go on to another
    // number.
    UINT second = GetTempFileNameA(path, "ZLX", 0, name);
    EXPECT_NE(second, first);
    EXPECT_NE(firstName, name);
    EXPECT_EQ(GetTempFileNameA("C:\\NOWHERE\\", "ZLX", 0, name), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

TEST_F(Files, DirectoriesProgramAndDiskSpaceComeFromTheDesktop) {
    Load("windows = C:\\WIN95\nsystem = C:\\WIN95\\SYSTEM\nfree C = 120000 KB\n");
    char buf[MAX_PATH];
    EXPECT_EQ(GetWindowsDirectoryA(buf, MAX_PATH), 8u);
    EXPECT_STREQ(buf, "C:\\WIN95");
    // "C:\WIN95\SYSTEM" has 15 characters, and the answer for a buffer that is too small counts
    // the zero as well, giving 16.
    EXPECT_EQ(GetSystemDirectoryA(buf, 5), 16u);
    EXPECT_EQ(GetModuleFileNameA(NULL, buf, MAX_PATH), 18u);
    EXPECT_STREQ(buf, "C:\\SETUP\\SETUP.EXE");
    // Too short a buffer is filled to its end, with no terminator, as on NT.
    memset(buf, 'x', sizeof buf);
    EXPECT_EQ(GetModuleFileNameA(NULL, buf, 6), 6u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    // Six characters of the path fill the space allowed. The seventh is still the x put there
    // before, so neither a zero nor anything else was written past the given size.
    EXPECT_EQ(std::string(buf, 7), "C:\\SETx");

    DWORD spc = 0, bps = 0, freeClusters = 0, total = 0;
    ASSERT_TRUE(GetDiskFreeSpaceA("C:\\", &spc, &bps, &freeClusters, &total));
    // The product is compared and not the cluster count, so this holds whatever cluster size is
    // used.
    EXPECT_EQ((uint64_t)spc * bps * freeClusters, 120000ull * 1024);
    EXPECT_FALSE(GetDiskFreeSpaceA("E:\\", &spc, &bps, &freeClusters, &total));
}

// Clusters of 1 KB unless the desktop gives a drive's size: the free space then
// counts only the whole clusters it holds.
TEST_F(Files, ADrivesClusterSizeComesFromTheDesktop) {
    // Sectors are 512 bytes, so a cluster of 4096 is 8 sectors. 10 KB is 10240 bytes, which holds
    // two such clusters; the remaining 2048 bytes are not reported.
    const struct {
        const char *lines;
        DWORD sectorsPerCluster, freeClusters;
    } cases[] = {
        {"free C = 10 KB\n", 2, 10},
        {"free C = 5120512 bytes\ncluster C = 512\n", 1, 10001},
        {"free C = 10 KB\ncluster C = 4096\n", 8, 2},
        {"free C = 1 MB\ncluster C = 65536\n", 128, 16},
    };
    for (const auto &c : cases) {
        w32test::ResetDesktop();
        Load(c.lines);
        DWORD spc = 0, bps = 0, freeClusters = 0, total = 0;
        ASSERT_TRUE(GetDiskFreeSpaceA("C:\\", &spc, &bps, &freeClusters, &total)) << c.lines;
        EXPECT_EQ(bps, 512u) << c.lines;
        EXPECT_EQ(spc, c.sectorsPerCluster) << c.lines;
        EXPECT_EQ(freeClusters, c.freeClusters) << c.lines;
    }
}

// #N strikes at the N-th call that fits its rule and at no other; every fitting
// rule counts the call, and the first that strikes acts.
TEST_F(Files, AFaultWithANumberStrikesOnlyAtThatCall) {
    Load("[faults]\n"
         "delete C:\\APP\\*.TMP #2 = fail\n"
         "delete C:\\APP\\B.TMP #2 = in use\n"
         "rename C:\\APP\\R.TXT #1 = fail\n"
         "file C:\\APP\\U.TXT #3 = in use\n"
         "alloc * #2 = fail\n");
    Put("APP/A.TMP", "a");
    Put("APP/B.TMP", "b");
    Put("APP/C.TMP", "c");
    Put("APP/R.TXT", "r");
    Put("APP/U.TXT", "u");
    // The first rule counts 1 here, 2 at B.TMP and 3 at B.TMP again. The second rule counts only
    // B.TMP, so it was at 1 when the first one struck and reaches 2 at the next attempt.
    EXPECT_TRUE(DeleteFileA("C:\\APP\\A.TMP"));
    EXPECT_FALSE(DeleteFileA("C:\\APP\\B.TMP"));  // the second *.TMP: the first rule strikes
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileA("C:\\APP\\B.TMP"));  // the second B.TMP: the other rule
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(DeleteFileA("C:\\APP\\B.TMP"));
    EXPECT_TRUE(DeleteFileA("C:\\APP\\C.TMP"));
    EXPECT_FALSE(MoveFileA("C:\\APP\\R.TXT", "C:\\APP\\S.TXT"));
    EXPECT_TRUE(MoveFileA("C:\\APP\\R.TXT", "C:\\APP\\S.TXT"));
    // The in-use state is asked by each open: the third open finds it in use.
    OFSTRUCT of;
    int opened = 0;
    // The index runs from 0, so the third open is i == 2. The one after it succeeds again, which
    // makes three opens in all.
    for (int i = 0; i < 4; ++i) {
        HFILE h = OpenFile("C:\\APP\\U.TXT", &of, OF_READ);
        if (h == HFILE_ERROR) {
            EXPECT_EQ(i, 2);
            EXPECT_EQ(of.nErrCode, ERROR_SHARING_VIOLATION);
            continue;
        }
        ++opened;
        _lclose(h);
    }
    EXPECT_EQ(opened, 3);
    HGLOBAL a = GlobalAlloc(GMEM_FIXED, 4);
    EXPECT_NE(a, nullptr);
    // The second allocation is struck whatever its size, and the third shows that the fault has
    // passed.
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 4), nullptr);
    HGLOBAL c = GlobalAlloc(GMEM_FIXED, 4);
    EXPECT_NE(c, nullptr);
    GlobalFree(a);
    GlobalFree(c);
}

TEST_F(Files, ANumberThatIsNoNumberIsRefused) {
    EXPECT_EXIT(
        {
            w32test::ResetDesktop();
            Load("[faults]\nmkdir C:\\X #0 = fail\n");
            CreateDirectoryA("C:\\X", NULL);
        },
        testing::ExitedWithCode(70), "line 6: #N wants a number from 1");
}

// With "fault points = record" each call that a fault could strike is in the
// transcript, with what it is about; a fault line names it back.
TEST_F(Files, TheFaultPointsOfARunAreRecorded) {
    Load("fault points = record\n");
    Put("APP/A.TXT", "a");
    EXPECT_TRUE(DeleteFileA("C:\\APP\\A.TXT"));
    CreateDirectoryA("C:\\NEW", NULL);
    WritePrivateProfileStringA("S", "K", "V", "C:\\APP\\X.INI");
    std::vector<std::string> points;
    // Each event is put back into the form of a fault line, as in "file C:\APP\A.TXT = in use".
    // The whole list is compared, so the order matters too: one delete meets three points, its own
    // and the two states of the file.
    for (const support::Event &e : support::RecordedEvents("fault point"))
        points.push_back(e.Text("op") + " " + e.Text("at") + (e.Text("as").empty() ? "" : " = " + e.Text("as")));
    EXPECT_EQ(points, (std::vector<std::string>{"delete C:\\APP\\A.TXT", "file C:\\APP\\A.TXT = in use",
                                                 "file C:\\APP\\A.TXT = read-only", "mkdir C:\\NEW",
                                                 "ini C:\\APP\\X.INI"}));
}

// A line "by PROGRAM" fits only the calls of a program that appears where it says,
// and counts only those; each recorded point names the program that met it.
TEST_F(Files, AFaultByAProgramStrikesOnlyThere) {
    // The test runs as C:\SETUP\SETUP.EXE, which fits the first rule's program. The second rule
    // has no number and would strike the very first delete if its program were not taken into
    // account.
    Load("fault points = record\n[faults]\ndelete C:\\APP\\* #2 by C:\\SETUP\\S*.EXE = fail\n"
         "delete C:\\APP\\* by C:\\TEMP\\*.TMP = fail\n");
    Put("APP/A.TXT", "a");
    Put("APP/B.TXT", "b");
    Put("APP/C.TXT", "c");
    EXPECT_TRUE(DeleteFileA("C:\\APP\\A.TXT"));
    EXPECT_FALSE(DeleteFileA("C:\\APP\\B.TXT"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_TRUE(DeleteFileA("C:\\APP\\B.TXT"));
    EXPECT_TRUE(DeleteFileA("C:\\APP\\C.TXT"));
    std::vector<support::Event> points = support::RecordedEvents("fault point");
    // With no points recorded, the loop below would check nothing and still pass.
    ASSERT_FALSE(points.empty());
    for (const support::Event &e : points) EXPECT_EQ(e.Text("by"), "C:\\SETUP\\SETUP.EXE");
}

// A read or write fault of the N-th handle on a path strikes that handle only,
// with the fault's error: the handle looks at the faults once.
TEST_F(Files, ATransferFaultOfTheNthHandleGivesItsError) {
    Load("[faults]\nread C:\\APP\\A.TXT after 4 #2 = fail\nwrite C:\\APP\\B.TXT after 3 #2 = disk full\n");
    Put("APP/A.TXT", "abcdefgh");
    char buffer[16];
    for (int handle = 1; handle <= 3; handle++) {
        HFILE file = _lopen("C:\\APP\\A.TXT", OF_READ);
        ASSERT_NE(file, HFILE_ERROR);
        // The read asks for 16 bytes and would cross the limit of 4 on the second handle, so it
        // fails there; the other two handles get the whole file of 8.
        UINT read = _lread(file, buffer, sizeof buffer);
        if (handle == 2) {
            EXPECT_EQ(read, (UINT)HFILE_ERROR);
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_READ_FAULT);
        } else {
            EXPECT_EQ(read, 8u) << handle;
        }
        _lclose(file);
    }
    for (int handle = 1; handle <= 3; handle++) {
        // Each round creates the file anew, so the three writes start from an empty file. On the
        // second handle three of the five bytes fit before the disk counts as full.
        HFILE file = _lcreat("C:\\APP\\B.TXT", 0);
        ASSERT_NE(file, HFILE_ERROR);
        UINT written = _lwrite(file, "12345", 5);
        EXPECT_EQ(written, handle == 2 ? 3u : 5u) << handle;
        if (handle == 2) {
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_DISK_FULL);
        }
        _lclose(file);
    }
}

// One look at a directory gives every name that fits, in the order of the names;
// a "find" fault makes the look fail.
TEST_F(Files, FindingTheNamesThatFitAPattern) {
    Load("[faults]\nfind C:\\BAD\\* = fail\n");
    Put("APP/ZLINSTAL.001", "1");
    Put("APP/zlinstal.000", "00");
    Put("APP/ZLINSTAL", "none");
    Put("APP/ZLINSTALX.000", "x");
    Put("APP/OTHER.TXT", "o");
    Put("BAD/ZLINSTAL.000", "b");
    chmod(Host("APP/ZLINSTAL.001").c_str(), 0444);
    WIN32_FIND_DATAA data;
    // The pattern also takes the name without an extension and the one in small letters, but not
    // ZLINSTALX.000, whose part before the dot is longer.
    HANDLE search = FindFirstFileA("C:\\APP\\ZLINSTAL.*", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::string> names = {data.cFileName};
    // Four bytes is the length of "none", so the data belongs to ZLINSTAL, the first name in
    // order.
    EXPECT_EQ(data.nFileSizeLow, 4u);
    while (FindNextFileA(search, &data)) {
        names.push_back(data.cFileName);
        if (names.back() == "ZLINSTAL.001") {
            EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
        }
    }
    // The last error tells the end of the list from a search that broke off.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    // The order is by character code and not by letter: capitals come first, so "ZLINSTAL.001"
    // stands before "zlinstal.000".
    EXPECT_EQ(names, (std::vector<std::string>{"ZLINSTAL", "ZLINSTAL.001", "zlinstal.000"}));
    EXPECT_FALSE(FindClose(search));
    EXPECT_EQ(FindFirstFileA("C:\\APP\\NONE.*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA("C:\\NODIR\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA("C:\\BAD\\ZLINSTAL.*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
}

// A found name carries the attributes that GetFileAttributesA gives it: a hidden
// file (the host's sticky bit) is found as hidden.
TEST_F(Files, AFoundHiddenFileIsHidden) {
    Put("APP/HIDDEN.TXT", "h");
    ASSERT_TRUE(SetFileAttributesA("C:\\APP\\HIDDEN.TXT", FILE_ATTRIBUTE_HIDDEN));
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA("C:\\APP\\HIDDEN.*", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "HIDDEN.TXT");
    EXPECT_EQ(data.dwFileAttributes, GetFileAttributesA("C:\\APP\\HIDDEN.TXT"));
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(FindClose(search));
}

TEST_F(Files, GlobalMemoryAndItsAllocationFault) {
    // Without the # sign, the 2 still picks the second allocation: the first and third succeed.
    Load("[faults]\nalloc 2 = fail\n");
    HGLOBAL a = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 16380);
    ASSERT_NE(a, nullptr);
    char *p = (char *)GlobalLock(a);
    ASSERT_EQ(p, (char *)a);  // a fixed block's handle is its address
    for (int i = 0; i < 16380; ++i) ASSERT_EQ(p[i], 0);
    EXPECT_EQ(GlobalSize(a), 16380u);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 10), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
    HGLOBAL c = GlobalAlloc(GMEM_FIXED, 10);
    EXPECT_NE(c, nullptr);
    GlobalUnlock(a);
    // GlobalFree answers with a null handle when it has freed the block.
    EXPECT_EQ(GlobalFree(a), nullptr);
    EXPECT_EQ(GlobalFree(c), nullptr);
}

}  // namespace
