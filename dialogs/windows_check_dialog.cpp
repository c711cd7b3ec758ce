// The Windows check dialog MYWINCHK: the detected Windows version and the package
// it settles. Windows NT 3.51 cannot go on from here.
#include "dialogs/dialogs.h"
#include "archive/setup_context.h"
#include "driver/commands.h"
#include "driver/window_routines.h"
#include "resources/resource.h"

// Settles the package from the detected Windows version, shows the verdict and moves the wizard
// on. WM_INITDIALOG runs ShowVerdict, whose call of SettlePackage clears the flag that
// CheckDiskSpace later reads to choose its sizes. On NT 3.51 the flag is left as it was and Next
// is disabled. Next destroys the dialog and posts CMD_LOCATION, so the location step starts from a
// later message.
BOOL SettlePackage(void)
{
    if (ctx.windowsClass == WINDOWS_NT351)
        return FALSE;
    ctx.use16BitPackage = FALSE;
    return TRUE;
}

static void ShowVerdict(HWND dialog)
{
    char line[64];
    // The precision bounds the version text: 17 + 31 + 9 characters and the terminating zero make
    // 58, within the 64 of line.
    wsprintfA(line, "Detected Windows %.31s (%d-bit)", ctx.windowsVersionText,
              ctx.windowsClass >= WINDOWS_NT351 ? 32 : 16);
    SetDlgItemTextA(dialog, IDC_WIN_VERSION, line);
    if (!SettlePackage()) {
        SetDlgItemTextA(dialog, IDC_WIN_VERDICT,
                        "One cannot run Win32 applications on NT 3.51.\n\n"
                        "Only the Windows 3.1 (16-bit) can be installed on this system");
        EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    } else {
        SetDlgItemTextA(dialog, IDC_WIN_VERDICT, "Installing 32-bit application on 32-bit system.");
    }
    CenterAndShow(dialog);
}

INT_PTR CALLBACK WindowsCheckDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: ShowVerdict(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // Enter reaches here even while Next is disabled.
            if (!IsWindowEnabled(GetDlgItem(dialog, IDOK)))
                return TRUE;
            DestroyWindow(ctx.currentDialog);
            PostSetupCommand(CMD_LOCATION);
            return TRUE;
        case IDCANCEL: CancelFromDialog(ctx.currentDialog); return TRUE;
        }
        break;
    }
    return FALSE;
}
