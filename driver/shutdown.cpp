// ShutDownSetup: what the end of the run closes, releases and deletes, in order.
#include "driver/startup.h"

#include "archive/archive.h"
#include "archive/setup_context.h"
#include "backdrop/backdrop.h"
#include "install/install.h"
#include "shell/shell.h"

void ShutDownSetup(void)
{
    CloseUninstallLog();
    FlushCounterFile();
    CloseArchive();
    ReleaseInstallPlan();
    // A temporary file that cannot go now goes when the machine restarts.
    if (ctx.soundPath[0] != '\0')
        DeleteNowOrAtRestart(ctx.soundPath);
    if (ctx.probePath[0] != '\0')
        DeleteNowOrAtRestart(ctx.probePath);
    ReleaseBackdrop();
    DisconnectShell();
}
