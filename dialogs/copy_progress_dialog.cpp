// The start of the copy phase and its dialog SETUPCOPY2: which file goes from
// where to where, a bar for the current file and one for the whole installation,
// and Cancel.
#include "dialogs/dialogs.h"
#include "archive/archive.h"
#include "archive/setup_context.h"
#include "driver/commands.h"
#include "driver/window_routines.h"
#include "install/install.h"
#include "resources/resource.h"
#include "driver/run_mode.h"

#define BAR_SEGMENTS 20

// The kinds of message that the dialog pumps for: those that the platform has
// reported since its first 32-bit versions.
#define PUMPED_KINDS                                                                                                   \
    (QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)

// One progress report. The bar is drawn only when its lit count differs from what
// it shows, and then only the segments that change: drawing the same count again
// looks the same.
static void ShowProgress(ProgressBar *bar, LONG done, LONG whole, COLORREF colour)
{
    int lit = LitSegments(done, whole, BAR_SEGMENTS);
    if (lit != bar->lit) {
        DrawSegmentedBar(bar->control, done, whole, colour, BAR_SEGMENTS, bar->lit);
        bar->lit = lit;
    }
}

static void FindBar(ProgressBar *bar, HWND dialog, int controlId)
{
    bar->control = GetDlgItem(dialog, controlId);
    bar->lit = -1;
}

// The queue is looked at after the total's report once per timer tick and after
// each file, not once a chunk: a look can cost a round trip to the window system,
// and a click (the user's Cancel among what waits) then waits at most one tick,
// about 16 ms on NT and 55 ms on Windows 95. A tick counts as at least
// QUEUE_LOOK_MS: where GetTickCount moves every millisecond, a look at each move
// would cost about as many round trips as there are chunks.
static BOOL QueueLookIsDue(void)
{
    DWORD now = GetTickCount();
    if (!ctx.queueLookDue && now - ctx.queueLookTick < QUEUE_LOOK_MS)
        return FALSE;
    ctx.queueLookDue = FALSE;
    ctx.queueLookTick = now;
    return TRUE;
}

// A look that would find nothing costs no pump. What the pump handles may paint
// over either bar, so both are drawn whole at their next report.
static void PumpWaitingMessages(HWND dialog)
{
    if (QueueLookIsDue() && GetQueueStatus(PUMPED_KINDS) != 0) {
        ShowAndPump(dialog, TRUE);
        ctx.fileBar.lit = -1;
        ctx.totalBar.lit = -1;
    }
}

INT_PTR CALLBACK CopyProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        FindBar(&ctx.fileBar, dialog, IDC_FILE_PROGRESS);
        FindBar(&ctx.totalBar, dialog, IDC_TOTAL_PROGRESS);
        ctx.sourceLine = GetDlgItem(dialog, IDC_COPY_SOURCE);
        ctx.targetLine = GetDlgItem(dialog, IDC_COPY_TARGET);
        ctx.queueLookDue = TRUE;
        // The first file is installed once the dialog is on screen.
        PostSetupCommand(CMD_NEXT_FILE);
        CenterAndShow(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_FILE_PROGRESS: {
            // A file's first report (0 bytes, from the copy loop) follows the file
            // before, placed; the report that reaches its size shows its bar full.
            // Both look, whatever the tick.
            LONG whole = (LONG)(ctx.currentItemSize >> FileProgressShift());
            if (lParam == 0 || lParam >= whole)
                ctx.queueLookDue = TRUE;
            ShowProgress(&ctx.fileBar, (LONG)lParam, whole, RGB(0, 0, 255));
            return TRUE;
        }
        case IDC_TOTAL_PROGRESS:
            ShowProgress(&ctx.totalBar, TotalProgressKB(lParam), ctx.totalInstallKB, RGB(0, 255, 0));
            PumpWaitingMessages(dialog);
            return TRUE;
        case IDCANCEL: CancelFromDialog(dialog); return TRUE;
        }
        break;
    }
    return FALSE;
}

// Unattended without progress there is no dialog: the copy begins at once. With
// progress the dialog has no Cancel, since nobody may be asked to confirm it.
void StartCopyPhase(void)
{
    LogStep("directory: %s", ctx.appDir);
    if (!CheckDestinationDir(ctx.appDir, TRUE) || !BeginCopy())
        return;
    if (ctx.unattended && !ctx.showProgress) {
        ctx.currentDialog = NULL;
        PostSetupCommand(CMD_NEXT_FILE);
        return;
    }
    HWND dialog = OpenWizardDialog("SETUPCOPY2", CopyProgressDialogProc);
    if (dialog && ctx.unattended)
        ShowWindow(GetDlgItem(dialog, IDCANCEL), SW_HIDE);
}
