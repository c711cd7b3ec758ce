// A program that the process tests start: it sends WM_USER + 7 with its version
// word to the window whose handle is on its command line, and ends with what the
// send returned.
#include <windows.h>

#include <stdlib.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmdLine, int) {
    HWND target = (HWND)(ULONG_PTR)strtoul(cmdLine, NULL, 10);
    return (int)SendMessageA(target, WM_USER + 7, 0, (LPARAM)GetVersion());
}
