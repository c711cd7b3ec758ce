// A program that the process tests start: it sends WM_USER + 7 with its version
// word to the window whose handle is on its command line, and ends with what the
// send returned. Given a file and a share mode after the handle, it holds that
// file open for reading and writing with that sharing while its send waits.
// "idle MS" computes for MS and then looks at its queue; "wait PID MS" and
// "msgwait PID MS" wait for a process without and with the queue, and end with
// the wait's result.
#include <windows.h>

#include <stdlib.h>
#include <string.h>

static int Waits(LPSTR cmdLine)
{
    char *rest = NULL;
    if (strncmp(cmdLine, "idle ", 5) == 0) {
        Sleep(strtoul(cmdLine + 5, NULL, 10));
        MSG message;
        PeekMessageA(&message, NULL, 0, 0, PM_REMOVE);
        return 5;
    }
    BOOL withQueue = strncmp(cmdLine, "msgwait ", 8) == 0;
    if (!withQueue && strncmp(cmdLine, "wait ", 5) != 0)
        return -1;
    DWORD pid = strtoul(strchr(cmdLine, ' ') + 1, &rest, 10);
    DWORD ms = strtoul(rest, NULL, 10);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    DWORD result = withQueue ? MsgWaitForMultipleObjects(1, &process, FALSE, ms, QS_ALLINPUT)
                             : WaitForSingleObject(process, ms);
    CloseHandle(process);
    return (int)result;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmdLine, int) {
    int waited = Waits(cmdLine);
    if (waited >= 0)
        return waited;
    char *rest = NULL;
    HWND target = (HWND)(ULONG_PTR)strtoul(cmdLine, &rest, 10);
    char path[MAX_PATH] = "";
    DWORD share = 0;
    if (rest && *rest == ' ') {
        char *blank = strrchr(rest + 1, ' ');
        if (blank) {
            int room = (int)(blank - rest);
            lstrcpynA(path, rest + 1, room < MAX_PATH ? room : MAX_PATH);
            share = strtoul(blank + 1, NULL, 10);
        }
    }
    HANDLE held = INVALID_HANDLE_VALUE;
    if (path[0])
        held = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, share, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    int result = (int)SendMessageA(target, WM_USER + 7, 0, (LPARAM)GetVersion());
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    return result;
}
