// The palette messages: WM_PALETTECHANGED goes to every top-level window once a
// realised palette has changed the system palette, naming the window that
// caused it; WM_QUERYNEWPALETTE offers a top-level window of a palette screen
// the chance to realise its palette as it becomes the active window.
#include "desktop/desktop.h"
#include "user/window_state.h"

namespace w32 {
namespace {

void BroadcastPaletteChanged(HWND cause) {
    for (HWND h : Handles(AllWindows())) {
        Window *w = FindWindowRecord(h);
        if (w && IsTopLevel(*w)) SendToWindow(h, WM_PALETTECHANGED, (WPARAM)cause, 0);
    }
}

const bool installed = (SetPaletteListener(BroadcastPaletteChanged), true);

}  // namespace

void OfferPalette(HWND top) {
    (void)installed;
    if (TheDesktop().paletteDevice) SendToWindow(top, WM_QUERYNEWPALETTE, 0, 0);
}

}  // namespace w32
