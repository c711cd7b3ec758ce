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

constexpr DWORD kRealWaitLimitMs = 30000;  // real time a wait may block, whatever it asked for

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

DWORD WINAPI GetCurrentProcessId(void) { return (DWORD)getpid(); }

HANDLE WINAPI OpenProcess(DWORD, BOOL, DWORD dwProcessId) {
    pid_t pid = (pid_t)dwProcessId;
    if (pid <= 0 || HostProcessEnded(pid)) {
        w32::Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return (HANDLE)(intptr_t)w32::AddObjectHandle(CloseProcess, (void *)(intptr_t)pid);
}

// Only process handles can be waited for. The wait blocks in real time until the
// process has ended (at most kRealWaitLimitMs); the desktop's clock moves on by
// the whole timeout only when it runs out.
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    void *object = w32::HandleObject((int)(intptr_t)hHandle, CloseProcess);
    if (!object) {
        w32::Fail(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    pid_t pid = (pid_t)(intptr_t)object;
    DWORD limit = dwMilliseconds < kRealWaitLimitMs ? dwMilliseconds : kRealWaitLimitMs;
    for (DWORD waited = 0;; waited++) {
        if (HostProcessEnded(pid)) return WAIT_OBJECT_0;
        if (waited >= limit) break;
        struct timespec ms = {0, 1000000};
        nanosleep(&ms, nullptr);
    }
    if (dwMilliseconds != INFINITE) w32::AdvanceClock(dwMilliseconds);
    return WAIT_TIMEOUT;
}
