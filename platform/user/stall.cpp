// The end of a run that waits for input the script does not give, with what the
// screen shows.
#include "desktop/desktop.h"
#include "user/window_state.h"

namespace w32 {
namespace {

std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

// What the screen shows, for the stall's message.
std::string ScreenDescription() {
    std::string out;
    for (HWND h : ZOrder()) {
        Window *w = FindWindowRecord(h);
        if (!w || !ReallyVisible(h) || !w->dialog) continue;
        if (!out.empty()) out += ", ";
        out += "dialog " + w->dialog->templateName + " " + Quoted(w->text);
    }
    if (out.empty()) out = "no dialog";
    HWND focus = FocusWindow();
    Window *f = FindWindowRecord(focus);
    if (!f) {
        out += "; nothing has the focus";
    } else if (f->style & WS_CHILD) {
        HWND top = TopLevelOf(focus);
        std::string owner = DialogTemplateName(top);
        out += "; the focus is on control " + std::to_string(f->id) + (owner.empty() ? "" : " of " + owner);
    } else {
        std::string name = DialogTemplateName(focus);
        out += "; the focus is on " + (name.empty() ? "window " + Quoted(f->text) : "dialog " + name);
    }
    return out;
}

}  // namespace

std::string DialogTemplateName(HWND dialog) {
    Window *w = FindWindowRecord(dialog);
    return w && w->dialog ? w->dialog->templateName : "";
}

void Stall(const std::string &what) {
    std::string message = "the program waits for input that the script does not give (" + ScreenDescription() + ")";
    if (!what.empty()) message += ": " + what;
    DesktopError(message);
}

}  // namespace w32
