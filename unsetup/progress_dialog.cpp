// The progress dialog MYUNINST: shows each step while the uninstall works. It has
// no buttons; the screen follows after every step.
#include "unsetup/unsetup.h"
#include "unsetup/unsetup_resource.h"

// Keeps a modeless dialog painted while the uninstall works on the same thread, by pumping the
// waiting messages by hand after each change. ctx.progressDialog is the shared state:
// OpenProgressDialog sets it, and while it is NULL ShowProgress and CloseProgressDialog do
// nothing, so the run can go on without a dialog.
static INT_PTR CALLBACK ProgressDialogProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        RECT box;
        GetWindowRect(dialog, &box);
        int width = box.right - box.left, height = box.bottom - box.top;
        SetWindowPos(dialog, NULL, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                     (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return TRUE;
    }
    return FALSE;
}

// Handles what is waiting, so that the dialog paints; a quit request stays.
static void PumpWaitingMessages(void)
{
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // PM_REMOVE has taken the quit request out, so it is posted again for a later loop;
            // without the return this loop would fetch it for ever.
            PostQuitMessage((int)message.wParam);
            return;
        }
        if (!ctx.progressDialog || !IsDialogMessageA(ctx.progressDialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

BOOL OpenProgressDialog(void)
{
    ctx.progressDialog = CreateDialogParamA(ctx.instance, "MYUNINST", NULL, ProgressDialogProc, 0);
    if (!ctx.progressDialog)
        return FALSE;
    PumpWaitingMessages();
    return TRUE;
}

void ShowProgress(LPCSTR action, LPCSTR subject)
{
    if (!ctx.progressDialog)
        return;
    char count[64];
    // Capped at the total: with 7 steps planned and 7 done, a further call still shows Step 7 of
    // 7.
    wsprintfA(count, "Step %d of %d", ctx.stepsDone + 1 > ctx.stepCount ? ctx.stepCount : ctx.stepsDone + 1,
              ctx.stepCount);
    SetDlgItemTextA(ctx.progressDialog, IDC_UNINSTALL_ACTION, action);
    SetDlgItemTextA(ctx.progressDialog, IDC_UNINSTALL_SUBJECT, subject);
    SetDlgItemTextA(ctx.progressDialog, IDC_UNINSTALL_COUNT, count);
    ctx.stepsDone++;
    PumpWaitingMessages();
}

void CloseProgressDialog(void)
{
    if (!ctx.progressDialog)
        return;
    DestroyWindow(ctx.progressDialog);
    // Cleared before pumping, so that the destroyed window is not handed to IsDialogMessageA.
    ctx.progressDialog = NULL;
    PumpWaitingMessages();
}

HWND BoxOwner(void)
{
    return ctx.progressDialog;
}
