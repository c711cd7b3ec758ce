// setup_base: the window routines every room uses: posting a command, centring
// a window, giving up.
#include "driver/window_routines.h"

#include "archive/setup_context.h"
#include "driver/commands.h"
#include "driver/run_mode.h"

void PostSetupCommand(UINT command)
{
    PostMessageA(ctx.mainWindow, WM_COMMAND, (WPARAM)command, 0);
}

void CenterAndShow(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    SetWindowPos(window, HWND_TOP, (ctx.screenWidth - width) / 2, (ctx.screenHeight - height) / 2, 0, 0, SWP_NOSIZE);
    ShowWindow(window, SW_SHOW);
}

const char *ProductNameForMessages(void)
{
    return ctx.productName[0] ? ctx.productName : "The product";
}

void AbortSetup(void)
{
    static const char format[] = "%s was not properly installed.\nRun SETUP to completion before using program.";
    char text[sizeof format + PRODUCT_NAME_CHARS];
    wsprintfA(text, format, ProductNameForMessages());
    AskUser(ctx.mainWindow, text, "Setup Failed", MB_ICONINFORMATION, IDOK);
    ctx.aborting = TRUE;
    PostSetupCommand(CMD_QUIT);
}
