// verprobe: sends the version word that a freshly started 32-bit program gets
// from the platform to the window whose handle is on its command line.
#include <windows.h>
#include <stdlib.h>

#include "probe/probe_reply.h"

// Room for the command line, the terminating zero included; setup passes at
// most 10 digits.
#define COMMAND_LINE_CHARS 40

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)instance;
    (void)previous;
    (void)show;
    DWORD version = GetVersion();
    char text[COMMAND_LINE_CHARS];
    lstrcpynA(text, commandLine != NULL ? commandLine : "", sizeof text);
    unsigned long handle = strtoul(text, NULL, 10);
    if (handle != 0)
        SendMessageA((HWND)(ULONG_PTR)handle, PROBE_REPLY_MESSAGE, 0, (LPARAM)version);
    return 0;
}
