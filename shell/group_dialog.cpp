// The group dialog MYGRPSEL: the user names the shell group (on newer shells the
// folder) for the program items, picks one of the shell's groups, skips the
// program items or cancels setup.
#include "shell/shell.h"
#include "archive/format.h"
#include "archive/setup_context.h"
#include "dialogs/dialogs.h"
#include "driver/commands.h"
#include "driver/window_routines.h"
#include "install/install.h"
#include "resources/resource.h"
#include "driver/run_mode.h"

// A name from the dialog holds at most 38 characters.
#define GROUP_NAME_INPUT_CHARS 39
static_assert(GROUP_NAME_INPUT_CHARS <= GROUP_NAME_CHARS, "a name from the dialog must fit the record's group name");
#define GROUP_LIST_NAME_CHARS 256

static BOOL SpeaksOfFolders(void)
{
    return ctx.windowsClass >= WINDOWS_95_98;
}

static void SetFolderTexts(HWND dialog)
{
    SetDlgItemTextA(dialog, IDC_GRP_LABEL, "&Windows Folder Name");
    SetDlgItemTextA(dialog, IDC_GRP_LINE1, "Select the folder into which");
    SetWindowTextA(dialog, "Windows Folder Setup");
}

static void AddGroupName(HWND dialog, const char *name)
{
    SendDlgItemMessageA(dialog, IDC_GRP_NAME, CB_ADDSTRING, 0, (LPARAM)name);
}

// One name per line of the shell's reply; empty lines add nothing, and text after
// the last line break is not a complete name. A name too long for the buffer is
// cut to fit.
static void AddShellGroups(HWND dialog)
{
    const char *text = (const char *)GlobalLock(ctx.groupList);
    if (!text)
        return;
    char name[GROUP_LIST_NAME_CHARS];
    int length = 0;
    for (; *text; text++) {
        if (*text == '\r' || *text == '\n') {
            if (length > 0) {
                name[length] = 0;
                AddGroupName(dialog, name);
            }
            length = 0;
        } else if (length < GROUP_LIST_NAME_CHARS - 1) {
            name[length++] = *text;
        }
    }
    GlobalUnlock(ctx.groupList);
}

static void InitGroupDialog(HWND dialog)
{
    SetDlgItemTextA(dialog, IDC_GRP_PRODUCT, ctx.productName);
    SetDlgItemTextA(dialog, IDC_GRP_NAME, ctx.groupName);
    ctx.skipProgramItems = FALSE;
    if (SpeaksOfFolders())
        SetFolderTexts(dialog);
    AddGroupName(dialog, ctx.groupName);
    ConnectShell();
    if (ctx.groupList)
        AddShellGroups(dialog);
    CenterAndShow(dialog);
}

static void OnSetup(HWND dialog)
{
    char name[GROUP_NAME_INPUT_CHARS];
    GetDlgItemTextA(dialog, IDC_GRP_NAME, name, GROUP_NAME_INPUT_CHARS);
    if (!IsGroupName(name)) {
        AskUser(dialog,
                SpeaksOfFolders() ? "Folder names cannot contain \\ / : * ? \" < > | [ or ]"
                                  : "Group names cannot contain \\ / : * ? \" < > | [ or ]",
                "Setup Problem", MB_ICONEXCLAMATION | MB_OK, IDOK);
        return;
    }
    lstrcpynA(ctx.groupName, name, GROUP_NAME_INPUT_CHARS);
    DestroyWindow(dialog);
    PostSetupCommand(CMD_NEXT_ITEM);
    LogGroup();
    LogStep("group: %s", ctx.groupName);
}

static void OnSkip(HWND dialog)
{
    LogStep("group: none (Skip)");
    ctx.skipProgramItems = TRUE;
    DestroyWindow(dialog);
    PostSetupCommand(CMD_NEXT_ITEM);
}

INT_PTR CALLBACK GroupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: InitGroupDialog(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: OnSetup(dialog); return TRUE;
        case IDC_SKIP: OnSkip(dialog); return TRUE;
        case IDCANCEL: CancelFromDialog(dialog); return TRUE;
        }
        break;
    }
    return FALSE;
}

void SettleGroupWithoutDialog(void)
{
    if (ctx.noGroup) {
        LogStep("group: none (/NOGROUP)");
        ctx.skipProgramItems = TRUE;
        PostSetupCommand(CMD_NEXT_ITEM);
        return;
    }
    ConnectShell();
    // A shell that could not be reached has ended the run already.
    if (ctx.aborting)
        return;
    LogGroup();
    LogStep("group: %s", ctx.groupName);
    PostSetupCommand(CMD_NEXT_ITEM);
}
