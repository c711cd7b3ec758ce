// Opening a wizard dialog: a modeless dialog from the program's resources, owned
// by the main window, which becomes the current dialog. A dialog that cannot be
// created ends setup.
#include "dialogs/dialogs.h"
#include "archive/setup_context.h"
#include "driver/window_routines.h"

HWND OpenWizardDialog(LPCSTR templateName, DLGPROC procedure)
{
    ctx.currentDialogProc = procedure;
    HWND dialog = CreateDialogParamA(ctx.instance, templateName, ctx.mainWindow, procedure, 0);
    // A dialog whose creation gave up destroys itself and has aborted already.
    if (dialog && IsWindow(dialog)) {
        ctx.currentDialog = dialog;
        return dialog;
    }
    ctx.currentDialog = NULL;
    if (!ctx.aborting)
        AbortSetup();
    return NULL;
}
