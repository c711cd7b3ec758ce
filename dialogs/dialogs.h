// The wizard dialogs' procedures and the routines that the dialogs share.
#ifndef SETUP_DIALOGS_H
#define SETUP_DIALOGS_H

#include <windows.h>

// The location dialog MYSELDIR; it also drives the splash box MYSPLASH, where it
// takes verprobe's reply.
INT_PTR CALLBACK LocationDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Asks "Cancel Setup Query"; gives the focus back to window whatever the answer.
// 1 only for Yes.
BOOL ConfirmCancel(HWND window);
// A dialog's Cancel: ConfirmCancel with the dialog, and on Yes the dialog is
// destroyed and setup aborted. 1 when setup is being aborted.
BOOL CancelFromDialog(HWND dialog);

#endif
