// Started programs: WinExec's results, a started program's send that waits until
// the parent has handled it, and the desktop's late or lost replies landing on the
// same side of a wait every time.
#include <gtest/gtest.h>

#include <windows.h>

#include "desktop/desktop.h"
#include "w32test.h"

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

LRESULT CALLBACK Target(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 7) {
        received.push_back({lParam, w32::VirtualNow()});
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
    }
    void TearDown() override { w32test::ResetDesktop(); }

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
    UINT Start(const std::string &program, HWND to) {
        return WinExec((program + " " + std::to_string((unsigned long)(uintptr_t)to)).c_str(), SW_HIDE);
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

}  // namespace
