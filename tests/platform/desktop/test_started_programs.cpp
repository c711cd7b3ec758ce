// Started programs: WinExec's and CreateProcessA's results, a started program's send that waits until
// the parent has handled it, the desktop's late or lost replies landing on the
// same side of a wait every time, and the files that a running program holds: its
// own program file and the files it has open with their share modes.
#include <gtest/gtest.h>

#include <windows.h>
#include <winver.h>

#include "desktop/desktop.h"
#include "w32test.h"

#include <functional>
#include <unistd.h>
#include <string>
#include <vector>
#include "tests/support/recorded.h"
#include "tests/support/host_files.h"

namespace {

struct Received {
    LPARAM lParam;
    uint64_t at;
};
std::vector<Received> received;
// What the parent does while the started program waits in its send.
std::function<void()> whileChildWaits;

LRESULT CALLBACK Target(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 7) {
        received.push_back({lParam, w32::VirtualNow()});
        if (whileChildWaits) whileChildWaits();
        return 42;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class Processes : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox = support::NewDirectory("process");
        child = support::ReadFile(STARTED_CHILD);
        support::WriteFile(sandbox + "/c/CHILD.EXE", child);
        support::WriteFile(sandbox + "/c/MY DIR/CHILD.EXE", child);
        support::WriteFile(sandbox + "/c/NOTES.TXT", "not a program");
        received.clear();
        whileChildWaits = nullptr;
    }
    void TearDown() override {
        whileChildWaits = nullptr;
        w32test::ResetDesktop();
    }

    void Load(const std::string &extra = "") {
        std::string file = sandbox + "/desktop.ini";
        support::WriteFile(file, "[desktop]\ndrive C = c\ntranscript = " + sandbox +
                                     "/transcript.jsonl\nversion setup = 0xC0000A04\n"
                                     "version probe = 0x00000004\n" +
                                     extra);
        w32test::LoadDesktopFile(file);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Target;
        wc.lpszClassName = "TARGET";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "TARGET", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    UINT Start(const std::string &program, HWND to, const std::string &more = "") {
        return WinExec((program + " " + std::to_string((unsigned long)(uintptr_t)to) + more).c_str(), SW_HIDE);
    }
    // Polls as setup's wait does: until the message came or the time is up.
    void WaitFor(uint64_t ms) {
        uint32_t start = GetTickCount();
        MSG m;
        while (GetTickCount() - start < ms && received.empty())
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    }
    // One look at the queue: the parent notices started programs that have ended.
    void Look() {
        MSG m;
        PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
    }
    std::vector<std::string> Events(const std::string &ev, const std::string &proc) {
        std::vector<std::string> out;
        for (const std::string &line : support::RecordedLines(ev))
            if (support::FieldOf(line, "proc") == proc) out.push_back(line);
        return out;
    }

    std::string sandbox, child;
    HWND window = nullptr;
};

TEST_F(Processes, SendWaitsUntilTheParentHasHandledIt) {
    Load();
    uint64_t start = w32::VirtualNow();
    EXPECT_GT(Start("C:\\CHILD.EXE", window), 31u);
    WaitFor(100);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].lParam, 4);  // the started program's own version word
    EXPECT_EQ(received[0].at, start);  // it answered at once: no time passed
    Look();
    std::vector<std::string> exits = Events("exit", "probe");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(support::FieldOf(exits[0], "code"), "42");  // what the handler returned
    std::vector<std::string> sends = support::RecordedLines("send");
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(support::FieldOf(sends[0], "hwnd"), std::to_string((unsigned long)(uintptr_t)window));
    EXPECT_EQ(support::FieldOf(sends[0], "result"), "42");
    EXPECT_EQ(support::FieldOf(sends[0], "from"), "C:\\CHILD.EXE");
}

TEST_F(Processes, LateRepliesLandOnTheirSideOfTheWaitEveryTime) {
    struct Case {
        int delay;
        bool inTime;
    } cases[] = {{0, true}, {4999, true}, {5001, false}, {4999, true}, {5001, false}};
    for (const Case &c : cases) {
        w32test::ResetDesktop();
        received.clear();
        Load("[processes]\nreply delay = " + std::to_string(c.delay) + "\n");
        uint64_t start = w32::VirtualNow();
        ASSERT_GT(Start("C:\\CHILD.EXE", window), 31u);
        WaitFor(5000);
        EXPECT_EQ(!received.empty(), c.inTime) << c.delay;
        if (c.inTime) {
            EXPECT_EQ(received[0].at, start + (uint64_t)c.delay) << c.delay;
        }
    }
}

TEST_F(Processes, LostRepliesNeverArrive) {
    Load("[processes]\nreply = never\n");
    ASSERT_GT(Start("C:\\CHILD.EXE", window), 31u);
    WaitFor(1000);
    EXPECT_TRUE(received.empty());
    std::vector<std::string> sends = support::RecordedLines("send");
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(support::FieldOf(sends[0], "delivered"), "false");
    std::vector<std::string> exits = Events("exit", "probe");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(support::FieldOf(exits[0], "code"), "0");
}

TEST_F(Processes, SendToAWindowThatDoesNotExistGivesZeroAtOnce) {
    Load();
    ASSERT_GT(Start("C:\\CHILD.EXE", (HWND)0x7777), 31u);
    WaitFor(20);
    EXPECT_TRUE(received.empty());
    std::vector<std::string> exits = Events("exit", "probe");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(support::FieldOf(exits[0], "code"), "0");
}

TEST_F(Processes, WinExecResults) {
    struct Case {
        const char *cmdline;
        const char *faults;
        UINT result;
    } cases[] = {
        {"C:\\NOTHERE.EXE 1", "", 2},       // ERROR_FILE_NOT_FOUND
        {"C:\\NODIR\\CHILD.EXE 1", "", 3},  // ERROR_PATH_NOT_FOUND
        {"C:\\NOTES.TXT 1", "", 11},        // ERROR_BAD_FORMAT
        {"", "", 2},
        {"C:\\CHILD.EXE 0", "[faults]\nexec C:\\CHILD.EXE = 8\n", 8},
        {"\"C:\\MY DIR\\CHILD.EXE\" 0", "", 33},  // a quoted path with a blank
        {"c:\\child.exe 0", "", 33},              // names without regard to case
    };
    for (const Case &c : cases) {
        w32test::ResetDesktop();
        Load(c.faults);
        EXPECT_EQ(WinExec(c.cmdline, SW_HIDE), c.result) << c.cmdline;
        std::vector<std::string> execs = support::RecordedLines("exec");
        ASSERT_FALSE(execs.empty());
        EXPECT_EQ(support::FieldOf(execs.back(), "cmdline"), c.cmdline);
        EXPECT_EQ(support::FieldOf(execs.back(), "result"), std::to_string(c.result));
        WaitFor(10);
    }
}

// WinExec returns once the started program waits for input, at the program's
// time then, or when it ends. A program that waits for its parent without
// looking at its queue keeps WinExec waiting its whole 30 s; with the queue open
// it counts as waiting for input at once.
TEST_F(Processes, WinExecReturnsOnceTheProgramWaitsForInput) {
    std::string parent = std::to_string(GetCurrentProcessId());
    struct Case {
        std::string arguments;
        uint64_t returnsAfter;
        const char *exitCode;
    } cases[] = {
        {"idle 700", 700, "5"},
        {"wait " + parent + " 300", 30000, "258"},    // WAIT_TIMEOUT: this process has not ended
        {"msgwait " + parent + " 300", 0, "258"},
    };
    for (const Case &c : cases) {
        w32test::ResetDesktop();
        Load();
        size_t earlier = Events("exit", "probe").size();
        uint64_t start = w32::VirtualNow();
        ASSERT_GT(WinExec(("C:\\CHILD.EXE " + c.arguments).c_str(), SW_HIDE), 31u) << c.arguments;
        EXPECT_EQ(w32::VirtualNow() - start, c.returnsAfter) << c.arguments;
        std::vector<std::string> exits = Events("exit", "probe");
        for (int look = 0; look < 2000 && exits.size() == earlier; look++) {
            Look();
            usleep(1000);
            exits = Events("exit", "probe");
        }
        ASSERT_EQ(exits.size(), earlier + 1) << c.arguments;
        EXPECT_EQ(support::FieldOf(exits.back(), "code"), c.exitCode) << c.arguments;
    }
}

// CreateProcessA starts a program as WinExec does, without waiting for it, and its
// handle gives the program's end and exit code; a refusal is WinExec's as an error.
TEST_F(Processes, CreateProcessGivesAHandleToWaitForAndTheExitCode) {
    Load();
    char command[] = "C:\\CHILD.EXE idle 700";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    ASSERT_TRUE(CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started));
    EXPECT_NE(started.dwProcessId, GetCurrentProcessId());
    EXPECT_EQ(WaitForSingleObject(started.hProcess, INFINITE), (DWORD)WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(started.hProcess, &code));
    EXPECT_EQ(code, 5u);
    EXPECT_TRUE(CloseHandle(started.hThread));
    EXPECT_TRUE(CloseHandle(started.hProcess));
    // Only a program that this one started has an exit code to read.
    HANDLE self = OpenProcess(SYNCHRONIZE, FALSE, GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    EXPECT_FALSE(GetExitCodeProcess(self, &code));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    CloseHandle(self);

    struct Case {
        const char *cmdline;
        const char *faults;
        DWORD error;
    } refusals[] = {
        {"C:\\NOTHERE.EXE", "", ERROR_FILE_NOT_FOUND},
        {"C:\\NOTES.TXT", "", 11},  // ERROR_BAD_FORMAT
        {"C:\\CHILD.EXE 0", "[faults]\nexec C:\\CHILD.EXE = 5\n", ERROR_ACCESS_DENIED},
        {"C:\\CHILD.EXE 0", "[faults]\nexec C:\\CHILD.EXE = 0\n", ERROR_NOT_ENOUGH_MEMORY},
        {"C:\\CHILD.EXE 0", "[faults]\nexec C:\\CHILD.EXE = 2\n", ERROR_FILE_NOT_FOUND},
    };
    for (const Case &c : refusals) {
        w32test::ResetDesktop();
        Load(c.faults);
        std::string line = c.cmdline;
        PROCESS_INFORMATION none = {};
        EXPECT_FALSE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &none))
            << c.cmdline << " " << c.faults;
        EXPECT_EQ(GetLastError(), c.error) << c.cmdline << " " << c.faults;
        std::vector<std::string> created = support::RecordedLines("create process");
        ASSERT_FALSE(created.empty());
        EXPECT_EQ(support::FieldOf(created.back(), "error"), std::to_string(c.error));
    }
}

// The error of a call that the parent makes on a file: 0 when it succeeds.
DWORD OpenError(const char *path, DWORD access, DWORD share) {
    HANDLE h = CreateFileA(path, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(h);
    return 0;
}

DWORD DeleteError(const char *path) { return DeleteFileA(path) ? 0 : GetLastError(); }

DWORD MoveError(const char *from, const char *to) { return MoveFileA(from, to) ? 0 : GetLastError(); }

// A running program's file can be read and renamed, but not deleted (access
// denied) or opened for writing (sharing violation), until the program has ended.
TEST_F(Processes, ARunningProgramsFileIsReadOnlyUntilItEnds) {
    Load();
    const DWORD rw = GENERIC_READ | GENERIC_WRITE;
    const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE;
    std::vector<DWORD> whileRunning;
    whileChildWaits = [&] {
        whileRunning = {OpenError("C:\\CHILD.EXE", GENERIC_READ, all), DeleteError("C:\\CHILD.EXE"),
                        OpenError("C:\\CHILD.EXE", rw, all), MoveError("C:\\CHILD.EXE", "C:\\MOVED.EXE"),
                        DeleteError("C:\\MOVED.EXE")};
        OFSTRUCT of;
        EXPECT_EQ(OpenFile("C:\\MOVED.EXE", &of, OF_DELETE), HFILE_ERROR);
        EXPECT_EQ(of.nErrCode, ERROR_ACCESS_DENIED);
        // The location service sees it in use.
        char current[MAX_PATH], destination[MAX_PATH];
        UINT currentLength = MAX_PATH, destinationLength = MAX_PATH;
        EXPECT_EQ(VerFindFileA(0, "MOVED.EXE", "C:\\WINDOWS", "C:\\", current, &currentLength, destination,
                               &destinationLength),
                  (DWORD)VFF_FILEINUSE);
    };
    ASSERT_GT(Start("C:\\CHILD.EXE", window), 31u);
    WaitFor(100);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(whileRunning,
              (std::vector<DWORD>{0, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, 0, ERROR_ACCESS_DENIED}));
    Look();
    ASSERT_EQ(Events("exit", "probe").size(), 1u);
    EXPECT_EQ(OpenError("C:\\MOVED.EXE", rw, all), 0u);
    EXPECT_EQ(DeleteError("C:\\MOVED.EXE"), 0u);
}

// Share modes hold between the desktop's processes as between the handles of one:
// the started program holds C:\NOTES.TXT open for reading and writing while the
// parent tries it.
TEST_F(Processes, ShareModesHoldAcrossProcesses) {
    struct Case {
        DWORD childShare;
        DWORD readOnly, readWrite, denyingWrite, deletion;  // the parent's errors
    } cases[] = {
        {0, ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION},
        {FILE_SHARE_READ, 0, ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION},
        {FILE_SHARE_READ | FILE_SHARE_WRITE, 0, 0, ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.childShare);
        w32test::ResetDesktop();
        received.clear();
        Load();
        const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE;
        std::vector<DWORD> seen;
        whileChildWaits = [&] {
            seen = {OpenError("C:\\NOTES.TXT", GENERIC_READ, all),
                    OpenError("C:\\NOTES.TXT", GENERIC_READ | GENERIC_WRITE, all),
                    OpenError("C:\\NOTES.TXT", GENERIC_READ, FILE_SHARE_READ), DeleteError("C:\\NOTES.TXT")};
        };
        ASSERT_GT(Start("C:\\CHILD.EXE", window, " C:\\NOTES.TXT " + std::to_string(c.childShare)), 31u);
        WaitFor(100);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(seen, (std::vector<DWORD>{c.readOnly, c.readWrite, c.denyingWrite, c.deletion}));
        // Once the program has ended its handle is gone.
        Look();
        EXPECT_EQ(OpenError("C:\\NOTES.TXT", GENERIC_READ | GENERIC_WRITE, 0), 0u);
    }
}

}  // namespace
