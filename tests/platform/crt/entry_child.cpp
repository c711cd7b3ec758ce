// A program of the desktop for the entry point's tests: shows its command line in
// a box and ends with the box's answer as exit code.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdline, int show) {
    char title[64];
    wsprintfA(title, "Command Line %lu %d %d", (DWORD)(uintptr_t)instance, previous == NULL, show);
    return MessageBoxA(NULL, cmdline, title, MB_YESNO);
}
