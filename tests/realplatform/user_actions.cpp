// The scripted user's actions, carried out through the platform's own messages:
// mouse messages for clicks, key messages for keys, the text message for typing,
// the buttons' commands for answers.
#include "realplatform/run.h"
#include "resources/resource.h"

#include <cstdlib>

namespace {

#define SNAPSHOT_PAINT_MS 250

struct Answer {
    const char *name;
    int id;
};

const Answer kAnswers[] = {{"OK", IDOK},         {"CANCEL", IDCANCEL}, {"ABORT", IDABORT}, {"RETRY", IDRETRY},
                           {"IGNORE", IDIGNORE}, {"YES", IDYES},       {"NO", IDNO}};

// Serves key, click and type, which differ in the first argument: a key is recorded by its name,
// the others by the control's number. The target is null when no window was found.
void RecordUser(Run *run, const PendingAction &p, const char *result, HWND target) {
    const UserAction &a = p.action;
    std::vector<JsonField> fields = {Text("action", a.verb)};
    if (a.verb == "key")
        fields.push_back(Text("key", a.args[0]));
    else
        fields.push_back(Number("id", atoi(a.args[0].c_str())));
    fields.push_back(Text("dialog", p.dialogName));
    fields.push_back(Number("hwnd", (long long)(DWORD_PTR)target));
    fields.push_back(Text("result", result));
    Record(&run->transcript, "user", fields);
}

void Snapshot(Run *run, const std::string &name) {
    // The picture is taken once the program has had a moment to paint what it shows.
    Sleep(SNAPSHOT_PAINT_MS);
    std::string file = run->transcript.directory + "\\" + name + ".bmp";
    bool written = WriteScreenBitmap(file);
    Record(&run->transcript, "user",
           {Text("action", "snapshot"), Text("name", name), Text("file", file),
            Text("result", written ? "written" : "not written")});
}

// Keys go to the window with the focus in the program's thread, else its active window.
HWND KeyTarget(Run *run, HWND dialog) {
    GUITHREADINFO info = {};
    // GetGUIThreadInfo fails unless the size is set beforehand.
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(run->process.dwThreadId, &info)) {
        if (info.hwndFocus) return info.hwndFocus;
        if (info.hwndActive) return info.hwndActive;
    }
    // Reached when the thread has neither window. The dialog may have closed since the action was
    // queued, and then there is no target at all.
    return IsWindow(dialog) ? dialog : nullptr;
}

// Enter, in upper or lower case, is sent as Return and any other name as Escape. The action is
// recorded before the messages are posted, so that whatever is recorded in consequence stands
// after it in the transcript.
void PressKey(Run *run, const PendingAction &p) {
    bool enter = lstrcmpiA(p.action.args[0].c_str(), "Enter") == 0;
    WPARAM vk = enter ? VK_RETURN : VK_ESCAPE;
    // Bits 16 to 23 of a key message's LPARAM hold the scan code.
    LPARAM scan = (LPARAM)(enter ? 0x1C : 0x01) << 16;
    HWND target = KeyTarget(run, p.dialog);
    RecordUser(run, p, target ? "pressed" : "no window", target);
    if (!target) return;
    PostMessageA(target, WM_KEYDOWN, vk, 1 | scan);
    // The low 1 is the repeat count. Bits 30 and 31 say that the key was down before and is now
    // being released, as a real WM_KEYUP does.
    PostMessageA(target, WM_KEYUP, vk, (LPARAM)(1 | scan | 0xC0000000UL));
}

// Replaces the control's whole text in one message instead of sending characters. WM_SETTEXT heeds
// neither the read-only style nor the length limit, both of which bind only a user's typing, so
// both are applied here by hand.
void TypeText(Run *run, const PendingAction &p, HWND control) {
    std::string text = p.action.args[1];
    if (GetWindowLongA(control, GWL_STYLE) & ES_READONLY) {
        RecordUser(run, p, "read-only", control);
        return;
    }
    // Stays 0 when the control gives no answer within two seconds, and the text is then left
    // uncut. With a limit of 8, a text of 12 characters keeps its first 8 and the result is "cut
    // to 8 characters".
    DWORD_PTR limit = 0;
    std::string result = "typed";
    if (SendMessageTimeoutA(control, EM_GETLIMITTEXT, 0, 0, SMTO_ABORTIFHUNG, 2000, &limit) && limit &&
        text.size() > limit) {
        text.resize(limit);
        result = "cut to " + std::to_string((long long)limit) + " characters";
    }
    DWORD_PTR ignored;
    SendMessageTimeoutA(control, WM_SETTEXT, 0, (LPARAM)text.c_str(), SMTO_ABORTIFHUNG, 2000, &ignored);
    Record(&run->transcript, "user",
           {Text("action", "type"), Number("hwnd", (long long)(DWORD_PTR)control),
            Number("id", atoi(p.action.args[0].c_str())), Text("text", text), Text("result", result)});
}

// Waits until the picker shows the directory or closes; false when it closed.
bool WaitForDirectory(HWND picker, const std::string &dir) {
    std::string want = dir;
    // A final backslash is dropped for the comparison, so "C:\TEMP\" is awaited as "C:\TEMP",
    // while a root such as "C:\" has just three characters and keeps its own.
    if (want.size() > 3 && want[want.size() - 1] == '\\') want.resize(want.size() - 1);
    // 300 looks 10 ms apart give the picker about three seconds. One that is still open after that
    // counts as showing the directory, so false means nothing but a closed window.
    for (int i = 0; i < 300; ++i) {
        if (!IsWindow(picker)) return false;
        if (lstrcmpiA(WindowText(GetDlgItem(picker, IDC_PICK_PATH)).c_str(), want.c_str()) == 0) return true;
        Sleep(10);
    }
    return true;
}

// Posted and not sent, because the handler may open a modal window and a sent message would not
// return until that closed.
void PostCommand(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

}  // namespace

// Returns to its caller after ending the program, so callers have to stop handling the event
// themselves.
void EndWithError(Run *run, const std::string &message) {
    Record(&run->transcript, "error", {Text("message", message)});
    TerminateProcess(run->process.hProcess, DESKTOP_ERROR_EXIT);
}

// Turns the actions from index "from" on into pending ones with a due time each. Waits are not
// queued but add up: "wait 500 ; click 1 ; wait 200 ; key Enter" puts the click 500 ms from now
// and the key 700 ms from now.
void QueueActions(Run *run, const std::vector<UserAction> &actions, size_t from, HWND dialog, const std::string &name) {
    DWORD due = GetTickCount();
    for (size_t i = from; i < actions.size(); ++i) {
        const UserAction &a = actions[i];
        if (a.verb == "wait") {
            due += (DWORD)atol(a.args[0].c_str());
            continue;
        }
        PendingAction p = {due, a, dialog, name};
        // Searches from the end for the last entry that is not due later, so actions due at the
        // same time keep their order. The difference is taken as signed to survive the wrap of the
        // tick count: 0x10 counts as 0x20 later than 0xFFFFFFF0.
        size_t at = run->pending.size();
        while (at > 0 && (int)(run->pending[at - 1].due - due) > 0) --at;
        run->pending.insert(run->pending.begin() + at, p);
    }
}

// Carries out one queued action. Snapshots and keys come first because they need no control of the
// dialog; a click or typing goes through the checks below, each of which records why nothing was
// done and lets the run go on.
void Perform(Run *run, const PendingAction &p) {
    const UserAction &a = p.action;
    if (a.verb == "snapshot") return Snapshot(run, a.args[0]);
    if (a.verb == "key") return PressKey(run, p);
    // The verbs left over, such as answer or pick, belong to boxes and pickers, and here they end
    // the run.
    if (a.verb != "click" && a.verb != "type")
        return EndWithError(run, "line " + std::to_string(a.line) + ": a dialog rule cannot " + a.verb);
    if (!IsWindow(p.dialog)) return RecordUser(run, p, "dialog gone", nullptr);
    HWND control = GetDlgItem(p.dialog, atoi(a.args[0].c_str()));
    if (!control) return RecordUser(run, p, "absent", nullptr);
    // Posted messages reach a disabled or hidden control all the same, so what a user could not do
    // has to be refused here.
    if (!IsWindowEnabled(control) || !IsWindowEnabled(p.dialog)) return RecordUser(run, p, "disabled", control);
    if (!IsWindowVisible(control)) return RecordUser(run, p, "hidden", control);
    if (a.verb == "type") return TypeText(run, p, control);
    RECT r;
    GetClientRect(control, &r);
    // A client rectangle starts at 0,0, so halving its right and bottom gives the centre: 37,11
    // for a button of 75 by 23.
    LPARAM centre = MAKELPARAM(r.right / 2, r.bottom / 2);
    RecordUser(run, p, "clicked", control);
    PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    PostMessageA(control, WM_LBUTTONUP, 0, centre);
}

// Waits that stand before the answer are slept through on the spot, and the first other action
// must be the answer. False means that the run has been ended with an error.
bool AnswerBox(Run *run, const SeenWindow &box) {
    const UserRule *rule = AnsweringRule(*run->rules, &run->seen, "box", {box.caption, box.text});
    std::string what = "message box \"" + box.caption + "\" with text \"" + box.text + "\"";
    if (!rule) {
        EndWithError(run, what + " is not answered by the script");
        return false;
    }
    for (size_t i = 0; i < rule->actions.size(); ++i) {
        const UserAction &a = rule->actions[i];
        if (a.verb == "wait") {
            Sleep((DWORD)atol(a.args[0].c_str()));
            continue;
        }
        // Stays 0 for a verb other than answer and for a name that is not in the table. A known
        // name must also be a button of this box: CANCEL for a box with just Yes and No ends the
        // run.
        int id = 0;
        for (const Answer &answer : kAnswers)
            if (a.verb == "answer" && lstrcmpiA(answer.name, a.args[0].c_str()) == 0) id = answer.id;
        if (!id || !GetDlgItem(box.hwnd, id)) {
            EndWithError(run,
                         what + ": line " + std::to_string(a.line) + " gives no answer that is a button of the box");
            return false;
        }
        Record(&run->transcript, "box",
               {Text("title", box.caption), Text("text", box.text), Text("answer", a.args[0])});
        PostCommand(box.hwnd, id);
        // What follows the answer is meant for the dialog seen last, not for the box. It is queued
        // because the box has yet to handle the posted command.
        QueueActions(run, rule->actions, i + 1, run->lastDialog, run->lastDialogName);
        return true;
    }
    EndWithError(run, what + ": line " + std::to_string(rule->line) + " gives no answer");
    return false;
}

// A pick shows the directory as a user does, who enters it in the picker and goes
// there, and then presses OK with the file name the picker holds.
bool AnswerPicker(Run *run, const SeenWindow &picker) {
    Record(&run->transcript, "picker", {Text("title", picker.caption)});
    const UserRule *rule = AnsweringRule(*run->rules, &run->seen, "picker", {picker.caption});
    if (!rule) {
        EndWithError(run, "the directory picker \"" + picker.caption + "\" is open and the script gives no answer");
        return false;
    }
    HWND name = GetDlgItem(picker.hwnd, IDC_PICK_FILENAME);
    // The first pick or cancel completes the rule; waits and snapshots before it are carried out
    // in place.
    for (const UserAction &a : rule->actions) {
        if (a.verb == "wait") {
            Sleep((DWORD)atol(a.args[0].c_str()));
        } else if (a.verb == "snapshot") {
            Snapshot(run, a.args[0]);
        } else if (a.verb == "cancel") {
            Record(&run->transcript, "user", {Text("action", "cancel"), Text("result", "cancelled")});
            PostCommand(picker.hwnd, IDCANCEL);
            return true;
        } else if (a.verb == "pick") {
            // The file name is kept because its control is about to be overwritten with the
            // directory.
            std::string held = WindowText(name);
            DWORD_PTR ignored;
            SendMessageTimeoutA(name, WM_SETTEXT, 0, (LPARAM)a.args[0].c_str(), SMTO_ABORTIFHUNG, 2000, &ignored);
            PostCommand(picker.hwnd, IDOK);
            // The first OK was only posted. Putting the file name back before the picker has dealt
            // with it would make the picker read the name instead of the directory.
            bool shown = WaitForDirectory(picker.hwnd, a.args[0]);
            // If the first OK already closed the picker, there is nothing left to confirm.
            if (shown) {
                SendMessageTimeoutA(name, WM_SETTEXT, 0, (LPARAM)held.c_str(), SMTO_ABORTIFHUNG, 2000, &ignored);
                PostCommand(picker.hwnd, IDOK);
            }
            Record(
                &run->transcript, "user",
                {Text("action", "pick"), Text("dir", a.args[0]), Text("result", shown ? "picked" : "picker closed")});
            return true;
        } else {
            EndWithError(run, "line " + std::to_string(a.line) + ": a picker rule cannot " + a.verb);
            return false;
        }
    }
    EndWithError(run, "line " + std::to_string(rule->line) + ": the picker rule neither picks a directory nor cancels");
    return false;
}
