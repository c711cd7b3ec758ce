// The shell integration: the DDE conversation with the Windows shell's "PROGMAN"
// service, the program items it makes, and the group dialog MYGRPSEL.
#ifndef SETUP_SHELL_H
#define SETUP_SHELL_H

#include <windows.h>
#include <ddeml.h>

#include "shell/shell_commands.h"

// The DDEML callback: acknowledges advise data and ignores every notification.
HDDEDATA CALLBACK ShellDdeCallback(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                   ULONG_PTR data1, ULONG_PTR data2);
// Starts DDEML and the conversation when they are not there yet, and fetches the
// shell's group list once.
void ConnectShell(void);
// Ends the conversation and the DDEML instance at exit and frees the group list.
void DisconnectShell(void);
// A shell failure ends the message loop with exit code 1, without the abort notice.
void EndRunAfterShellFailure(void);

// One execute command; nonzero when the shell accepted it.
HDDEDATA SendShellCommand(LPCSTR command);
// With a group name: creates the group once, then replaces item index's program
// item. Without one: ends the item phase. Nonzero on success.
int AddProgramItem(LPCSTR groupName, LONG index);

// The group dialog MYGRPSEL.
// The group without its dialog (/NOGROUP, or an unattended run): no program
// items, or the shell reached and groupName taken as it stands.
void SettleGroupWithoutDialog(void);
INT_PTR CALLBACK GroupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
