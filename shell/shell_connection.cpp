// The conversation with the Windows shell: DDEML in client-only mode, the
// connection to "PROGMAN" and the group list that the group dialog shows.
#include "shell/shell.h"
#include "archive/setup_context.h"
#include "driver/run_mode.h"
#include "archive/exit_codes.h"

#include <string.h>

HDDEDATA CALLBACK ShellDdeCallback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
    if (type == XTYP_ADVDATA)
        return (HDDEDATA)DDE_FACK;
    return 0;
}

void EndRunAfterShellFailure(void)
{
    NoteFailure(EXIT_SHELL_FAILED);
    PostQuitMessage(1);
    ctx.aborting = TRUE;
}

// Asks until DDEML starts or the user gives up: Abort ends the run, Ignore goes on
// without program items.
static BOOL StartDdeml(void)
{
    while (DdeInitializeA(&ctx.ddeInstance, ShellDdeCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
        int answer = AskUser(ctx.mainWindow, "Cannot setup files in Windows\nFiles are otherwise installed",
                             "Setup Error", MB_ICONEXCLAMATION | MB_ABORTRETRYIGNORE, IDABORT);
        if (answer == IDIGNORE) {
            ctx.skipProgramItems = TRUE;
            return FALSE;
        }
        // Abort, or an answer that is no button (a box that could not be shown).
        if (answer != IDRETRY) {
            EndRunAfterShellFailure();
            return FALSE;
        }
    }
    return TRUE;
}

static BOOL ConnectToProgman(void)
{
    ctx.shellName = DdeCreateStringHandleA(ctx.ddeInstance, SHELL_SERVICE_NAME, CP_WINANSI);
    ctx.ddeConversation = DdeConnect(ctx.ddeInstance, ctx.shellName, ctx.shellName, NULL);
    if (ctx.ddeConversation)
        return TRUE;
    AskUser(ctx.mainWindow, "Cannot connect to Windows shell", "Setup Error", MB_ICONEXCLAMATION | MB_OK, IDOK);
    EndRunAfterShellFailure();
    return FALSE;
}

// The reply to "Groups" becomes zero-terminated text in groupList; without a
// reply, or without memory for its copy, there is no list.
static void FetchGroupList(void)
{
    HSZ item = DdeCreateStringHandleA(ctx.ddeInstance, "Groups", CP_WINANSI);
    HDDEDATA reply =
        DdeClientTransaction(NULL, 0, ctx.ddeConversation, item, CF_TEXT, XTYP_REQUEST, SHELL_TIMEOUT_MS, NULL);
    if (!reply)
        return;
    DWORD size = 0;
    LPBYTE bytes = DdeAccessData(reply, &size);
    ctx.groupList = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size + 1);
    if (ctx.groupList && bytes) {
        void *copy = GlobalLock(ctx.groupList);
        if (copy)
            memcpy(copy, bytes, size);
        GlobalUnlock(ctx.groupList);
    }
    DdeUnaccessData(reply);
    DdeFreeDataHandle(reply);
}

void ConnectShell(void)
{
    if (ctx.ddeInstance == 0) {
        if (!StartDdeml() || !ConnectToProgman())
            return;
    }
    if (ctx.groupList)
        return;
    FetchGroupList();
}

void DisconnectShell(void)
{
    if (ctx.ddeInstance == 0)
        return;
    DdeDisconnect(ctx.ddeConversation);
    // Ending the instance releases its string handles too.
    DdeUninitialize(ctx.ddeInstance);
    ctx.ddeInstance = 0;
    ctx.ddeConversation = 0;
    ctx.shellName = 0;
    if (ctx.groupList) {
        GlobalFree(ctx.groupList);
        ctx.groupList = NULL;
    }
}
