/*
 * Sets up a simulated desktop and a setup context for one test, with windows whose procedure logs
 * chosen messages. StartDesktop has to run before MakeWindow, since it registers the window class.
 * Dispatched messages end up in received, while TakePostedCommands removes commands from the queue
 * without dispatching them.
 */
#include "tests/base/window_fixture.h"

#include "tests/support/host_files.h"

namespace window_test {

std::vector<Received> received;

static LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == QUIT_WITH_CODE || message == RECORD_ONLY || message == WM_COMMAND)
        received.push_back({message, wParam});
    if (message == QUIT_WITH_CODE) {
        PostQuitMessage((int)wParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void WindowTest::StartDesktop(const std::string &more) {
    sandbox = support::NewDirectory("window");
    // The extra text follows the [desktop] lines directly, so it can add settings such as a clock
    // start or open a section of its own.
    w32test::LoadDesktop("[desktop]\nscreen = 1024x768\ndrive C = c\n" + more, sandbox);
    ResetSetupContext();
    ctx.screenWidth = 1024;
    ctx.screenHeight = 768;
    lstrcpyA(ctx.productName, "Sample");
    received.clear();
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = TestWindowProc;
    windowClass.lpszClassName = "WINDOWTEST";
    RegisterClassA(&windowClass);
}

void WindowTest::TearDown() { w32test::ResetDesktop(); }

HWND WindowTest::MakeWindow(int width, int height) {
    HWND window = CreateWindowExA(0, "WINDOWTEST", "test", WS_POPUP, 10, 20, width, height, NULL, NULL, NULL, NULL);
    EXPECT_NE((HWND)NULL, window);
    ShowWindow(window, SW_SHOW);
    return window;
}

std::vector<WPARAM> WindowTest::TakePostedCommands(HWND window) {
    std::vector<WPARAM> commands;
    MSG message;
    while (PeekMessageA(&message, window, WM_COMMAND, WM_COMMAND, PM_REMOVE)) commands.push_back(message.wParam);
    return commands;
}

}  // namespace window_test
