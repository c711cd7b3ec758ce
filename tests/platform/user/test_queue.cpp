// The message queue: the order of retrieval, the quit flag, timers, the cost of
// waiting on the virtual clock, and the stall.
#include "user_fixture.h"

#include "desktop/desktop.h"
#include "w32test.h"

namespace {

class Queue : public UserDesktop {};

MSG Take() {
    MSG m = {};
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    return m;
}

// Each of the four sources has something waiting before the loop starts, so the order of retrieval
// comes from the queue's priorities and not from the order of the calls. The timer is set first
// and is taken last.
TEST_F(Queue, PostedComeBeforeInputBeforePaintBeforeTimers) {
    Load("[user]\non dialog TESTDLG : click 2\n");
    HWND w = MakeWindow(0, 0, 50, 50);
    SetTimer(w, 7, 10, nullptr);
    // Twice the timer's period of 10, so its tick is already due while everything else is being
    // queued.
    w32::AdvanceClock(20);
    HWND d = CreateDialogParamA((HINSTANCE)1, "TESTDLG", nullptr, LoggingDialogProc, 0);
    ShowWindow(d, SW_SHOW);  // the rule queues its click now
    PostMessageA(w, WM_USER + 1, 0, 0);
    PostMessageA(w, WM_USER + 2, 0, 0);

    std::vector<UINT> order;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(m.message);
        // The loop ends at the first tick, because a periodic timer would come due again as the
        // clock moves on.
        if (m.message == WM_TIMER) break;
        // Dispatching lets the windows paint; an area left unpainted would bring WM_PAINT back at
        // every look and the timer would not get its turn.
        DispatchMessageA(&m);
    }
    std::vector<UINT> kinds;  // each kind once, in order of first appearance
    for (UINT msg : order) {
        // The release counts as part of the click. Just neighbouring repeats are merged, so a kind
        // that came back after another one would appear twice and fail the comparison.
        UINT kind = msg == WM_LBUTTONUP ? (UINT)WM_LBUTTONDOWN : msg;
        if (kinds.empty() || kinds.back() != kind) kinds.push_back(kind);
    }
    EXPECT_EQ(kinds, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_LBUTTONDOWN, WM_PAINT, WM_TIMER}));
}

// The quit request acts as a flag beside the queue and not as an entry in it: both posted messages
// come out first, though one was posted after the request. The second request replaces the code 3
// with 4.
TEST_F(Queue, QuitWaitsForEveryPostedMessage) {
    Load();
    HWND w = MakeWindow(0, 0, 10, 10, WS_POPUP);
    PostMessageA(w, WM_USER + 1, 0, 0);
    PostQuitMessage(3);
    PostMessageA(w, WM_USER + 2, 0, 0);  // posted after the request, still before the quit
    PostQuitMessage(4);                  // the latest code counts
    MSG m;
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_USER + 1);
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_USER + 2);
    // GetMessageA returns FALSE for the quit but still fills in the message, so the code can be
    // read from wParam.
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
    EXPECT_EQ(m.wParam, 4u);
}

// PeekMessageA returns TRUE for a quit, unlike GetMessageA, so a polling loop has to look for
// WM_QUIT itself. Removing it clears the request, and the last look finds nothing.
TEST_F(Queue, PeekCanTakeTheQuitAndNoRemoveLeavesIt) {
    Load();
    PostQuitMessage(9);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
    EXPECT_EQ(m.wParam, 9u);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, TimerTicksOnlyWhenNothingIsPosted) {
    Load();
    HWND w = MakeWindow(0, 0, 10, 10, WS_POPUP);
    SetTimer(w, 1, 100, nullptr);
    // At 150 the tick due at 100 is waiting and the one a fixed rhythm would give at 200 is not,
    // so a single tick competes with the posted message.
    w32::AdvanceClock(150);
    PostMessageA(w, WM_USER, 0, 0);
    EXPECT_EQ(Take().message, (UINT)WM_USER);
    MSG m = Take();
    EXPECT_EQ(m.message, (UINT)WM_TIMER);
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(m.hwnd, w);
    // A tick that was due is not made up: the next one is a period after it was taken.
    uint64_t taken = w32::VirtualNow();
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_TIMER);
    EXPECT_EQ(w32::VirtualNow(), taken + 100);
    EXPECT_TRUE(KillTimer(w, 1));
    // The first call removed the timer, so the second finds none to remove.
    EXPECT_FALSE(KillTimer(w, 1));
}

TEST_F(Queue, WaitingAndPostedMessagesCostVirtualTime) {
    Load();
    // The window is created without WS_VISIBLE, so no paint is waiting and the looks below really
    // find an empty queue.
    HWND w = MakeWindow(0, 0, 10, 10, WS_POPUP);
    uint64_t start = w32::VirtualNow();
    MSG m;
    // Each look that finds nothing costs one millisecond, 25 in all; this is what lets a polling
    // loop move the virtual clock.
    for (int i = 0; i < 25; i++) EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(w32::VirtualNow(), start + 25);
    PostMessageA(w, WM_USER, 0, 0);
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(w32::VirtualNow(), start + 25);  // looking at a message costs nothing
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(w32::VirtualNow(), start + 26);  // taking it a millisecond
    SendMessageA(w, WM_USER, 0, 0);
    EXPECT_EQ(w32::VirtualNow(), start + 26);  // sending nothing
    // Idle, GetMessage jumps the clock to the timer.
    SetTimer(w, 2, 400, nullptr);
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_TIMER);
    // 25 empty looks, one message taken, then the timer's whole period: the jump lands exactly on
    // the due time and handing over the tick adds nothing.
    EXPECT_EQ(w32::VirtualNow(), start + 26 + 400);
}

// The status names what a look would find, takes nothing, and costs a tick only
// when it finds nothing, as a failed PeekMessageA does.
TEST_F(Queue, StatusNamesWhatWaitsAndTakesNothing) {
    Load("[user]\non dialog TESTDLG : click 2\n");
    // The window has to be visible, since InvalidateRect further down brings no WM_PAINT to a
    // hidden one.
    HWND w = MakeWindow(0, 0, 50, 50, WS_POPUP | WS_VISIBLE);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    uint64_t start = w32::VirtualNow();
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
    EXPECT_EQ(w32::VirtualNow(), start + 1);

    PostMessageA(w, WM_USER, 0, 0);
    // The high word holds the kinds now in the queue, the low word those that arrived since the
    // last call. One posted message sets the same bit in both: 0x0008 gives 0x00080008.
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), (DWORD)QS_POSTMESSAGE << 16 | QS_POSTMESSAGE);
    EXPECT_EQ(GetQueueStatus(QS_TIMER), 0u);  // only the kinds asked for
    EXPECT_EQ(Take().message, (UINT)WM_USER);

    InvalidateRect(w, nullptr, TRUE);
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT) & 0xFFFF, (DWORD)QS_PAINT);
    MSG paint = Take();
    EXPECT_EQ(paint.message, (UINT)WM_PAINT);
    DispatchMessageA(&paint);
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);

    SetTimer(w, 3, 50, nullptr);
    // A timer that is set but not yet due does not count as waiting; its bit appears once the
    // clock has passed the 50 milliseconds.
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
    w32::AdvanceClock(60);
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT) & 0xFFFF, (DWORD)QS_TIMER);
    KillTimer(w, 3);

    // The scripted user's click, due once the dialog shows.
    HWND d = CreateDialogParamA((HINSTANCE)1, "TESTDLG", nullptr, LoggingDialogProc, 0);
    ShowWindow(d, SW_SHOW);
    EXPECT_NE(GetQueueStatus(QS_INPUT) & QS_INPUT, 0u);
    // The start is read again because the empty looks and the messages taken above have moved the
    // clock.
    start = w32::VirtualNow();
    EXPECT_NE(GetQueueStatus(QS_MOUSEBUTTON), 0u);
    EXPECT_EQ(w32::VirtualNow(), start);  // finding something costs nothing
}

TEST_F(Queue, SendIsHandledAtOnceAndPostWaits) {
    Load();
    HWND w = MakeWindow(0, 0, 10, 10, WS_POPUP);
    // Empties the log of anything recorded so far, so that the sizes below count just the two
    // messages of this test.
    log.clear();
    PostMessageA(w, WM_USER + 1, 0, 0);
    SendMessageA(w, WM_USER + 2, 5, 6);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].msg, (UINT)WM_USER + 2);
    Pump();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].msg, (UINT)WM_USER + 1);
    // For a handle that is no window, sending gives 0 and posting gives FALSE, and the run goes
    // on.
    EXPECT_EQ(SendMessageA((HWND)0x7777, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageA((HWND)0x7777, WM_USER, 0, 0));
}

// The message for the first window was posted earlier and would be taken first if it were still
// queued; getting the second window's message shows that it went with its window.
TEST_F(Queue, DestroyedWindowLosesItsPostedMessages) {
    Load();
    HWND a = MakeWindow(0, 0, 10, 10, WS_POPUP);
    HWND b = MakeWindow(0, 0, 10, 10, WS_POPUP);
    PostMessageA(a, WM_USER + 1, 0, 0);
    PostMessageA(b, WM_USER + 2, 0, 0);
    DestroyWindow(a);
    MSG m = Take();
    EXPECT_EQ(m.hwnd, b);
    EXPECT_EQ(m.message, (UINT)WM_USER + 2);
}

TEST_F(Queue, NothingToWaitForIsAStallThatSaysWhatIsShown) {
    Load();
    HWND d = CreateDialogParamA((HINSTANCE)1, "TESTDLG", nullptr, LoggingDialogProc, 0);
    ShowWindow(d, SW_SHOW);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    // The statement runs in a child process, which must exit with 70. The text is matched as a
    // regular expression, hence the escaped parentheses. The paints are drained beforehand, or
    // GetMessageA would return one instead of stalling.
    EXPECT_EXIT(GetMessageA(&m, nullptr, 0, 0), ::testing::ExitedWithCode(70),
                "waits for input that the script does not give \\(dialog TESTDLG \"Test Dialog\"; "
                "the focus is on control 1 of TESTDLG\\)");
}

// Ticks every 60 milliseconds keep GetMessageA returning, yet they do not count as progress: after
// some 16 of them the limit of 1000 is reached. No quit is posted, so the stall is the loop's one
// way out.
TEST_F(Queue, TimersAloneStallOnceTheLimitHasPassed) {
    Load("stall limit = 1000\n");
    HWND w = MakeWindow(0, 0, 10, 10, WS_POPUP);
    SetTimer(w, 1, 60, nullptr);
    auto loop = [] {
        MSG m;
        while (GetMessageA(&m, nullptr, 0, 0)) DispatchMessageA(&m);
    };
    EXPECT_EXIT(loop(), ::testing::ExitedWithCode(70), "waits for input");
}

// PeekMessageA does not block, so the stall is reached through the millisecond that each empty
// look costs, after about 500 turns.
TEST_F(Queue, PollingWithoutProgressStallsToo) {
    Load("stall limit = 500\n");
    auto poll = [] {
        MSG m;
        for (;;) PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
    };
    EXPECT_EXIT(poll(), ::testing::ExitedWithCode(70), "waits for input");
}

TEST_F(Queue, MessageBoxWaitKeepsPaintAndTimersGoing) {
    Load("[user]\non box \"Hold\" : wait 250 ; answer OK\n");
    HWND w = MakeWindow(0, 0, 10, 10);
    SetTimer(w, 3, 100, nullptr);
    log.clear();
    EXPECT_EQ(MessageBoxA(w, "wait", "Hold", MB_OK), IDOK);
    // The ticks at 100 and 200 fall within the wait of 250; the next would be due at 300, after
    // the answer. They reach the window through the box's own message loop, as the test runs none.
    EXPECT_EQ(Logged(WM_TIMER).size(), 2u);
    EXPECT_TRUE(Logged(WM_PAINT).size() >= 1u);
}

}  // namespace
