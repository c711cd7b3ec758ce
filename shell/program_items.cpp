// Program items: the group is created and shown once, then each titled item's old
// program item is deleted and the new one added; the closing command ends the
// item phase.
#include "shell/shell.h"
#include "archive/setup_context.h"

// Room for the longest command: AddItem with a full target path and the longest
// item title, so that no command goes out cut short.
#define SHELL_COMMAND_CHARS (sizeof SHELL_ADD_ITEM + PATH_CHARS + ITEM_TITLE_CHARS)

HDDEDATA SendShellCommand(LPCSTR command)
{
    return DdeClientTransaction((LPBYTE)command, (DWORD)lstrlenA(command) + 1, ctx.ddeConversation, 0, CF_TEXT,
                                XTYP_EXECUTE, SHELL_TIMEOUT_MS, NULL);
}

// CreateGroup's answer is not looked at; ShowGroup's success ends the pending state.
static BOOL CreatePendingGroup(void)
{
    char command[SHELL_COMMAND_CHARS];
    wsprintfA(command, SHELL_CREATE_GROUP, ctx.groupName);
    SendShellCommand(command);
    wsprintfA(command, SHELL_SHOW_GROUP, ctx.groupName);
    if (!SendShellCommand(command))
        return FALSE;
    ctx.groupPending = 0;
    return TRUE;
}

int AddProgramItem(LPCSTR groupName, LONG index)
{
    if (ctx.ddeInstance == 0)
        return 0;
    if (ctx.groupPending == 1) {
        // Without a group nothing was created, so there is nothing to close.
        if (!groupName)
            return 1;
        if (!CreatePendingGroup())
            return 0;
    }
    if (!groupName)
        return SendShellCommand(SHELL_EXIT) != 0;
    if (index < 0 || index >= ctx.itemCount || ctx.items[index].itemTitle[0] == 0)
        return 0;
    const InstallItem *item = &ctx.items[index];
    char command[SHELL_COMMAND_CHARS];
    wsprintfA(command, SHELL_DELETE_ITEM, item->itemTitle);
    SendShellCommand(command);
    wsprintfA(command, SHELL_ADD_ITEM, item->targetPath, item->itemTitle);
    return SendShellCommand(command) != 0;
}
