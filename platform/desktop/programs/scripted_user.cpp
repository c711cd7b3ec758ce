// The scripted user at the program's windows: events raised when a dialog is
// shown or gets a command, and the actions of the rules queued as input at the
// time the rule fired, delivered one at a time as the program takes its input.
// The desktop installs it in the window manager's queue.
#include "desktop/desktop.h"
#include "desktop/text.h"
#include "user/desktop_side.h"
#include "user/window_state.h"

#include <deque>

namespace w32 {
namespace {

struct PendingAction {
    uint64_t due;
    UserAction action;
    HWND dialog;
    std::string dialogName;
};

struct ScriptState {
    std::deque<PendingAction> pending;  // in order of their due time
    std::deque<MSG> expanded;           // the messages of the action being delivered
};

ScriptState &State() {
    static ScriptState state;
    return state;
}

void Forget() { State() = ScriptState(); }

const bool registered = (RegisterReset(Forget), true);

[[noreturn]] void ActionError(const UserAction &a, const std::string &what) {
    DesktopError("desktop file line " + std::to_string(a.line) + ": " + what);
}

uint64_t Milliseconds(const UserAction &a) {
    uint64_t ms = 0;
    if (!ParseUnsigned(a.args[0], ms)) ActionError(a, "not a number of ms: " + a.args[0]);
    return ms;
}

int ControlId(const UserAction &a) {
    long long id = 0;
    if (!ParseSigned(a.args[0], id)) ActionError(a, "not a control id: " + a.args[0]);
    return (int)id;
}

// The actions of a dialog or command rule from `first` on, each due when the ones
// before it and their waits are done.
void QueueActions(const UserRule &rule, HWND dialog, size_t first = 0) {
    (void)registered;
    ScriptState &s = State();
    uint64_t t = VirtualNow();
    for (size_t i = first; i < rule.actions.size(); i++) {
        const UserAction &a = rule.actions[i];
        if (a.verb == "wait") {
            t += Milliseconds(a);
            continue;
        }
        if (a.verb == "click" || a.verb == "type") ControlId(a);
        if (a.verb == "key" && !SameTextNoCase(a.args[0], "Enter") && !SameTextNoCase(a.args[0], "Escape"))
            ActionError(a, "the key is Enter or Escape, not " + a.args[0]);
        if (a.verb != "click" && a.verb != "key" && a.verb != "type" && a.verb != "snapshot")
            ActionError(a, "a " + rule.event + " rule cannot " + a.verb);
        PendingAction p{t, a, dialog, DialogTemplateName(dialog)};
        auto at = s.pending.end();
        while (at != s.pending.begin() && (at - 1)->due > t) --at;
        s.pending.insert(at, p);
    }
}

void RecordAction(const PendingAction &p, const char *result, HWND target) {
    const UserAction &a = p.action;
    if (a.verb == "key")
        Record("user", {Field("action", "key"), Field("key", a.args[0]), Field("dialog", p.dialogName),
                        Field("hwnd", HandleNumber(target)), Field("result", result)});
    else
        Record("user", {Field("action", a.verb), Field("id", (long long)ControlId(a)), Field("dialog", p.dialogName),
                        Field("hwnd", HandleNumber(target)), Field("result", result)});
}

// Carries out one action: a click or a key press becomes its mouse or key
// messages, typing the layer's typing message; what cannot happen is recorded.
void Perform(const PendingAction &p) {
    ScriptState &s = State();
    const UserAction &a = p.action;
    if (a.verb == "snapshot") {
        TakeSnapshot(a.args[0]);
        return;
    }
    if (a.verb == "key") {
        bool enter = SameTextNoCase(a.args[0], "Enter");
        WPARAM vk = enter ? VK_RETURN : VK_ESCAPE;
        LPARAM scan = (LPARAM)(enter ? 0x1C : 0x01) << 16;
        // Keys go to the focus window, or to the active window when nothing has the focus.
        HWND target = FocusWindow();
        if (!target) target = ActiveWindowHandle();
        if (!target && FindWindowRecord(p.dialog)) target = p.dialog;
        RecordAction(p, target ? "pressed" : "no window", target);
        if (!target) return;
        s.expanded.push_back(MakeMessage(target, WM_KEYDOWN, vk, 1 | scan));
        s.expanded.push_back(MakeMessage(target, WM_KEYUP, vk, (LPARAM)(1 | scan | 0xC0000000UL)));
        return;
    }
    if (!FindWindowRecord(p.dialog)) {
        RecordAction(p, "dialog gone", nullptr);
        return;
    }
    HWND control = GetDlgItem(p.dialog, ControlId(a));
    if (!control) {
        RecordAction(p, "absent", nullptr);
        return;
    }
    if (!IsWindowEnabled(control) || !IsWindowEnabled(p.dialog)) {
        RecordAction(p, "disabled", control);
        return;
    }
    if (!ReallyVisible(control)) {
        RecordAction(p, "hidden", control);
        return;
    }
    if (a.verb == "click") {
        RECT r;
        GetClientRect(control, &r);
        LPARAM centre = MAKELPARAM(r.right / 2, r.bottom / 2);
        RecordAction(p, "clicked", control);
        s.expanded.push_back(MakeMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, centre));
        s.expanded.push_back(MakeMessage(control, WM_LBUTTONUP, 0, centre));
        return;
    }
    // Typing: the user puts the focus in the field and replaces its text; the
    // control records what it took.
    SetFocus(control);
    s.expanded.push_back(TypingMessage(control, a.args[1]));
}

bool ForWindow(HWND filter, HWND hwnd) { return !filter || hwnd == filter || IsChild(filter, hwnd); }

void QueueAfterAnswer(const UserRule &rule, size_t first, HWND owner) {
    Window *w = FindWindowRecord(TopLevelOf(owner));
    HWND dialog = w && w->dialog ? w->hwnd : nullptr;
    for (HWND h : ZOrder()) {
        if (dialog) break;
        Window *front = FindWindowRecord(h);
        if (front && front->dialog && ReallyVisible(h)) dialog = h;
    }
    QueueActions(rule, dialog, first);
}

void DialogShown(HWND dialog) {
    std::string name = DialogTemplateName(dialog);
    if (const UserRule *rule = MatchUserRule("dialog", {name})) QueueActions(*rule, dialog);
}

void DialogCommand(HWND dialog, WPARAM wParam, LPARAM lParam) {
    std::vector<std::string> subject = {std::to_string(LOWORD(wParam)), std::to_string((long long)lParam)};
    if (const UserRule *rule = MatchUserRule("command", subject)) QueueActions(*rule, dialog);
}

bool NextActionDue(uint64_t &due) {
    ScriptState &s = State();
    if (!s.expanded.empty()) {
        due = VirtualNow();
        return true;
    }
    if (s.pending.empty()) return false;
    due = s.pending.front().due;
    return true;
}

bool TakeScriptedInput(HWND filter, bool remove, MSG &msg) {
    ScriptState &s = State();
    for (;;) {
        if (!s.expanded.empty()) {
            if (!ForWindow(filter, s.expanded.front().hwnd)) return false;
            msg = s.expanded.front();
            if (remove) {
                s.expanded.pop_front();
                NoteProgress();
            }
            return true;
        }
        if (s.pending.empty() || s.pending.front().due > VirtualNow()) return false;
        PendingAction p = s.pending.front();
        s.pending.pop_front();
        NoteProgress();
        Perform(p);
    }
}

const bool installed =
    (InstallScriptedUser({DialogShown, DialogCommand, TakeScriptedInput, NextActionDue, QueueAfterAnswer}), true);

}  // namespace
}  // namespace w32
