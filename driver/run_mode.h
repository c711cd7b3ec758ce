// How a run of setup is driven and what it came to: whether a person answers its
// questions or the unattended answers of the command line do, the exit code of
// the run's outcome, and the run log (/LOG=) that records each step as it goes.
#ifndef SETUP_RUN_MODE_H
#define SETUP_RUN_MODE_H

#include <windows.h>

// A message box for the person at the machine; in an unattended run nothing is
// shown and unattendedAnswer is the answer. Either way the log gets the question
// and the answer given.
int AskUser(HWND owner, LPCSTR text, LPCSTR title, UINT style, int unattendedAnswer);

// Keeps the exit code of the run's first failure; later ones do not replace it.
void NoteFailure(int exitCode);
// The program's exit code once the message loop has ended (archive/exit_codes.h).
int RunExitCode(void);

// The run log: created anew at path; FALSE when it cannot be. Each line is the
// local time and the text, every control character of which is written as an
// escape, so that no name in it can make a line of its own. A write that fails
// ends the log; the run goes on.
BOOL OpenRunLog(LPCSTR path);
void LogStep(LPCSTR format, ...);
// Whether there is a run log: what only its lines need is looked up only then.
BOOL RunLogIsOpen(void);
void CloseRunLog(void);

#endif
