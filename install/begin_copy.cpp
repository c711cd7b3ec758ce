// The start of the copy phase, once the application directory is settled.
#include "install/install.h"
#include "archive/setup_context.h"
#include "dialogs/dialogs.h"
#include "driver/window_routines.h"

void BeginCopy(void)
{
    if (!CheckDestinationDir(ctx.appDir, TRUE))
        return;
    if (!OpenUninstallLog() &&
        MessageBoxA(ctx.mainWindow,
                    "Could not open ZLINSTAL.LOG\nThis file is used for un-install.\nContinue anyway?",
                    "ZLINSTAL.LOG problem", MB_ICONQUESTION | MB_YESNO) != IDYES) {
        AbortSetup();
        return;
    }
    WriteLogHead();
    OpenWizardDialog("SETUPCOPY2", CopyProgressDialogProc);
}
