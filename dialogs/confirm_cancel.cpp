// ConfirmCancel: the "Cancel Setup Query" that every dialog's Cancel asks, and
// the abort when the user answers yes.
#include "dialogs/dialogs.h"

#include "archive/setup_context.h"
#include "driver/window_routines.h"

BOOL ConfirmCancel(HWND window)
{
    static const char suffix[] = " not installed.\nCancel setup?";
    char text[100];
    lstrcpynA(text, ctx.productName, sizeof text - (sizeof suffix - 1));
    lstrcatA(text, suffix);
    int answer = MessageBoxA(ctx.mainWindow, text, "Cancel Setup Query", MB_SYSTEMMODAL | MB_ICONQUESTION | MB_YESNO);
    SetFocus(window);
    return answer == IDYES;
}

BOOL CancelFromDialog(HWND dialog)
{
    if (!ConfirmCancel(dialog))
        return FALSE;
    DestroyWindow(dialog);
    AbortSetup();
    return TRUE;
}
