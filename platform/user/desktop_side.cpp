// The window manager's side of the desktop's input and of the other programs: the
// routines that the desktop installs, and what the queue does without them.
#include "user/desktop_side.h"
#include "user/window_state.h"

namespace w32 {
namespace {

// These tables start out all null, and each wrapper tests its own pointer, so a table may be
// missing or only partly filled.
ScriptedUser g_user = {};
StartedPrograms g_programs = {};
SendToParent g_sendToParent = nullptr;

}  // namespace

// The whole table is copied over the old one, so a member left null in the new table switches off
// a routine installed before.
void InstallScriptedUser(const ScriptedUser &user) { g_user = user; }
void InstallStartedPrograms(const StartedPrograms &programs) { g_programs = programs; }
void InstallParentChannel(SendToParent send) { g_sendToParent = send; }

void OnDialogShown(HWND dialog) {
    // This runs with or without a scripted user, and before the script hears of the dialog.
    NoteDialogShown(dialog);
    if (g_user.dialogShown) g_user.dialogShown(dialog);
}

void OnDialogCommand(HWND dialog, WPARAM wParam, LPARAM lParam) {
    if (g_user.dialogCommand) g_user.dialogCommand(dialog, wParam, lParam);
}

bool TakeInput(HWND filter, bool remove, MSG &msg) { return g_user.takeInput && g_user.takeInput(filter, remove, msg); }

// False leaves `due` unset when no routine is installed, so callers must test the answer before
// they use the time.
bool NextInputDue(uint64_t &due) { return g_user.nextInputDue && g_user.nextInputDue(due); }

void QueueFollowingActions(const UserRule &rule, size_t first, HWND owner) {
    if (g_user.queueFollowingActions) g_user.queueFollowingActions(rule, first, owner);
}

bool HandleIncomingSends() { return g_programs.handleIncomingSends && g_programs.handleIncomingSends(); }

void SettleChildren() {
    if (g_programs.settleChildren) g_programs.settleChildren();
}

bool NextIncomingDue(uint64_t &due) { return g_programs.nextIncomingDue && g_programs.nextIncomingDue(due); }

bool SendToOtherProcess(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    // With no parent channel the answer is false and `result` is left as it was.
    return g_sendToParent && g_sendToParent(hwnd, msg, wParam, lParam, result);
}

}  // namespace w32
