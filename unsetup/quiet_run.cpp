// The quiet run (/S): nothing on the screen, every question answered as is safe
// for the machine, the outcome told by the exit code alone.
#include "unsetup/unsetup.h"

#include <string.h>

LPCSTR TakeQuietSwitch(LPCSTR commandLine)
{
    while (*commandLine == ' ' || *commandLine == '\t')
        commandLine++;
    if ((commandLine[0] == '/' || commandLine[0] == '-') && (commandLine[1] == 'S' || commandLine[1] == 's') &&
        (commandLine[2] == 0 || commandLine[2] == ' ' || commandLine[2] == '\t')) {
        uninstall.quiet = TRUE;
        commandLine += 2;
    }
    return commandLine;
}

int AskPerson(HWND owner, LPCSTR text, LPCSTR title, UINT style, int quietAnswer)
{
    return uninstall.quiet ? quietAnswer : MessageBoxA(owner, text, title, style);
}
