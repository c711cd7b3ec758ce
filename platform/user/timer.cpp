// Window timers: WM_TIMER is made when a timer is due and nothing else waits;
// periods are in the desktop's (virtual) milliseconds.
#include "desktop/desktop.h"
#include "user/window_state.h"

#include <algorithm>

namespace w32 {
namespace {

// SetTimer raises shorter periods to this. With a period of 0, a timer taken by TakeDueTimer would
// be due again at the same virtual moment.
constexpr UINT kMinimumPeriod = 10;  // USER_TIMER_MINIMUM

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT period;
    uint64_t due;
    TIMERPROC proc;
};

struct TimerState {
    std::vector<Timer> timers;
    // Numbers for timers without a window. They start at 1 because SetTimer returns 0 for failure.
    UINT_PTR nextThreadTimer = 1;
};

TimerState &State() {
    static TimerState state;
    return state;
}

void Forget() { State() = TimerState(); }

const bool registered = (RegisterReset(Forget), true);

// A null filter accepts every timer. Otherwise the timer must belong to the filter window or to a
// window below it, so timers without a window are passed over.
bool ForWindow(HWND filter, HWND hwnd) {
    if (!filter) return true;
    return hwnd == filter || IsChild(filter, hwnd);
}

}  // namespace

// Gives the earliest due time of the timers; `due` is left untouched when the result is false.
bool NextTimerDue(uint64_t &due) {
    bool any = false;
    for (const Timer &t : State().timers)
        if (!any || t.due < due) {
            due = t.due;
            any = true;
        }
    return any;
}

// Fills msg from the timer that has been due longest; on equal times the one earlier in the list
// wins. With `remove` false nothing changes, so the next call finds the same timer again.
bool TakeDueTimer(HWND filter, bool remove, MSG &msg) {
    uint64_t now = VirtualNow();
    Timer *best = nullptr;
    for (Timer &t : State().timers)
        if (t.due <= now && ForWindow(filter, t.hwnd) && (!best || t.due < best->due)) best = &t;
    if (!best) return false;
    msg.hwnd = best->hwnd;
    msg.message = WM_TIMER;
    msg.wParam = best->id;
    msg.lParam = (LPARAM)best->proc;
    msg.time = TickCount();
    msg.pt.x = msg.pt.y = 0;
    // The next tick counts from now: ticks that were missed are not made up.
    if (remove) best->due = now + best->period;
    return true;
}

void KillTimersOf(HWND hwnd) {
    std::vector<Timer> &timers = State().timers;
    for (const Timer &t : timers)
        if (t.hwnd == hwnd)
            Record("killtimer", {Field("hwnd", HandleNumber(hwnd)), Field("id", (unsigned long long)t.id)});
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer &t) { return t.hwnd == hwnd; }),
                 timers.end());
}

}  // namespace w32

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC timerProc) {
    (void)w32::registered;
    if (hwnd && !w32::FindWindowRecord(hwnd)) return 0;
    w32::TimerState &s = w32::State();
    // A timer without a window gets a fresh number and the caller's id is ignored, so the search
    // below finds nothing to replace and a new timer is added.
    if (!hwnd) id = s.nextThreadTimer++;
    UINT period = elapse < w32::kMinimumPeriod ? w32::kMinimumPeriod : elapse;
    uint64_t due = w32::VirtualNow() + period;
    bool replaced = false;
    for (w32::Timer &t : s.timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.period = period;
            t.due = due;
            t.proc = timerProc;
            replaced = true;
        }
    if (!replaced) s.timers.push_back(w32::Timer{hwnd, id, period, due, timerProc});
    w32::Record("settimer", {w32::Field("hwnd", w32::HandleNumber(hwnd)), w32::Field("id", (unsigned long long)id),
                             w32::Field("period", period)});
    // A window timer with id 0 reports 1, since 0 would read as failure. It is still stored under
    // 0, and KillTimer has to be given that id.
    return hwnd ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
    std::vector<w32::Timer> &timers = w32::State().timers;
    for (auto it = timers.begin(); it != timers.end(); ++it)
        if (it->hwnd == hwnd && it->id == id) {
            // Erasing invalidates the iterator, so the record is made from the arguments and the
            // loop is left at once.
            timers.erase(it);
            w32::Record("killtimer",
                        {w32::Field("hwnd", w32::HandleNumber(hwnd)), w32::Field("id", (unsigned long long)id)});
            return TRUE;
        }
    return FALSE;
}
