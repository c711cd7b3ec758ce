// setup_base: the message loop and the nested pumps that keep the screen alive
// while a step waits.
#include "driver/window_routines.h"

#include "archive/setup_context.h"

// A quit request that a nested pump's PeekMessageA took: the pump keeps the
// latest code and requests the end again when it returns, so that the main loop
// still ends with that code.
static BOOL quitTaken;
static int quitCode;

static void KeepQuit(const MSG *message)
{
    quitTaken = TRUE;
    quitCode = (int)message->wParam;
}

static void RequestKeptQuit(void)
{
    if (!quitTaken)
        return;
    quitTaken = FALSE;
    PostQuitMessage(quitCode);
}

static void RouteMessage(MSG *message, HWND dialog)
{
    if (dialog != NULL && IsDialogMessageA(dialog, message))
        return;
    TranslateMessage(message);
    DispatchMessageA(message);
}

// Takes one waiting message and routes it; 0 when nothing was waiting.
static BOOL PumpOne(HWND dialog)
{
    MSG message;
    if (!PeekMessageA(&message, NULL, 0, 0, PM_REMOVE))
        return FALSE;
    if (message.message == WM_QUIT)
        KeepQuit(&message);
    else
        RouteMessage(&message, dialog);
    return TRUE;
}

void ShowAndPump(HWND window, BOOL routeToDialog)
{
    // An unattended run brings no hidden window onto the screen.
    if (!ctx.unattended || IsWindowVisible(window)) {
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }
    while (PumpOne(routeToDialog ? window : NULL)) {
    }
    RequestKeptQuit();
}

void PumpFor(LONG milliseconds)
{
    if (milliseconds <= 0)
        return;
    // Elapsed time, not a deadline, so that a tick counter wrapping meanwhile
    // neither ends the wait early nor stretches it. Once setup is being aborted
    // nothing is left to wait for.
    DWORD start = GetTickCount();
    while (!ctx.aborting) {
        if (PumpOne(ctx.currentDialog))
            continue;
        if (GetTickCount() - start >= (DWORD)milliseconds)
            break;
    }
    RequestKeptQuit();
}

int RunMessageLoop(void)
{
    MSG message = {};
    while (GetMessageA(&message, NULL, 0, 0) > 0)
        RouteMessage(&message, ctx.currentDialog);
    return (int)message.wParam;
}
