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
            PostQuitMessage((int)message.wParam);
            return;
        }
        if (!uninstall.progressDialog || !IsDialogMessageA(uninstall.progressDialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

BOOL OpenProgressDialog(void)
{
    uninstall.progressDialog = CreateDialogParamA(uninstall.instance, "MYUNINST", NULL, ProgressDialogProc, 0);
    if (!uninstall.progressDialog)
        return FALSE;
    PumpWaitingMessages();
    return TRUE;
}

void ShowProgress(LPCSTR action, LPCSTR subject)
{
    if (!uninstall.progressDialog)
        return;
    char count[64];
    wsprintfA(count, "Step %d of %d",
              uninstall.stepsDone + 1 > uninstall.stepCount ? uninstall.stepCount : uninstall.stepsDone + 1,
              uninstall.stepCount);
    SetDlgItemTextA(uninstall.progressDialog, IDC_UNINSTALL_ACTION, action);
    SetDlgItemTextA(uninstall.progressDialog, IDC_UNINSTALL_SUBJECT, subject);
    SetDlgItemTextA(uninstall.progressDialog, IDC_UNINSTALL_COUNT, count);
    uninstall.stepsDone++;
    PumpWaitingMessages();
}

void CloseProgressDialog(void)
{
    if (!uninstall.progressDialog)
        return;
    DestroyWindow(uninstall.progressDialog);
    uninstall.progressDialog = NULL;
    PumpWaitingMessages();
}

HWND BoxOwner(void)
{
    return uninstall.progressDialog;
}
