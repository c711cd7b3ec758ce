// The desktop's clock: virtual milliseconds that move only when a program waits,
// or real time in real-time mode. A started process begins at its parent's time.
// What a program does while it waits, and what a started program's waits tell
// its parent.
#include "desktop/desktop.h"
#include "desktop/text.h"

#include <chrono>
#include <map>
#include <thread>

namespace w32 {
namespace {

struct ClockState {
    bool started = false;
    uint64_t origin = 0;  // virtual time at this process's start
    uint64_t passed = 0;  // virtual time that passed in this process
    std::chrono::steady_clock::time_point realStart;
    std::map<char, uint64_t> transferCarry;  // per drive: bytes x 1000 not yet charged as a whole millisecond
};

ClockState &State() {
    static ClockState state;
    return state;
}

void Forget() { State() = ClockState(); }

const bool registered = (RegisterReset(Forget), true);

ClockState &Started() {
    ClockState &c = State();
    if (!c.started) {
        (void)registered;
        c.started = true;
        c.realStart = std::chrono::steady_clock::now();
        uint64_t origin = 0;
        const char *inherited = HostEnvironment(kClockStartVariable);
        if (inherited && ParseUnsigned(inherited, origin)) c.origin = origin;
    }
    return c;
}

}  // namespace

uint64_t VirtualNow() {
    ClockState &c = Started();
    if (TheDesktop().realTime) {
        auto elapsed = std::chrono::steady_clock::now() - c.realStart;
        return c.origin + (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    }
    return c.origin + c.passed;
}

uint32_t TickCount() {
    uint64_t tick = TheDesktop().tickMs;
    return (uint32_t)((TheDesktop().clockStart + VirtualNow()) / tick * tick);
}

void AdvanceClock(uint64_t ms) {
    ClockState &c = Started();
    if (TheDesktop().realTime)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else
        c.passed += ms;
}

void ChargeTransfer(char driveLetter, uint64_t bytes) {
    const Drive *drive = FindDrive(driveLetter);
    if (!drive || drive->bytesPerSecond == 0 || bytes == 0 || TheDesktop().realTime) return;
    uint64_t &carry = Started().transferCarry[drive->letter];
    carry += bytes * 1000;
    AdvanceClock(carry / drive->bytesPerSecond);
    carry %= drive->bytesPerSecond;
}

void AdvanceClockTo(uint64_t t) {
    uint64_t now = VirtualNow();
    if (now < t) AdvanceClock(t - now);
}

}  // namespace w32

namespace w32 {
namespace {
void (*g_modalWait)(uint64_t) = nullptr;
}

void SetModalWait(void (*wait)(uint64_t ms)) { g_modalWait = wait; }

void ModalWait(uint64_t ms) {
    if (g_modalWait)
        g_modalWait(ms);
    else
        AdvanceClock(ms);
}

}  // namespace w32

namespace w32 {
namespace {
WaitNotices g_waitNotices = {nullptr, nullptr, nullptr};
}

void InstallWaitNotices(const WaitNotices &notices) { g_waitNotices = notices; }

void NoteWaitingForInput() {
    if (g_waitNotices.waitingForInput) g_waitNotices.waitingForInput();
}

void NoteWaitingForProcess(uint32_t pid) {
    if (g_waitNotices.waitingForProcess) g_waitNotices.waitingForProcess(pid);
}

bool ParentEndedAt(uint32_t pid, uint64_t &at) {
    return g_waitNotices.parentEndedAt && g_waitNotices.parentEndedAt(pid, at);
}

}  // namespace w32
