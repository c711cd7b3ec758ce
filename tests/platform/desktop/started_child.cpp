// A program that the process tests start: it sends WM_USER + 7 with its version
// word to the window whose handle is on its command line, and ends with what the
// send returned. Given a file and a share mode after the handle, it holds that
// file open for reading and writing with that sharing while its send waits.
#include <windows.h>

#include <stdlib.h>
#include <string.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmdLine, int) {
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
