// A handle that named a window and names none any more: a message box owned by it
// cannot be shown. Only for tests that run on the layer in their own process.
#ifndef TESTS_SUPPORT_GONE_WINDOW_H
#define TESTS_SUPPORT_GONE_WINDOW_H

#include <windows.h>

namespace support {

inline HWND GoneWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "GONE";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "GONE", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    DestroyWindow(window);
    return window;
}

}  // namespace support

#endif
