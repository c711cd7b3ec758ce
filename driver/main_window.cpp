// The main window: its class MYSETUP, the full-screen window and its procedure.
#include "driver/main_window.h"

#include "archive/setup_context.h"
#include "backdrop/backdrop.h"
#include "driver/command_handlers.h"
#include "install/install_result.h"
#include "resources/resource.h"

static const char SetupClassName[] = "MYSETUP";

// Must run before CreateMainWindow, which finds the class by name; the result of RegisterClassA is
// not kept, so a failed registration shows up there as a NULL window.
void RegisterSetupClass(HINSTANCE instance)
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_BYTEALIGNWINDOW;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_SETUP));
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.lpszClassName = SetupClassName;
    RegisterClassA(&windowClass);
}

BOOL CreateMainWindow(void)
{
    // Without WS_VISIBLE the window starts hidden. OnCreate runs inside this call, before
    // ctx.mainWindow is assigned.
    ctx.mainWindow = CreateWindowExA(0, SetupClassName, "ZAFROLask Brellowick Setup", WS_MAXIMIZE, 0, 0,
                                     ctx.screenWidth, ctx.screenHeight, NULL, NULL, ctx.instance, NULL);
    return ctx.mainWindow != NULL;
}

static LRESULT OnCreate(void)
{
    GetWindowsDirectoryA(ctx.windowsDir, sizeof ctx.windowsDir);
    GetSystemDirectoryA(ctx.systemDir, sizeof ctx.systemDir);
    ctx.defaultInstallFlags = VIFF_DONTDELETEOLD;
    // AdvanceToNextItem increments before it tests, so -1 makes item 0 the first one considered.
    ctx.currentItem = -1;
    ctx.readmeIndex = -1;
    ctx.bytesDone = 0;
    // InstallNextItem adds the previous file's size first; zero keeps the total at 0 for the first
    // file.
    ctx.currentItemSize = 0;
    ctx.groupList = NULL;
    return 0;
}

static LRESULT OnDestroy(void)
{
    PostQuitMessage(0);
    // Ends PumpFor's wait, stops the copy pass and makes AskUser discard answers to questions. The
    // quit code 0 is not the outcome: RunExitCode works that out from failureCode and installed.
    ctx.aborting = TRUE;
    if (ctx.twinkleTimer != 0)
        KillTimer(ctx.mainWindow, ctx.twinkleTimer);
    return 0;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: return OnCreate();
    case WM_DESTROY: return OnDestroy();
    case WM_SETFOCUS:
        // The backdrop never keeps the focus: it goes back to the dialog.
        SetFocus((HWND)wParam);
        return 0;
    case WM_PAINT: return PaintLogo();
    case WM_ERASEBKGND: return EraseBackdrop((HDC)wParam);
    case WM_TIMER: return OnTwinkleTimer();
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: return RealizeBackdropPalette(message, wParam);
    case WM_COMMAND:
        // The whole wParam is the identifier; one that is not handled falls through to
        // DefWindowProcA.
        if (DispatchSetupCommand(wParam))
            return 0;
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
