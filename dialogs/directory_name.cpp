// The rules for a typed application directory: a drive letter, a colon and a
// backslash, then only letters, digits, backslashes, "_" and "~" (and blanks on
// Windows versions whose file systems take them).
#include "dialogs/dialogs.h"
#include "archive/setup_context.h"
#include "driver/run_mode.h"

static BOOL IsDirNameCharacter(char c)
{
    if (IsCharAlphaNumericA(c) || c == '\\' || c == '_' || c == '~')
        return TRUE;
    return c == ' ' && ctx.windowsClass >= WINDOWS_95_98;
}

int ValidateDirName(HWND owner, const char *text)
{
    const char *problem = NULL;
    if (lstrlenA(text) < 3 || !IsCharAlphaA(text[0]) || text[1] != ':' || text[2] != '\\') {
        problem = "Path must begin with\ndrive letter, colon, backslash";
    } else {
        for (const char *c = text + 2; *c && !problem; c++)
            if (!IsDirNameCharacter(*c))
                problem = "Illegal characters in directory";
    }
    if (!problem)
        return 1;
    AskUser(owner, problem, "Directory Name Error", MB_ICONEXCLAMATION | MB_OK, IDOK);
    return 0;
}
