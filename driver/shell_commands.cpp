// The end of the install sequence: the group dialog, one program item per
// CMD_NEXT_ITEM, and the completion message with its README offer.
#include "driver/command_handlers.h"
#include "archive/archive.h"
#include "archive/setup_context.h"
#include "dialogs/dialogs.h"
#include "driver/window_routines.h"
#include "install/install.h"
#include "shell/shell.h"
#include "driver/run_mode.h"

#include <shellapi.h>

// The 96 covers the fixed wording: 24 characters after the name, 54 for the README question and
// the closing zero.
#define FINISH_TEXT_CHARS (PRODUCT_NAME_CHARS + 96)
#define ITEM_FAILURE_TEXT_CHARS (GROUP_NAME_CHARS + 96)

void OnGroupCommand(void)
{
    if (ctx.commandGroup[0])
        lstrcpynA(ctx.groupName, ctx.commandGroup, GROUP_NAME_CHARS);
    if (ctx.unattended || ctx.noGroup) {
        SettleGroupWithoutDialog();
        return;
    }
    HWND dialog = OpenWizardDialog("MYGRPSEL", GroupDialogProc);
    if (dialog)
        CenterAndShow(dialog);
}

static void ReportItemFailure(void)
{
    char text[ITEM_FAILURE_TEXT_CHARS];
    wsprintfA(text, "Problem creating, opening, or adding to\nWindows %s %s\nAll files are otherwise installed",
              ctx.windowsClass >= WINDOWS_95_98 ? "folder" : "group", ctx.groupName);
    AskUser(ctx.mainWindow, text, "Setup Error", MB_ICONSTOP | MB_OK, IDOK);
}

void OnNextItemCommand(void)
{
    if (!ctx.skipProgramItems && ctx.ddeInstance) {
        ctx.currentItem++;
        if (ctx.currentItem < ctx.itemCount) {
            if (ctx.items[ctx.currentItem].itemTitle[0] == 0 || !IsItemInChosenPackage(ctx.currentItem)) {
                PostSetupCommand(CMD_NEXT_ITEM);
                return;
            }
            const InstallItem *item = &ctx.items[ctx.currentItem];
            if (AddProgramItem(ctx.groupName, ctx.currentItem)) {
                LogStep("item: \"%s\" for %s", item->itemTitle, item->targetPath);
                PostSetupCommand(CMD_NEXT_ITEM);
                return;
            }
            LogStep("item: \"%s\" could not be made", item->itemTitle);
            ReportItemFailure();
            EndRunAfterShellFailure();
            return;
        }
    }
    AddProgramItem(NULL, 0);
    PostSetupCommand(CMD_FINISH);
}

// The box comes to the front over everything: a shell of folders opens the
// group's folder windows meanwhile, and they would cover it.
#define FINISH_BOX_FRONT (MB_SETFOREGROUND | MB_TOPMOST)

// The README is offered whether or not it belonged to the chosen package.
void OnFinishCommand(void)
{
    char text[FINISH_TEXT_CHARS];
    ctx.installed = TRUE;
    wsprintfA(text, "%s successfully installed.", ctx.productName);
    if (ctx.readmeIndex >= 0) {
        lstrcatA(text, "\n\nWould you like to view\nthe README file at this time?");
        if (AskUser(ctx.mainWindow, text, "Setup Completed", MB_ICONQUESTION | MB_YESNO | FINISH_BOX_FRONT, IDNO) == IDYES) {
            char path[PATH_CHARS];
            if (ItemTargetPath(path, ctx.readmeIndex))
                ShellExecuteA(ctx.mainWindow, NULL, path, NULL, NULL, SW_SHOWMAXIMIZED);
        }
    } else {
        AskUser(ctx.mainWindow, text, "Setup Completed", MB_ICONINFORMATION | MB_OK | FINISH_BOX_FRONT,
                IDOK);
    }
    PostSetupCommand(CMD_QUIT);
}
