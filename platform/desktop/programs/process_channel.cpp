// A started program's side of the channel to its parent, and the sends of a
// program that has no parent. The desktop installs it in the window manager.
#include "desktop/desktop.h"
#include "desktop/text.h"
#include "desktop/programs/process_channel.h"
#include "user/desktop_side.h"
#include "user/window_state.h"

#include <cerrno>
#include <unistd.h>

namespace w32 {
namespace {

int ParentChannel() {
    static int fd = -2;
    if (fd == -2) {
        fd = -1;
        uint64_t n = 0;
        const char *text = HostEnvironment(kChannelVariable);
        if (IsStartedProcess() && text && ParseUnsigned(text, n)) fd = (int)n;
    }
    return fd;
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

const bool installed = (InstallParentChannel(SendToParent), true);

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

bool WriteWhole(int fd, const void *data, unsigned long size) {
    const unsigned char *p = (const unsigned char *)data;
    while (size) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= (unsigned long)n;
    }
    return true;
}

}  // namespace w32
