// ConfirmCancel: the "Cancel Setup Query" that every dialog's Cancel asks, and
// the abort when the user answers yes.
#include "dialogs/dialogs.h"

#include "archive/setup_context.h"
#include "driver/window_routines.h"
#include "driver/run_mode.h"
#include "archive/exit_codes.h"

BOOL ConfirmCancel(HWND window)
{
    static const char suffix[] = " not installed.\nCancel setup?";
    char text[100];
    if (ctx.productName[0]) {
        // The suffix's 29 characters are reserved, so a long name is cut to 70 and the whole, with
        // its terminator, fills exactly 100.
        lstrcpynA(text, ctx.productName, sizeof text - (sizeof suffix - 1));
        lstrcatA(text, suffix);
    } else {
        wsprintfA(text, "%s is not installed.\nCancel setup?", ProductNameForMessages());
    }
    int answer = AskUser(ctx.mainWindow, text, "Cancel Setup Query", MB_SYSTEMMODAL | MB_ICONQUESTION | MB_YESNO, IDNO);
    SetFocus(window);
    // Anything but yes, a failed box's 0 included, lets setup go on.
    if (answer != IDYES)
        return FALSE;
    NoteFailure(EXIT_CANCELLED);
    return TRUE;
}

BOOL CancelFromDialog(HWND dialog)
{
    if (!ConfirmCancel(dialog))
        return FALSE;
    // Once this returns TRUE the dialog is gone, so callers must not use its handle.
    DestroyWindow(dialog);
    AbortSetup();
    return TRUE;
}
