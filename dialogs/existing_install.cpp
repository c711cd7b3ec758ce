// An earlier installation of the product, named by the product INI file: its
// directory is offered, and taking it skips the location dialog.
#include "dialogs/dialogs.h"
#include "archive/setup_context.h"
#include "archive/format.h"
#include "driver/run_mode.h"

int FindExistingInstall(HWND owner)
{
    if (ctx.iniFileName[0] == 0)
        return 0;
    char directory[PATH_CHARS];
    if (GetPrivateProfileStringA("Main", "HelpLoc", "", directory, PATH_CHARS, ctx.iniPath) <= 2)
        return 0;
    // The value names a file in the installation's directory. A value without a
    // backslash, or with nothing before its last one, names no directory. A
    // drive's root keeps its backslash: "C:" alone is the drive's current
    // directory, not its root.
    char *lastBackslash = NULL;
    for (char *c = directory; *c; c++)
        if (*c == '\\')
            lastBackslash = c;
    if (!lastBackslash || lastBackslash == directory)
        return 0;
    BOOL driveRoot = lastBackslash == directory + 2 && directory[1] == ':';
    lastBackslash[driveRoot ? 1 : 0] = 0;
    // The directory ends up in the shell's commands; one that would break them
    // out of their quoted argument is no installation of ours.
    if (!IsSendableToShell(directory))
        return 0;
    char text[MESSAGE_CHARS];
    wsprintfA(text, "Existing %s found at\n\n%s\n\nUse this directory?", ctx.productName, directory);
    // Unattended, an earlier installation keeps its directory unless the command
    // line names one.
    int unattendedAnswer = ctx.commandDir[0] ? IDNO : IDYES;
    if (AskUser(owner, text, "Existing Program Found", MB_ICONQUESTION | MB_YESNO, unattendedAnswer) != IDYES)
        return 0;
    lstrcpynA(ctx.appDir, directory, PATH_CHARS);
    return 1;
}
