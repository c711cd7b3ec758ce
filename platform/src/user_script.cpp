// The scripted user at the program's windows: events raised when a dialog is
// shown or gets a command, the actions of the rules queued as input at the time
// the rule fired, delivered one at a time as the program takes its input, and the
// stall that ends a run waiting for input that the script does not give.
#include "core.h"
#include "core_text.h"
#include "user_script.h"
#include "user_windows.h"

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
    std::deque<PendingAction> pending;   // in order of their due time
    std::deque<MSG> expanded;            // the messages of the action being delivered
    std::vector<std::string> typed;      // texts of type actions, by index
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

std::string DialogName(HWND dialog) {
    Window *w = FindWindowRecord(dialog);
    return w && w->dialog ? w->dialog->templateName : "";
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
        PendingAction p{t, a, dialog, DialogName(dialog)};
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
        Record("user", {Field("action", a.verb), Field("id", (long long)ControlId(a)),
                        Field("dialog", p.dialogName), Field("hwnd", HandleNumber(target)),
                        Field("result", result)});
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
    s.typed.push_back(a.args[1]);
    s.expanded.push_back(MakeMessage(control, kTypeMessage, s.typed.size() - 1, 0));
}

bool ForWindow(HWND filter, HWND hwnd) { return !filter || hwnd == filter || IsChild(filter, hwnd); }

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
        std::string owner = DialogName(top);
        out += "; the focus is on control " + std::to_string(f->id) + (owner.empty() ? "" : " of " + owner);
    } else {
        std::string name = DialogName(focus);
        out += "; the focus is on " + (name.empty() ? "window " + Quoted(f->text) : "dialog " + name);
    }
    return out;
}

}  // namespace

void QueueFollowingActions(const UserRule &rule, size_t first, HWND owner) {
    Window *w = FindWindowRecord(TopLevelOf(owner));
    HWND dialog = w && w->dialog ? w->hwnd : nullptr;
    for (HWND h : ZOrder()) {
        if (dialog) break;
        Window *front = FindWindowRecord(h);
        if (front && front->dialog && ReallyVisible(h)) dialog = h;
    }
    QueueActions(rule, dialog, first);
}

void OnDialogShown(HWND dialog) {
    std::string name = DialogName(dialog);
    if (const UserRule *rule = MatchUserRule("dialog", {name})) QueueActions(*rule, dialog);
}

void OnDialogCommand(HWND dialog, WPARAM wParam, LPARAM lParam) {
    std::vector<std::string> subject = {std::to_string(LOWORD(wParam)), std::to_string((long long)lParam)};
    if (const UserRule *rule = MatchUserRule("command", subject)) QueueActions(*rule, dialog);
}

bool NextInputDue(uint64_t &due) {
    ScriptState &s = State();
    if (!s.expanded.empty()) {
        due = VirtualNow();
        return true;
    }
    if (s.pending.empty()) return false;
    due = s.pending.front().due;
    return true;
}

bool TakeInput(HWND filter, bool remove, MSG &msg) {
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

const std::string *TypedText(WPARAM index) {
    ScriptState &s = State();
    return index < s.typed.size() ? &s.typed[index] : nullptr;
}

void Stall(const std::string &what) {
    std::string message = "the program waits for input that the script does not give (" + ScreenDescription() + ")";
    if (!what.empty()) message += ": " + what;
    DesktopError(message);
}

void TakeSnapshot(const std::string &name) {
    const Desktop &d = TheDesktop();
    std::string base = !d.transcript.empty() ? d.transcript : d.file;
    std::string dir = ".";
    size_t slash = base.find_last_of('/');
    if (slash != std::string::npos) dir = base.substr(0, slash);
    else if (base.empty() && !d.baseDir.empty()) dir = d.baseDir;
    std::string file;
    for (char c : name) file += (c == '/' || c == '\\' || c == ':') ? '_' : c;
    std::string path = dir + "/" + file + ".bmp";
    PaintFrames();
    bool ok = WriteBmpFile(Screen(), path);
    Record("user", {Field("action", "snapshot"), Field("name", name), Field("file", path),
                    Field("result", ok ? "written" : "not written")});
}

}  // namespace w32
