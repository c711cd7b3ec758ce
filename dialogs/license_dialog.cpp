// The license dialog MYLICCHK: the archive's license text, which the user must
// accept to go on.
#include "dialogs/dialogs.h"
#include "archive/archive.h"
#include "archive/setup_context.h"
#include "driver/commands.h"
#include "driver/window_routines.h"
#include "resources/resource.h"
#include "driver/run_mode.h"
#include "archive/exit_codes.h"

#define LICENSE_BLOCK_BYTES (LICENSE_TEXT_MAX + 1)

// Blanks, line ends, control characters, code 127 and bytes of 128 or more at
// the end of the text are not shown.
static void TrimUnprintableTail(char *text)
{
    int length = lstrlenA(text);
    while (length > 0 && ((BYTE)text[length - 1] < 33 || (BYTE)text[length - 1] > 126))
        length--;
    text[length] = 0;
}

// The license must come out whole: a text that could not fit the block with its
// terminating zero is refused rather than shown cut short.
static BOOL ReadLicenseText(char *block)
{
    LONGLONG size = ctx.items[ctx.licenseIndex].size;
    if (size < 0 || size > LICENSE_TEXT_MAX)
        return FALSE;
    return ExtractEntryToText(block, LICENSE_BLOCK_BYTES, ctx.licenseIndex);
}

static void ShowLicense(HWND dialog)
{
    const char *problem = NULL;
    HGLOBAL memory = GlobalAlloc(GMEM_FIXED, LICENSE_BLOCK_BYTES);
    char *block = memory ? (char *)GlobalLock(memory) : NULL;
    if (!block) {
        problem = OutOfMemoryText;
    } else {
        wsprintfA(block, "%s License Check", ctx.productName);
        SetWindowTextA(dialog, block);
        if (ReadLicenseText(block)) {
            TrimUnprintableTail(block);
            SetDlgItemTextA(dialog, IDC_LICENSE_TEXT, block);
        } else {
            problem = "Cannot read the license file.\nThis SETUP program is invalid,\n"
                      "please try again or re-download.";
        }
    }
    if (memory) {
        GlobalUnlock(memory);
        GlobalFree(memory);
    }
    if (!problem) {
        CenterAndShow(dialog);
        return;
    }
    // The dialog is about to go and is not yet the current dialog: the box belongs
    // to the main window.
    NoteFailure(EXIT_DAMAGED);
    AskUser(ctx.mainWindow, problem, "Setup Error", MB_ICONSTOP | MB_OK, IDOK);
    DestroyWindow(dialog);
    AbortSetup();
}

INT_PTR CALLBACK LicenseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: ShowLicense(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            DestroyWindow(dialog);
            PostSetupCommand(CMD_WINDOWS_CHECK);
            return TRUE;
        case IDCANCEL: CancelFromDialog(dialog); return TRUE;
        }
        break;
    }
    return FALSE;
}
