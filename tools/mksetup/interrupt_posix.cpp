// Interrupts on Linux: SIGINT, SIGTERM and SIGHUP remove the files and then end
// the program by the same signal. unlink is safe in a signal handler.
#include <signal.h>
#include <unistd.h>

#include "tools/mksetup/interrupt.h"

namespace mksetup {

namespace {

// Set before the handler is installed and never changed afterwards, so that the
// handler only reads it.
std::vector<std::string> *pendingFiles = nullptr;

void RemoveAndEnd(int signalNumber)
{
    for (const std::string &path : *pendingFiles)
        unlink(path.c_str());
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

}  // namespace

void RemoveOnInterrupt(const std::vector<std::string> &paths)
{
    pendingFiles = new std::vector<std::string>(paths);
    struct sigaction action = {};
    action.sa_handler = RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : { SIGINT, SIGTERM, SIGHUP })
        sigaddset(&action.sa_mask, signalNumber);
    for (int signalNumber : { SIGINT, SIGTERM, SIGHUP })
        sigaction(signalNumber, &action, nullptr);
}

}  // namespace mksetup
