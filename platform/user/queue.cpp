// The thread's message queue: posted messages, the quit flag, sent messages,
// retrieval in the platform's order (messages from other processes, posted
// messages, the quit request, input, WM_PAINT, WM_TIMER) and the virtual time
// that waiting and taking posted messages cost.
#include "desktop/desktop.h"
#include "user/window_state.h"
#include "kernel/files.h"

#include <algorithm>
#include <ctime>
#include <deque>
#include <vector>

namespace w32 {
namespace {

constexpr UINT_PTR kBroadcast = 0xFFFF;  // HWND_BROADCAST

struct QueueState {
    std::deque<MSG> posted;
    bool quit = false;
    int quitCode = 0;
    uint64_t lastProgress = 0;
};

QueueState &State() {
    static QueueState state;
    return state;
}

void Forget() { State() = QueueState(); }

const bool registered = (RegisterReset(Forget), true);

bool InRange(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }

bool ForWindow(HWND filter, HWND hwnd) {
    if (!filter) return true;
    if (filter == (HWND)(LONG_PTR)-1) return hwnd == nullptr;
    return hwnd == filter || IsChild(filter, hwnd);
}

bool TakePosted(HWND filter, UINT lo, UINT hi, bool remove, MSG &out) {
    std::deque<MSG> &posted = State().posted;
    for (auto it = posted.begin(); it != posted.end(); ++it) {
        if (!ForWindow(filter, it->hwnd) || !InRange(it->message, lo, hi)) continue;
        out = *it;
        if (remove) posted.erase(it);
        return true;
    }
    return false;
}

void CheckStall() {
    uint64_t limit = TheDesktop().stallLimitMs;
    if (VirtualNow() - State().lastProgress > limit) Stall("");
}

// One look at the queue. With wait set it returns only with a message, letting
// the virtual clock jump to the next timer, scripted action or message of another
// process while nothing is there.
bool Retrieve(MSG &out, HWND filter, UINT lo, UINT hi, bool remove, bool wait) {
    (void)registered;
    QueueState &q = State();
    for (;;) {
        SettleChildren();
        HandleIncomingSends();
        TakeDuePictures(false);
        if (TakePosted(filter, lo, hi, remove, out)) {
            // Each message taken costs a tick, so that a program that keeps
            // posting to itself still sees time pass.
            if (remove) {
                NoteProgress();
                AdvanceClock(1);
            }
            return true;
        }
        // The quit request comes once nothing is posted, whatever the filter.
        if (q.quit) {
            out = MakeMessage(nullptr, WM_QUIT, (WPARAM)q.quitCode, 0);
            if (remove) q.quit = false;
            return true;
        }
        TakeDuePictures(true);
        if (TakeInput(filter, remove, out)) return true;
        if (InRange(WM_PAINT, lo, hi)) {
            if (HWND h = WindowNeedingPaint(filter)) {
                out = MakeMessage(h, WM_PAINT, 0, 0);
                return true;
            }
        }
        if (InRange(WM_TIMER, lo, hi) && TakeDueTimer(filter, remove, out)) {
            CheckStall();
            return true;
        }
        NoteWaitingForInput();
        if (!wait) {
            AdvanceClock(1);
            CheckStall();
            return false;
        }
        uint64_t next = 0, due = 0;
        bool any = false;
        if (NextInputDue(due)) {
            next = due;
            any = true;
        }
        if (NextTimerDue(due) && (!any || due < next)) {
            next = due;
            any = true;
        }
        if (NextIncomingDue(due) && (!any || due < next)) {
            next = due;
            any = true;
        }
        if (!any) Stall("");
        uint64_t limit = q.lastProgress + TheDesktop().stallLimitMs;
        if (next > limit) {
            AdvanceClockTo(limit + 1);
            Stall("");
        }
        AdvanceClockTo(next);
    }
}

// The kinds of message that a look at the queue would find now, as QS_ bits.
// Scripted actions that are due count as input: taking them is what carries them
// out.
UINT WaitingKinds() {
    SettleChildren();
    QueueState &q = State();
    UINT kinds = 0;
    uint64_t now = VirtualNow(), due = 0;
    MSG m;
    if (NextIncomingDue(due) && due <= now) kinds |= QS_SENDMESSAGE;
    if (!q.posted.empty() || q.quit) kinds |= QS_POSTMESSAGE;
    if (NextInputDue(due) && due <= now) kinds |= QS_KEY | QS_MOUSEBUTTON;
    if (WindowNeedingPaint(nullptr)) kinds |= QS_PAINT;
    if (TakeDueTimer(nullptr, false, m)) kinds |= QS_TIMER;
    return kinds;
}

// What a modal loop does while it waits (for a box's answer, a DDE reply): the
// program's windows keep getting their posted, paint and timer messages and the
// messages of other processes; the scripted input waits for the loop to end. With
// endOnQuit a quit request ends it once nothing is posted; true when it did.
bool RunModalLoop(uint64_t ms, bool endOnQuit) {
    uint64_t deadline = VirtualNow() + ms;
    MSG m;
    for (;;) {
        SettleChildren();
        HandleIncomingSends();
        TakeDuePictures(false);
        bool taken = TakePosted(nullptr, 0, 0, true, m);
        if (!taken && endOnQuit && State().quit) return true;
        if (!taken) {
            if (HWND h = WindowNeedingPaint(nullptr)) {
                m = MakeMessage(h, WM_PAINT, 0, 0);
                taken = true;
            }
        }
        if (taken || TakeDueTimer(nullptr, true, m)) {
            DispatchMessageA(&m);
            continue;
        }
        NoteWaitingForInput();
        uint64_t now = VirtualNow();
        if (now >= deadline) return false;
        uint64_t next = deadline, due = 0;
        if (NextTimerDue(due) && due < next) next = due;
        if (NextIncomingDue(due) && due < next) next = due;
        AdvanceClockTo(next > now ? next : now + 1);
    }
}

void ModalLoop(uint64_t ms) { RunModalLoop(ms, false); }

const bool modalInstalled = (SetModalWait(ModalLoop), true);

}  // namespace

bool UserModalWait(uint64_t ms) {
    (void)modalInstalled;
    return RunModalLoop(ms, true);
}

bool QuitPending() { return State().quit; }

void PaintWaitingWindows() {
    std::vector<HWND> painted;
    while (HWND h = WindowNeedingPaint(nullptr)) {
        if (std::find(painted.begin(), painted.end(), h) != painted.end()) break;
        painted.push_back(h);
        MSG m = MakeMessage(h, WM_PAINT, 0, 0);
        DispatchMessageA(&m);
    }
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = TickCount();
    m.pt.x = m.pt.y = 0;
    return m;
}

void NoteProgress() {
    (void)modalInstalled;
    State().lastProgress = VirtualNow();
}

void ForgetPostedMessages(HWND hwnd) {
    std::deque<MSG> &posted = State().posted;
    for (auto it = posted.begin(); it != posted.end();) it = it->hwnd == hwnd ? posted.erase(it) : it + 1;
}

LRESULT SendToWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window *w = FindWindowRecord(hwnd);
    if (!w || !w->proc) return 0;
    if (msg == WM_COMMAND && w->dialog) OnDialogCommand(hwnd, wParam, lParam);
    return w->proc(hwnd, msg, wParam, lParam);
}

}  // namespace w32

BOOL WINAPI PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if ((UINT_PTR)hwnd == w32::kBroadcast) {
        for (w32::Window *w : w32::AllWindows())
            if (w32::IsTopLevel(*w)) PostMessageA(w->hwnd, msg, wParam, lParam);
        return TRUE;
    }
    w32::Window *w = nullptr;
    if (hwnd) {
        w = w32::FindWindowRecord(hwnd);
        if (!w) {
            SetLastError(1400);  // ERROR_INVALID_WINDOW_HANDLE
            return FALSE;
        }
    }
    w32::State().posted.push_back(w32::MakeMessage(hwnd, msg, wParam, lParam));
    if (w && msg == WM_COMMAND && w->dialog) w32::OnDialogCommand(hwnd, wParam, lParam);
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if ((UINT_PTR)hwnd == w32::kBroadcast) {
        for (HWND h : w32::Handles(w32::AllWindows())) {
            w32::Window *w = w32::FindWindowRecord(h);
            if (w && w32::IsTopLevel(*w)) w32::SendToWindow(h, msg, wParam, lParam);
        }
        return 0;
    }
    if (w32::FindWindowRecord(hwnd)) return w32::SendToWindow(hwnd, msg, wParam, lParam);
    LRESULT result = 0;
    if (w32::SendToOtherProcess(hwnd, msg, wParam, lParam, result)) return result;
    SetLastError(1400);  // ERROR_INVALID_WINDOW_HANDLE
    return 0;
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) return -1;
    if (hwnd && hwnd != (HWND)(LONG_PTR)-1 && !w32::FindWindowRecord(hwnd)) {
        SetLastError(1400);
        return -1;
    }
    w32::Retrieve(*msg, hwnd, filterMin, filterMax, true, true);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
    if (!msg) return FALSE;
    return w32::Retrieve(*msg, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0, false) ? TRUE : FALSE;
}

// A look that finds nothing costs a tick, as a PeekMessageA that finds nothing
// does.
DWORD WINAPI GetQueueStatus(UINT flags) {
    UINT kinds = w32::WaitingKinds() & flags;
    if (!kinds) {
        w32::NoteWaitingForInput();
        w32::AdvanceClock(1);
        w32::CheckStall();
    }
    return (DWORD)kinds << 16 | kinds;
}

BOOL WINAPI TranslateMessage(const MSG *msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    WPARAM key = msg->wParam;
    WPARAM ch = 0;
    if (key == VK_RETURN)
        ch = '\r';
    else if (key == VK_ESCAPE)
        ch = 0x1B;
    else if (key == VK_BACK)
        ch = 0x08;
    else if (key == VK_TAB)
        ch = '\t';
    else if (key == VK_SPACE || (key >= '0' && key <= '9'))
        ch = key;
    else if (key >= 'A' && key <= 'Z')
        ch = key - 'A' + 'a';
    if (!ch) return FALSE;
    w32::State().posted.push_back(
        w32::MakeMessage(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, msg->lParam));
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG *msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        TIMERPROC proc = (TIMERPROC)msg->lParam;
        proc(msg->hwnd, WM_TIMER, (UINT_PTR)msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd) return 0;
    return w32::SendToWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
    w32::State().quit = true;
    w32::State().quitCode = exitCode;
}

// Only process handles can be waited for. A process's end is looked for in real
// time (up to kProcessWaitLimitMs) while nothing of the mask waits in the queue; a
// message of the mask that falls due on the virtual clock first ends the wait
// with WAIT_OBJECT_0 + count. The program counts as waiting for input meanwhile.
DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD ms, DWORD mask) {
    std::vector<uint32_t> pids;
    for (DWORD i = 0; i < count; i++) {
        uint32_t pid = 0;
        if (!handles || !w32::ProcessOfHandle(handles[i], pid)) {
            SetLastError(6);  // ERROR_INVALID_HANDLE
            return WAIT_FAILED;
        }
        pids.push_back(pid);
    }
    uint64_t deadline = w32::VirtualNow() + ms;
    for (DWORD waited = 0;; waited++) {
        DWORD ended = 0;
        for (DWORD i = 0; i < count; i++) {
            if (!w32::ProcessHasEnded(pids[i])) continue;
            uint64_t at = 0;
            if (w32::ParentEndedAt(pids[i], at)) w32::AdvanceClockTo(at);
            if (!waitAll) return WAIT_OBJECT_0 + i;
            ended++;
        }
        if (count > 0 && ended == count) return WAIT_OBJECT_0;
        if (w32::WaitingKinds() & mask) return WAIT_OBJECT_0 + count;
        w32::NoteWaitingForInput();
        uint64_t due = 0, next = deadline;
        if ((mask & QS_TIMER) && w32::NextTimerDue(due) && due < next) next = due;
        if ((mask & (QS_KEY | QS_MOUSEBUTTON)) && w32::NextInputDue(due) && due < next) next = due;
        if ((mask & QS_SENDMESSAGE) && w32::NextIncomingDue(due) && due < next) next = due;
        if (next < deadline) {
            w32::AdvanceClockTo(next);
            continue;
        }
        if (waited >= (ms < w32::kProcessWaitLimitMs ? ms : w32::kProcessWaitLimitMs)) {
            if (ms != INFINITE) w32::AdvanceClockTo(deadline);
            return WAIT_TIMEOUT;
        }
        struct timespec one = {0, 1000000};
        nanosleep(&one, nullptr);
    }
}
