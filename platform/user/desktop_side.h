// What the window manager gets from the desktop around the program: the scripted
// user's input and the messages of the programs that it started (or that started
// it). The desktop's programs install both (desktop/programs/); without them a
// program gets no input and shares the desktop with no other program.
#ifndef W32_USER_DESKTOP_SIDE_H
#define W32_USER_DESKTOP_SIDE_H

#include <windows.h>

#include <cstdint>

namespace w32 {

struct UserRule;

struct ScriptedUser {
    // A dialog has become visible: the script may queue actions for it.
    void (*dialogShown)(HWND dialog);
    // A WM_COMMAND went to a dialog (sent or posted).
    void (*dialogCommand)(HWND dialog, WPARAM wParam, LPARAM lParam);
    // The next input message, when a scripted action is due and no posted message
    // waits; actions that make no message are carried out on the way.
    bool (*takeInput)(HWND filter, bool remove, MSG &msg);
    // The time of the next scripted action, or false when none is waiting.
    bool (*nextInputDue)(uint64_t &due);
    // A message box rule's actions after its answer, queued for the dialog that
    // owned the box.
    void (*queueFollowingActions)(const UserRule &rule, size_t first, HWND owner);
};
void InstallScriptedUser(const ScriptedUser &user);

struct StartedPrograms {
    // Handles the messages that started programs have sent and that are due; true
    // when one was handled.
    bool (*handleIncomingSends)();
    // Waits (in real time) until every started program has either sent a message
    // or ended, so that the virtual clock may move.
    void (*settleChildren)();
    // The earliest time at which a message of a started program may be delivered.
    bool (*nextIncomingDue)(uint64_t &due);
};
void InstallStartedPrograms(const StartedPrograms &programs);

// A started program's send to a window that is not its own: true when it was
// handled in the program that started it.
using SendToParent = bool (*)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result);
void InstallParentChannel(SendToParent send);

}  // namespace w32

#endif
