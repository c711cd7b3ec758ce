// One program run watched by the scripted user: the process, its transcript, the
// windows already reported and the input still to give.
#ifndef REALPLATFORM_RUN_H
#define REALPLATFORM_RUN_H

#include "realplatform/screen.h"
#include "realplatform/transcript.h"
#include "realplatform/user_rules.h"

#include <windows.h>

#include <string>
#include <vector>

struct PendingAction {
    DWORD due;  // tick count
    UserAction action;
    HWND dialog;
    std::string dialogName;
};

struct Run {
    const std::vector<UserRule> *rules;
    std::vector<int> seen;  // events counted per rule
    Transcript transcript;
    PROCESS_INFORMATION process;
    bool ended;
    std::vector<HWND> shown;             // visible windows already reported
    std::vector<PendingAction> pending;  // by due time
    HWND lastDialog;
    std::string lastDialogName;
    DWORD lastChange;  // tick count of the last window change or action
    DWORD lastAction;  // tick count of the last action carried out
    HWND lastActionDialog;
    // With --follow: a program that ends leaving a program it started running is
    // followed into that one, whose first window must come within FOLLOW_FIRST_MS
    // of the start.
    bool follow;
    bool followed;
    DWORD started;
};

// Queues a dialog rule's actions (after its waits) for that dialog.
void QueueActions(Run *run, const std::vector<UserAction> &actions, size_t from, HWND dialog, const std::string &name);
// Carries out one queued action.
void Perform(Run *run, const PendingAction &p);
// Answers a message box by its rule; false after a desktop error has ended the run.
bool AnswerBox(Run *run, const SeenWindow &box);
// Works the directory picker by its rule; false after a desktop error has ended the run.
bool AnswerPicker(Run *run, const SeenWindow &picker);
// Records the error and ends the program with the desktop's error code.
void EndWithError(Run *run, const std::string &message);

#define DESKTOP_ERROR_EXIT 70

#endif
