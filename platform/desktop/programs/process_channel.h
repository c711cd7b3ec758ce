// The channel between a program of the desktop and the programs it starts: a
// started program's SendMessageA to a window that is not its own travels to its
// parent as a request and waits for the reply.
#ifndef W32_DESKTOP_PROGRAMS_PROCESS_CHANNEL_H
#define W32_DESKTOP_PROGRAMS_PROCESS_CHANNEL_H

#include <cstdint>

namespace w32 {

// The environment variable that gives a started program its end of the channel.
constexpr const char *kChannelVariable = "W32_PARENT_CHANNEL";

struct SendRequest {
    uint32_t magic;
    uint32_t message;
    uint64_t hwnd;
    uint64_t wParam;
    int64_t lParam;
};

struct SendReply {
    int64_t result;
    uint64_t parentNow;  // the parent's virtual time when it handled the message
    uint32_t delivered;  // 0 when the message was dropped or its window is gone
    uint32_t padding;
};

constexpr uint32_t kRequestMagic = 0x53323357;  // "W32S"
// Notices that want no reply, in a request's form: the started program waits
// for input (kIdleMagic), or blocks until the process wParam ends (kWaitMagic),
// at its virtual time lParam.
constexpr uint32_t kIdleMagic = 0x49323357;  // "W32I"
constexpr uint32_t kWaitMagic = 0x57323357;  // "W32W"
// A parent that ends tells each started program when, with a reply that was not
// delivered: a send still waiting takes it as its answer.

// Reads or writes all of a record; false when the other end is gone.
bool ReadWhole(int fd, void *data, unsigned long size);
bool WriteWhole(int fd, const void *data, unsigned long size);

}  // namespace w32

#endif
