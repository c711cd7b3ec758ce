// The runtime as a program of the desktop sees it (fopen, rename, getenv and
// strtoul wrapped at link time), and the host entry point that runs WinMain.
#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>

#include "w32test.h"
#include "tests/support/recorded.h"
#include "tests/support/host_files.h"

namespace {

// The tests call the ordinary C functions with Windows paths and compare the outcome with the host
// files behind drive C, which is the directory c in the sandbox. The Runtime tests share a desktop
// loaded in this process, and TearDown takes it away so that later tests do not inherit it. The
// Strtoul test needs no desktop. The Entry tests start a separate program through the shell, and
// afterwards load the same desktop file here to read the transcript that program left.
class Runtime : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox = support::NewDirectory("runtime");
        w32test::LoadDesktop("[desktop]\ndrive C = c\n[environment]\nOS = Windows_NT\n", sandbox);
        // The file is there for its directory: the tests need C:\APP to exist.
        support::WriteFile(sandbox + "/c/APP/.keep", "");
    }
    void TearDown() override { w32test::ResetDesktop(); }
    std::string sandbox;
};

TEST_F(Runtime, TextAppendWritesCrLfOnWindowsPaths) {
    // The paths differ in case between the calls on purpose: app and APP, ZLINSTAL.LOG and
    // zlinstal.log must reach the same host file.
    FILE *log = fopen("C:\\app\\ZLINSTAL.LOG", "a");
    ASSERT_NE(log, nullptr);
    fprintf(log, "APP Demo\nDIR C:\\APP\n");
    fclose(log);
    log = fopen("C:\\APP\\zlinstal.log", "at");
    fputs("END\n", log);
    fclose(log);
    // Read through the host, so the bytes are seen as stored: each newline written in text mode
    // has become CR LF, also with the mode "at".
    EXPECT_EQ(support::ReadFile(sandbox + "/c/APP/ZLINSTAL.LOG"), "APP Demo\r\nDIR C:\\APP\r\nEND\r\n");

    char line[64];
    // Text mode turns CR LF back into a newline; the binary read after it must keep both bytes.
    FILE *in = fopen("C:\\APP\\ZLINSTAL.LOG", "r");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(fgets(line, sizeof line, in), nullptr);
    EXPECT_STREQ(line, "APP Demo\n");
    fclose(in);
    in = fopen("C:\\APP\\ZLINSTAL.LOG", "rb");
    ASSERT_NE(fgets(line, sizeof line, in), nullptr);
    EXPECT_STREQ(line, "APP Demo\r\n");
    fclose(in);

    errno = 0;
    EXPECT_EQ(fopen("C:\\APP\\MISSING.LOG", "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    // The host's missing write permission stands for a read-only file, so appending must fail with
    // EACCES.
    chmod((sandbox + "/c/APP/ZLINSTAL.LOG").c_str(), 0444);
    EXPECT_EQ(fopen("C:\\APP\\ZLINSTAL.LOG", "a"), nullptr);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(fopen("Q:\\LOG", "a"), nullptr);
}

// A file that fopen opened is shared for reading and writing but cannot be
// opened exclusively or deleted until it is closed, as the platform's runtime
// opens it. A trailing backslash names a directory: no file is found or made so.
TEST_F(Runtime, AnOpenFileHoldsItsShareModeAndABackslashEndsNoFileName) {
    FILE *log = fopen("C:\\APP\\ZLINSTAL.LOG", "a");
    ASSERT_NE(log, nullptr);
    // The log is open for writing, so a second handle has to share writing even though it only
    // reads. Sharing nothing, as in the next call, is a violation.
    HANDLE reader = CreateFileA("C:\\APP\\ZLINSTAL.LOG", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    EXPECT_EQ(CreateFileA("C:\\APP\\ZLINSTAL.LOG", GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(DeleteFileA("C:\\APP\\ZLINSTAL.LOG"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    fclose(log);
    // A stream that only reads blocks deletion just as well.
    FILE *binary = fopen("C:\\APP\\ZLINSTAL.LOG", "rb");
    ASSERT_NE(binary, nullptr);
    EXPECT_FALSE(DeleteFileA("C:\\APP\\ZLINSTAL.LOG"));
    fclose(binary);

    // The trailing backslash is refused both for a file that exists and for one that would be
    // created, and the second must leave nothing behind on the host.
    EXPECT_EQ(fopen("C:\\APP\\ZLINSTAL.LOG\\", "a"), nullptr);
    EXPECT_EQ(fopen("C:\\APP\\NEW.LOG\\", "a"), nullptr);
    EXPECT_FALSE(support::Exists(sandbox + "/c/APP/NEW.LOG"));
    EXPECT_EQ(GetFileAttributesA("C:\\APP\\ZLINSTAL.LOG\\"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA("C:\\APP\\"), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(CreateDirectoryA("C:\\APP\\SUB\\", NULL));
    EXPECT_TRUE(RemoveDirectoryA("C:\\APP\\SUB\\"));
    // Succeeds because both streams are closed by now.
    EXPECT_TRUE(DeleteFileA("C:\\APP\\ZLINSTAL.LOG"));
}

TEST_F(Runtime, RenameMovesButNeverReplaces) {
    support::WriteFile(sandbox + "/c/APP/ZLX1.TMP", "wave");
    support::WriteFile(sandbox + "/c/APP/TAKEN.WAV", "old");
    // The C library of a POSIX host would replace the target. Here the call must fail and leave
    // the source in place, which the next rename relies on.
    EXPECT_EQ(rename("C:\\APP\\ZLX1.TMP", "C:\\APP\\TAKEN.WAV"), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(rename("c:\\app\\zlx1.tmp", "C:\\APP\\ZLX1.WAV"), 0);
    EXPECT_EQ(support::ReadFile(sandbox + "/c/APP/ZLX1.WAV"), "wave");
    EXPECT_EQ(rename("C:\\APP\\ZLX1.TMP", "C:\\APP\\AGAIN.WAV"), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(Runtime, GetenvReadsTheDesktopsEnvironment) {
    // Variable names match without regard to case, as on Windows.
    ASSERT_NE(getenv("os"), nullptr);
    EXPECT_STREQ(getenv("OS"), "Windows_NT");
    // Set in the host's environment only, so it must stay invisible while a desktop is loaded.
    setenv("W32_RUNTIME_TEST_HOST_ONLY", "1", 1);
    EXPECT_EQ(getenv("W32_RUNTIME_TEST_HOST_ONLY"), nullptr);
    w32test::ResetDesktop();
    EXPECT_STREQ(getenv("W32_RUNTIME_TEST_HOST_ONLY"), "1");  // no desktop: the host's
}

// On a host where unsigned long has 64 bits, the plain function would accept 4294967296. The
// expected results stop at 4294967295 and report ERANGE above it.
TEST(Strtoul, HasThirtyTwoBitRules) {
    const struct {
        const char *text;
        unsigned long value;
        // Counts leading blanks and the sign as well: "  77abc" uses 4 characters. It is 0 when no
        // number was found.
        int consumed;
        bool range;
    } cases[] = {
        {"987", 987, 3, false},
        {"  77abc", 77, 4, false},
        {"abc", 0, 0, false},
        {"", 0, 0, false},
        {"4294967295", 4294967295UL, 10, false},
        {"4294967296", 4294967295UL, 10, true},
        {"99999999999999999999999", 4294967295UL, 23, true},
        {"-1", 4294967295UL, 2, false},
        {"-4294967295", 1, 11, false},
        {"-4294967296", 4294967295UL, 11, true},
    };
    // A minus sign negates modulo 2^32 after the range check on the digits: -4294967295 gives
    // 4294967296 - 4294967295 = 1 without an error, while -4294967296 is out of range and gives
    // the maximum.
    for (const auto &c : cases) {
        char *end = nullptr;
        // Success does not clear errno, so a range error from the case before would otherwise
        // remain.
        errno = 0;
        EXPECT_EQ(strtoul(c.text, &end, 10), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
        EXPECT_EQ(errno == ERANGE, c.range) << c.text;
    }
}

// Runs the entry point's test program on a desktop file; returns its exit code.
int RunChild(const std::string &desktop, const char *cmdline, const std::vector<std::string> &args) {
    // The values stand in single quotes so that the shell leaves backslashes, blanks and double
    // quotes alone. They must not contain a single quote themselves.
    std::string command = "W32_DESKTOP='" + desktop + "' ";
    // With a null cmdline the variable is left out of the command, and the program's command line
    // comes from args.
    if (cmdline) command += std::string("W32_CMDLINE='") + cmdline + "' ";
    command += ENTRY_CHILD;
    for (const std::string &a : args) command += " '" + a + "'";
    command += " 2>/dev/null";
    int status = system(command.c_str());
    // A run that did not end by exiting gives -1, which no expected exit code equals.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Entry, WinMainGetsTheCommandLineWithoutTheProgramName) {
    std::string dir = support::NewDirectory("entry");
    std::string desktop = dir + "/desktop.ini";
    // The child puts its instance handle, whether previous is NULL, and the show value into the
    // title. The script answers only this title, so the answer NO proves all three: 4194304
    // (0x400000), 1 and 1.
    support::WriteFile(desktop, "[desktop]\ndrive C = c\n[user]\non box \"Command Line 4194304 1 1\" : answer NO\n");
    const struct {
        // When set, it is a full command line with the program first. The program's name, quoted
        // or not, and the blanks after it must be gone from what WinMain sees.
        const char *cmdline;
        std::vector<std::string> args;
        const char *seen;
    } cases[] = {
        {nullptr, {"12345"}, "12345"},
        {nullptr, {"two", "words"}, "two words"},
        {nullptr, {}, ""},
        {"C:\\TEMP\\ZLX1.EXE   77 letters", {}, "77 letters"},
        {"\"C:\\My Dir\\P.EXE\" 987", {}, "987"},
        {"C:\\TEMP\\P.EXE", {}, ""},
    };
    for (const auto &c : cases) {
        // Removed before each run, so that exactly one box and one exit can be expected below.
        remove((dir + "/transcript.jsonl").c_str());
        EXPECT_EQ(RunChild(desktop, c.cmdline, c.args), IDNO) << c.seen;
        w32test::LoadDesktopFile(desktop);
        std::vector<std::string> boxes = support::RecordedLines("box");
        std::vector<std::string> exits = support::RecordedLines("exit");
        ASSERT_EQ(boxes.size(), 1u) << c.seen;
        EXPECT_EQ(support::FieldOf(boxes[0], "text"), c.seen);
        ASSERT_EQ(exits.size(), 1u);
        EXPECT_EQ(support::FieldOf(exits[0], "code"), std::to_string(IDNO));
        w32test::ResetDesktop();
    }
}

TEST(Entry, AnUnansweredBoxEndsTheRunWithAnError) {
    std::string dir = support::NewDirectory("entry");
    std::string desktop = dir + "/desktop.ini";
    support::WriteFile(desktop, "[desktop]\ndrive C = c\ntranscript = run.jsonl\n");
    // Without a [user] script nobody answers the box, so the run ends with 70 instead of a
    // button's number. RunChild discards the error output, so the message is read from the
    // transcript.
    EXPECT_EQ(RunChild(desktop, nullptr, {"hello"}), 70);
    w32test::LoadDesktopFile(desktop);
    std::vector<std::string> errors = support::RecordedLines("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(support::FieldOf(errors[0], "message").find("\"hello\" is not answered"), std::string::npos);
    // The error ended the program before WinMain returned, so no exit is recorded.
    EXPECT_TRUE(support::RecordedLines("exit").empty());
    w32test::ResetDesktop();
    // A desktop file that does not exist ends the run with the same code.
    EXPECT_EQ(RunChild(dir + "/missing.ini", nullptr, {}), 70);
}

}  // namespace
