// Process ids and waiting for a process to end. A program of the desktop is a
// host process; it has ended for a waiter once the host process is gone or has
// only its exit status left (a zombie has closed its files and released its
// running image, which is what a waiter waits for).
#include "kernel/files.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

void CloseProcess(void *) {}

bool HostProcessEnded(pid_t pid) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    FILE *stat = fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!stat) return true;
    char line[512];
    bool zombie = false;
    if (fgets(line, sizeof line, stat)) {
        // The state follows the parenthesised command name, which may hold blanks.
        std::string text = line;
        size_t close = text.rfind(')');
        zombie = close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
    }
    fclose(stat);
    return zombie;
}

}  // namespace

namespace w32 {

bool ProcessOfHandle(HANDLE handle, uint32_t &pid) {
    void *object = HandleObject((int)(intptr_t)handle, CloseProcess);
    pid = (uint32_t)(intptr_t)object;
    return object != nullptr;
}

bool ProcessHasEnded(uint32_t pid) { return HostProcessEnded((pid_t)pid); }

HANDLE NewProcessHandle(uint32_t pid) { return (HANDLE)(intptr_t)AddObjectHandle(CloseProcess, (void *)(intptr_t)pid); }

}  // namespace w32

DWORD WINAPI GetCurrentProcessId(void) { return (DWORD)getpid(); }

HANDLE WINAPI OpenProcess(DWORD, BOOL, DWORD dwProcessId) {
    pid_t pid = (pid_t)dwProcessId;
    if (pid <= 0 || HostProcessEnded(pid)) {
        w32::Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return w32::NewProcessHandle((uint32_t)pid);
}

// Only process handles can be waited for. The wait blocks in real time until the
// process has ended (at most kProcessWaitLimitMs); the desktop's clock moves on by
// the whole timeout only when it runs out. A parent that ended after the
// timeout, by the clock, has not ended for the waiter. The program that started
// this one learns that it blocks, never that it waits for input.
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    uint32_t pid = 0;
    if (!w32::ProcessOfHandle(hHandle, pid)) {
        w32::Fail(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    w32::NoteWaitingForProcess(pid);
    uint64_t deadline = w32::VirtualNow() + dwMilliseconds;
    DWORD limit = dwMilliseconds < w32::kProcessWaitLimitMs ? dwMilliseconds : w32::kProcessWaitLimitMs;
    for (DWORD waited = 0;; waited++) {
        if (HostProcessEnded((pid_t)pid)) {
            uint64_t ended = 0;
            if (!w32::ParentEndedAt(pid, ended) || dwMilliseconds == INFINITE || ended <= deadline) {
                w32::AdvanceClockTo(ended);
                return WAIT_OBJECT_0;
            }
            break;
        }
        if (waited >= limit) break;
        struct timespec ms = {0, 1000000};
        nanosleep(&ms, nullptr);
    }
    if (dwMilliseconds != INFINITE) w32::AdvanceClockTo(deadline);
    return WAIT_TIMEOUT;
}
