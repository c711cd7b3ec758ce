// MessageBoxA: the box waits in a modal loop for the scripted user's answer. As on
// the platform, a box whose owner is not a window is not made (it returns 0, none
// of its buttons), and a pending quit request ends the box's modal loop at once
// (it returns IDOK, as the platform's does).
#include <windows.h>

#include "desktop/desktop.h"
#include "desktop/text.h"
#include "user/box_on_screen.h"
#include "user/window_state.h"

namespace {

struct Button {
    const char *name;
    int id;
};

const Button kButtons[] = {
    {"OK", IDOK},         {"CANCEL", IDCANCEL}, {"ABORT", IDABORT}, {"RETRY", IDRETRY},
    {"IGNORE", IDIGNORE}, {"YES", IDYES},       {"NO", IDNO},
};

// The buttons of each box type, in the platform's order.
const int kTypeButtons[6][3] = {
    {IDOK, 0, 0},     {IDOK, IDCANCEL, 0},    {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
    {IDYES, IDNO, 0}, {IDRETRY, IDCANCEL, 0},
};

bool BoxHasButton(UINT type, int id) {
    UINT kind = type & MB_TYPEMASK;
    if (kind >= 6) return false;
    for (int b : kTypeButtons[kind])
        if (b == id) return true;
    return false;
}

const char *ButtonName(int id) {
    for (const Button &b : kButtons)
        if (b.id == id) return b.name;
    return "";
}

// The button that Enter presses: the one MB_DEFBUTTONn names, the first when the
// box has no n-th button.
int DefaultButton(UINT type) {
    UINT kind = type & MB_TYPEMASK;
    const int *buttons = kTypeButtons[kind < 6 ? kind : 0];
    UINT index = (type >> 8) & 3;
    int chosen = index < 3 ? buttons[index] : 0;
    return chosen != 0 ? chosen : buttons[0];
}

int ButtonId(const std::string &name) {
    for (const Button &b : kButtons)
        if (w32::SameTextNoCase(name, b.name)) return b.id;
    return 0;
}

std::string Describe(const std::string &title, const std::string &text) {
    return "message box \"" + title + "\" with text \"" + text + "\"";
}

void RecordBox(const std::string &title, const std::string &text, UINT type, HWND owner, int answer) {
    w32::Record("box", {w32::Field("title", title), w32::Field("text", text), w32::Field("style", (unsigned)type),
                        w32::Field("owner", (unsigned)(uintptr_t)owner), w32::Field("answer", ButtonName(answer))});
}

// A box that ends without an answer: its event says why, and it returns what
// the platform returns then.
int ClosedBox(const std::string &title, const std::string &text, UINT type, HWND owner, const char *why,
              int returned = 0) {
    w32::Record("box",
                {w32::Field("title", title), w32::Field("text", text), w32::Field("style", (unsigned)type),
                 w32::Field("owner", (unsigned)(uintptr_t)owner), w32::Field("answer", ""), w32::Field("closed", why)});
    return returned;
}

}  // namespace

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    std::string title = lpCaption ? lpCaption : "Error";
    std::string text = lpText ? lpText : "";
    if (hWnd && !w32::FindWindowRecord(hWnd)) {
        SetLastError(1400);  // ERROR_INVALID_WINDOW_HANDLE
        return ClosedBox(title, text, uType, hWnd, "invalid owner");
    }
    if (w32::QuitPending() && w32::UserModalWait(0)) return ClosedBox(title, text, uType, hWnd, "quit", IDOK);
    const w32::UserRule *rule = w32::MatchUserRule("box", {title, text});
    if (!rule) w32::DesktopError(Describe(title, text) + " is not answered by the script");
    UINT kind = uType & MB_TYPEMASK;
    w32::PaintWaitingWindows();
    w32::BoxOnScreen onScreen(title, text, uType, kTypeButtons[kind < 6 ? kind : 0]);
    int answer = 0;
    size_t next = 0;
    while (next < rule->actions.size() && !answer) {
        const w32::UserAction &action = rule->actions[next++];
        if (action.verb == "wait") {
            uint64_t ms = 0;
            if (!w32::ParseUnsigned(action.args[0], ms))
                w32::DesktopError("desktop file line " + std::to_string(action.line) +
                                  ": not a number of ms: " + action.args[0]);
            if (w32::UserModalWait(ms)) return ClosedBox(title, text, uType, hWnd, "quit", IDOK);
        } else if (action.verb == "answer") {
            answer = ButtonId(action.args[0]);
            if (!BoxHasButton(uType, answer))
                w32::DesktopError("desktop file line " + std::to_string(action.line) + ": the " +
                                  Describe(title, text) + " has no button " + action.args[0]);
        } else if (action.verb == "key" && w32::SameTextNoCase(action.args[0], "Enter")) {
            answer = DefaultButton(uType);
        } else {
            w32::DesktopError("desktop file line " + std::to_string(action.line) +
                              ": a box rule can only wait, answer and key Enter, not " + action.verb);
        }
    }
    if (!answer)
        w32::DesktopError("desktop file line " + std::to_string(rule->line) + ": the rule for the " +
                          Describe(title, text) + " gives no answer");
    RecordBox(title, text, uType, hWnd, answer);
    // What the user does after answering is input for the dialog that owned the box.
    if (next < rule->actions.size()) w32::QueueFollowingActions(*rule, next, hWnd);
    return answer;
}
