// Starting programs of the desktop (WinExec) and the parent's side of their
// channel: their sends are handled when the parent's thread looks at its queue,
// and the parent's clock waits until every started program has either sent a
// message, ended, or begun to wait (for input or for a process), so that the run
// does not depend on the host's speed. As the platform's, WinExec returns once
// the started program waits for input (or ends), 30 s at the most. The
// [processes] section can make a started program's messages late or lost. As on
// the platform, a started program outlives the program that started it: when
// the parent ends, its sends go nowhere, and it runs on until it ends itself.
// CreateProcessA starts a program the same way without waiting for it, and
// gives a handle by which the parent waits for its end and reads its exit code.
#include "desktop/desktop.h"
#include "desktop/text.h"
#include "kernel/files.h"
#include "desktop/programs/process_channel.h"
#include "user/desktop_side.h"
#include "user/window_state.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace w32 {
namespace {

constexpr int kSettleLimitMs = 30000;  // real time a started program may take to answer or end
constexpr uint64_t kInputIdleLimitMs = 30000;  // how long WinExec waits for the program to wait for input

struct Child {
    pid_t pid = -1;
    pid_t startedPid = -1;  // its id, kept once it has been reaped
    DWORD exitCode = STILL_ACTIVE;
    int fd = -1;
    int imageMarks = -1;  // marks its program file as running until it is reaped
    uint64_t start = 0;   // the parent's virtual time when it started
    std::string program;  // its Windows path
    bool ended = false;   // its end of the channel is closed
    bool idle = false;    // it has waited for input
    bool waits = false;   // it has waited for input or a process: its clock is its own now
    uint32_t waitsFor = 0;  // the process it last blocked on
    uint64_t waitedAt = 0;  // its virtual time when it began to wait
    bool hasRequest = false;
    SendRequest request{};
};

struct ProcessSettings {
    bool read = false;
    uint64_t replyDelay = 0;
    bool replyNever = false;
};

struct ProcessState {
    std::vector<Child> children;
    ProcessSettings settings;
};

ProcessState &State() {
    static ProcessState state;
    return state;
}

// Between the tests of one process: the programs it started end with the test.
void EndChildren() {
    for (Child &c : State().children) {
        if (c.pid > 0) {
            kill(c.pid, SIGKILL);
            waitpid(c.pid, nullptr, 0);
            c.pid = -1;
        }
        if (c.fd >= 0) close(c.fd);
        c.fd = -1;
        ReleaseMarks(c.imageMarks);
        c.imageMarks = -1;
    }
    State().children.clear();
}

void Forget() {
    EndChildren();
    State() = ProcessState();
}

const bool registered = (RegisterReset(Forget), true);

const ProcessSettings &Settings() {
    ProcessSettings &s = State().settings;
    if (s.read) return s;
    s.read = true;
    for (const DesktopEntry &e : DesktopSection("processes")) {
        std::string key = ToLower(e.key);
        std::string value = ToLower(e.value);
        if (key == "reply delay") {
            if (!ParseUnsigned(e.value, s.replyDelay))
                DesktopError("desktop file line " + std::to_string(e.line) + ": reply delay wants milliseconds");
        } else if (key == "reply" && (value == "never" || value == "normal")) {
            s.replyNever = value == "never";
        } else {
            DesktopError("desktop file line " + std::to_string(e.line) + ": unknown [processes] setting: " + e.key);
        }
    }
    return s;
}

// A program that the host ended by a signal never returned a code: it ends with 1.
void Reap(Child &c) {
    c.ended = true;
    if (c.fd >= 0) close(c.fd);
    c.fd = -1;
    int status = 0;
    if (c.pid > 0 && waitpid(c.pid, &status, 0) == c.pid)
        c.exitCode = WIFEXITED(status) ? (DWORD)WEXITSTATUS(status) : 1;
    c.pid = -1;
    ReleaseMarks(c.imageMarks);
    c.imageMarks = -1;
}

// Reads a child's request, or notes its end; false when nothing is there yet.
bool ReadFrom(Child &c) {
    SendRequest r;
    if (!ReadWhole(c.fd, &r, sizeof r)) {
        Reap(c);
        return true;
    }
    if (r.magic == kIdleMagic || r.magic == kWaitMagic) {
        c.idle = c.idle || r.magic == kIdleMagic;
        c.waits = true;
        c.waitsFor = r.magic == kWaitMagic ? (uint32_t)r.wParam : 0;
        c.waitedAt = (uint64_t)r.lParam;
    } else if (r.magic == kRequestMagic) {
        c.request = r;
        c.hasRequest = true;
    } else {
        Reap(c);
    }
    return true;
}

// At the parent's end: each started program still running learns when, and a
// send of its that waits gets its answer (not delivered).
void TellChildrenOfTheEnd() {
    if (State().children.empty() || !DesktopLoaded()) return;
    SendReply notice{0, VirtualNow(), 0, 0};
    for (Child &c : State().children)
        if (!c.ended && c.fd >= 0) (void)!send(c.fd, &notice, sizeof notice, MSG_NOSIGNAL);
}

void Reply(Child &c, LRESULT result, bool delivered) {
    SendReply reply{(int64_t)result, VirtualNow(), delivered ? 1u : 0u, 0};
    c.hasRequest = false;
    if (!WriteWhole(c.fd, &reply, sizeof reply)) Reap(c);
}

void RecordSend(const Child &c, LRESULT result, bool delivered) {
    const SendRequest &r = c.request;
    Record("send", {Field("from", c.program), Field("hwnd", (unsigned long long)r.hwnd), Field("msg", r.message),
                    Field("wparam", (unsigned long long)r.wParam), Field("lparam", (long long)r.lParam),
                    Field("result", (long long)result), Field("delivered", delivered)});
}

// The program's path and the rest of a command line: the first word, or a path in
// double quotes.
void SplitCommandLine(const std::string &line, std::string &program, std::string &rest) {
    size_t i = 0;
    while (i < line.size() && line[i] == ' ') i++;
    if (i < line.size() && line[i] == '"') {
        size_t end = line.find('"', i + 1);
        if (end == std::string::npos) end = line.size();
        program = line.substr(i + 1, end - i - 1);
        i = end < line.size() ? end + 1 : end;
    } else {
        size_t end = line.find(' ', i);
        if (end == std::string::npos) end = line.size();
        program = line.substr(i, end - i);
        i = end;
    }
    rest = line.substr(i);
}

// Whether a program can run; when it cannot, `refusal` is what WinExec returns:
// 0 (out of memory) or a system error code up to 31.
bool Runnable(const std::string &winPath, std::string &host, UINT &refusal) {
    if (const FaultRule *f = FindFault("exec", winPath)) {
        uint64_t code = 0;
        refusal = ParseUnsigned(f->result, code) && code <= 31 ? (UINT)code : 0;
        return false;
    }
    refusal = 3;  // ERROR_PATH_NOT_FOUND
    if (!HostPath(winPath, host)) return false;
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        size_t slash = host.find_last_of('/');
        struct stat dir;
        if (slash != std::string::npos && stat(host.substr(0, slash).c_str(), &dir) == 0)
            refusal = 2;  // ERROR_FILE_NOT_FOUND
        return false;
    }
    refusal = 5;  // ERROR_ACCESS_DENIED
    if (!S_ISREG(st.st_mode)) return false;
    char head[4] = {0, 0, 0, 0};
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    bool read4 = fd >= 0 && read(fd, head, 4) == 4;
    if (fd >= 0) close(fd);
    bool hostImage = read4 && ((head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') ||
                               (head[0] == '#' && head[1] == '!'));
    refusal = 11;  // ERROR_BAD_FORMAT
    if (!hostImage) return false;
    chmod(host.c_str(), st.st_mode | S_IXUSR | S_IXGRP | S_IXOTH);
    return true;
}

// Starts the host image with the desktop's variables; false when it cannot run.
bool Start(const std::string &host, const std::string &cmdline, const std::string &winPath) {
    int channel[2], report[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return false;
    if (pipe2(report, O_CLOEXEC) != 0) {
        close(channel[0]);
        close(channel[1]);
        return false;
    }
    const Desktop &d = TheDesktop();
    std::string startMs = std::to_string(VirtualNow());
    pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        close(report[0]);
        fcntl(channel[1], F_SETFD, 0);
        setenv(kRoleVariable, "started", 1);
        setenv(kClockStartVariable, startMs.c_str(), 1);
        setenv(kCommandLineVariable, cmdline.c_str(), 1);
        setenv(kCurrentDirVariable, d.currentDir.c_str(), 1);
        setenv(kChannelVariable, std::to_string(channel[1]).c_str(), 1);
        if (!d.file.empty()) setenv(kDesktopVariable, d.file.c_str(), 1);
        if (!d.transcript.empty()) setenv(kTranscriptVariable, d.transcript.c_str(), 1);
        char *argv[] = {const_cast<char *>(host.c_str()), nullptr};
        execv(host.c_str(), argv);
        int e = errno;
        if (write(report[1], &e, sizeof e) < 0) _exit(127);
        _exit(127);
    }
    close(channel[1]);
    close(report[1]);
    if (pid < 0) {
        close(channel[0]);
        close(report[0]);
        return false;
    }
    int e = 0;
    ssize_t n;
    do n = read(report[0], &e, sizeof e);
    while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n > 0) {
        waitpid(pid, nullptr, 0);
        close(channel[0]);
        return false;
    }
    Child c;
    c.pid = pid;
    c.startedPid = pid;
    c.fd = channel[0];
    // The parent's own mark: the program counts as running until the parent has
    // seen it end, whatever the host's timing.
    c.imageMarks = MarkRunningImage(host);
    c.start = VirtualNow();
    c.program = winPath;
    State().children.push_back(c);
    static const bool toldAtExit = (atexit(TellChildrenOfTheEnd), true);
    (void)toldAtExit;
    return true;
}

// One look at the channels of the programs that have neither ended nor a send
// waiting; it waits up to ms of real time when one of them is busy. False when
// every such program is done with or waits.
bool LookAtChildren(int ms, const Child **busy) {
    std::vector<pollfd> fds;
    std::vector<Child *> owners;
    *busy = nullptr;
    for (Child &c : State().children)
        if (!c.ended && !c.hasRequest) {
            fds.push_back(pollfd{c.fd, POLLIN, 0});
            owners.push_back(&c);
            if (!c.waits && !*busy) *busy = &c;
        }
    if (fds.empty()) return false;
    int ready = poll(fds.data(), fds.size(), *busy ? ms : 0);
    if (ready < 0 && errno != EINTR) return false;
    for (size_t i = 0; i < fds.size(); i++)
        if (fds[i].revents) ReadFrom(*owners[i]);
    return *busy != nullptr;
}

void SettleChildren() {
    (void)registered;
    const Child *busy = nullptr;
    for (int waited = 0; LookAtChildren(100, &busy);)
        if ((waited += 100) >= kSettleLimitMs)
            DesktopError("the started program " + busy->program +
                         " neither sent a message nor ended within 30 s of real time");
}

bool HandleIncomingSends() {
    bool handled = false;
    const ProcessSettings &settings = Settings();
    for (Child &c : State().children) {
        if (!c.hasRequest) continue;
        if (settings.replyNever) {
            RecordSend(c, 0, false);
            Reply(c, 0, false);
            continue;
        }
        if (VirtualNow() < c.start + settings.replyDelay) continue;
        HWND target = (HWND)(uintptr_t)c.request.hwnd;
        bool exists = FindWindowRecord(target) != nullptr;
        LRESULT result =
            exists ? SendToWindow(target, c.request.message, (WPARAM)c.request.wParam, (LPARAM)c.request.lParam) : 0;
        RecordSend(c, result, exists);
        Reply(c, result, exists);
        NoteProgress();
        handled = true;
    }
    return handled;
}

bool NextIncomingDue(uint64_t &due) {
    bool any = false;
    const ProcessSettings &settings = Settings();
    for (const Child &c : State().children)
        if (c.hasRequest) {
            uint64_t t = settings.replyNever ? VirtualNow() : c.start + settings.replyDelay;
            if (!any || t < due) due = t;
            any = true;
        }
    return any;
}

const bool installed = (InstallStartedPrograms({HandleIncomingSends, SettleChildren, NextIncomingDue}), true);


// WinExec's wait: until the program waits for input or ends, handling its sends
// meanwhile, kInputIdleLimitMs at the most. A send that is not due yet (the
// desktop's reply delay) ends the wait, and a program that waits for this one to
// end keeps it to the limit, as it does on the platform.
void WaitUntilInputIdle(size_t index) {
    uint64_t deadline = VirtualNow() + kInputIdleLimitMs;
    for (int waited = 0;;) {
        const Child *busy = nullptr;
        if (LookAtChildren(100, &busy)) {
            waited += 100;
        } else {
            // Nobody to poll for: the program blocks on another process.
            usleep(1000);
            waited++;
        }
        HandleIncomingSends();
        const Child &c = State().children[index];
        if (c.idle) AdvanceClockTo(c.waitedAt < deadline ? c.waitedAt : deadline);
        if (c.ended || c.idle || c.hasRequest) return;
        if ((c.waits && c.waitsFor == (uint32_t)getpid()) || waited >= kSettleLimitMs) {
            AdvanceClockTo(deadline);
            return;
        }
    }
}


// Starts the command line's program: 33 when it runs, else WinExec's refusal.
UINT StartCommand(const std::string &line) {
    std::string program, rest, host;
    SplitCommandLine(line, program, rest);
    UINT result = 2;  // ERROR_FILE_NOT_FOUND
    if (!program.empty()) {
        std::string winPath = FullWinPath(program);
        // Success gives a value above 31, as the platform's instance handles are.
        if (Runnable(winPath, host, result)) result = Start(host, line, winPath) ? 33 : 11;
    }
    return result;
}

Child *StartedChild(HANDLE process) {
    uint32_t pid = 0;
    if (!ProcessOfHandle(process, pid)) return nullptr;
    for (Child &c : State().children)
        if (c.startedPid == (pid_t)pid) return &c;
    return nullptr;
}

}  // namespace
}  // namespace w32

UINT WINAPI WinExec(LPCSTR cmdLine, UINT cmdShow) {
    std::string line = cmdLine ? cmdLine : "";
    UINT result = w32::StartCommand(line);
    w32::Record("exec", {w32::Field("cmdline", line), w32::Field("show", cmdShow), w32::Field("result", result)});
    if (result > 31) w32::WaitUntilInputIdle(w32::State().children.size() - 1);
    return result;
}

// The program is the command line's first word (lpApplicationName is not
// looked at); the started program runs in this one's current directory and
// shows its windows as it likes. A refusal is WinExec's, as an error code (out
// of memory for 0).
BOOL WINAPI CreateProcessA(LPCSTR, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                           LPVOID, LPCSTR, LPSTARTUPINFOA, LPPROCESS_INFORMATION lpProcessInformation) {
    std::string line = lpCommandLine ? lpCommandLine : "";
    UINT result = w32::StartCommand(line);
    DWORD error = result > 31 ? 0 : result == 0 ? ERROR_NOT_ENOUGH_MEMORY : result;
    w32::Record("create process", {w32::Field("cmdline", line), w32::Field("error", error)});
    if (error != 0) {
        w32::Fail(error);
        return FALSE;
    }
    uint32_t pid = (uint32_t)w32::State().children.back().startedPid;
    lpProcessInformation->hProcess = w32::NewProcessHandle(pid);
    lpProcessInformation->hThread = w32::NewProcessHandle(pid);
    lpProcessInformation->dwProcessId = pid;
    lpProcessInformation->dwThreadId = pid;
    return TRUE;
}

// Only the exit code of a program that this one started is known to the layer.
BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
    w32::Child *c = w32::StartedChild(hProcess);
    if (!c) {
        w32::Fail(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!c->ended && w32::ProcessHasEnded((uint32_t)c->startedPid)) w32::Reap(*c);
    *lpExitCode = c->exitCode;
    return TRUE;
}
