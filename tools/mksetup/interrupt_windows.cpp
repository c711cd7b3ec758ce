// Interrupts on Windows: the console's Ctrl-C, Ctrl-Break and closing remove the
// files. The handler runs on a thread of its own while the build may still write:
// it closes the runtime's streams first, since an open file cannot be deleted.
#include <windows.h>

#include <cstdio>

#include "tools/mksetup/interrupt.h"

namespace mksetup {

namespace {

std::vector<std::string> *pendingFiles = nullptr;

BOOL WINAPI RemoveAndEnd(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    _fcloseall();
    for (const std::string &path : *pendingFiles)
        DeleteFileA(path.c_str());
    ExitProcess((UINT)STATUS_CONTROL_C_EXIT);
    return TRUE;
}

}  // namespace

void RemoveOnInterrupt(const std::vector<std::string> &paths)
{
    pendingFiles = new std::vector<std::string>(paths);
    SetConsoleCtrlHandler(RemoveAndEnd, TRUE);
}

}  // namespace mksetup
