// A started program's side of the channel to its parent: its sends, the notices
// of its waits, and the parent's end; and the sends of a program that has no
// parent. The desktop installs it in the window manager and the clock.
#include "desktop/desktop.h"
#include "desktop/text.h"
#include "desktop/programs/process_channel.h"
#include "user/desktop_side.h"
#include "user/window_state.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace w32 {
namespace {

struct Parent {
    int fd = -1;
    pid_t pid = -1;
    bool toldIdle = false;
};

Parent &TheParent() {
    static Parent parent;
    static bool opened = false;
    if (!opened) {
        opened = true;
        uint64_t n = 0;
        const char *text = HostEnvironment(kChannelVariable);
        if (IsStartedProcess() && text && ParseUnsigned(text, n)) {
            parent.fd = (int)n;
            parent.pid = getppid();
        }
    }
    return parent;
}

int ParentChannel() { return TheParent().fd; }

void TellParent(uint32_t magic, uint64_t wParam) {
    SendRequest notice{magic, 0, 0, wParam, (int64_t)VirtualNow()};
    if (ParentChannel() >= 0) WriteWhole(ParentChannel(), &notice, sizeof notice);
}

// The platform's WinExec waits for this, once.
void TellWaitingForInput() {
    Parent &parent = TheParent();
    if (parent.fd < 0 || parent.toldIdle) return;
    parent.toldIdle = true;
    TellParent(kIdleMagic, 0);
}

void TellWaitingForProcess(uint32_t pid) { TellParent(kWaitMagic, pid); }

// The parent's end notice, when the parent has ended and sent one.
bool ReadParentEnd(uint32_t pid, uint64_t &at) {
    Parent &parent = TheParent();
    if (parent.fd < 0 || (pid_t)pid != parent.pid) return false;
    pollfd ready{parent.fd, POLLIN, 0};
    SendReply notice;
    if (poll(&ready, 1, 0) != 1 || !ReadWhole(parent.fd, &notice, sizeof notice)) return false;
    at = notice.parentNow;
    return true;
}

bool SendToParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    result = 0;
    int fd = ParentChannel();
    if (fd >= 0) {
        SendRequest request{kRequestMagic, msg, (uint64_t)(uintptr_t)hwnd, (uint64_t)wParam, (int64_t)lParam};
        SendReply reply;
        // The parent handles the message when its thread next looks at its queue.
        if (WriteWhole(fd, &request, sizeof request) && ReadWhole(fd, &reply, sizeof reply)) {
            AdvanceClockTo(reply.parentNow);
            result = (LRESULT)reply.result;
            return reply.delivered != 0;
        }
    }
    Record("send", {Field("from", TheDesktop().program), Field("hwnd", HandleNumber(hwnd)), Field("msg", msg),
                    Field("wparam", (unsigned long long)wParam), Field("lparam", (long long)lParam), Field("result", 0),
                    Field("delivered", false)});
    return false;
}

const bool installed = (InstallParentChannel(SendToParent),
                         InstallWaitNotices({TellWaitingForInput, TellWaitingForProcess, ReadParentEnd}), true);

}  // namespace

bool ReadWhole(int fd, void *data, unsigned long size) {
    unsigned char *p = (unsigned char *)data;
    while (size) {
        ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= (unsigned long)n;
    }
    return true;
}

// The channel is a socket: a peer that has ended makes the write fail, never
// ends this program (a started program outlives its parent).
bool WriteWhole(int fd, const void *data, unsigned long size) {
    const unsigned char *p = (const unsigned char *)data;
    while (size) {
        ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= (unsigned long)n;
    }
    return true;
}

}  // namespace w32
