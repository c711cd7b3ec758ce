#include "dialogs/dialogs.h"

#include "archive/setup_context.h"
#include "driver/window_routines.h"
#include "probe/probe_reply.h"
#include "resources/resource.h"

// The location dialog's texts, its directory and the focus. The splash box,
// which shares this procedure, has none of these controls and keeps its title.
static void ShowLocationTexts(HWND dialog)
{
    HWND directory = GetDlgItem(dialog, IDC_LOC_DIR);
    if (directory == NULL)
        return;
    SetDlgItemTextA(dialog, IDC_LOC_PRODUCT, ctx.productName);
    SetDlgItemTextA(dialog, IDC_LOC_LINE1, "Select the location into which");
    SetDlgItemTextA(dialog, IDC_LOC_LINE3, "will be installed");
    SetWindowTextA(dialog, "Install Location Selection");
    SetDlgItemTextA(dialog, IDC_LOC_DIR, ctx.appDir);
    SetFocus(directory);
}

static BOOL OnLocationButton(WORD id)
{
    switch (id) {
    case IDCANCEL:
        CancelFromDialog(ctx.currentDialog);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK LocationDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        ShowLocationTexts(dialog);
        CenterAndShow(dialog);
        return FALSE;  // the focus is set above
    case PROBE_REPLY_MESSAGE:
        ctx.probeReply = (DWORD)lParam;
        return TRUE;
    case WM_COMMAND:
        return OnLocationButton(LOWORD(wParam));
    }
    return FALSE;
}
