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

// Opens a wizard dialog from the program's resources, owned by the main window,
// as currentDialog with currentDialogProc; a dialog that cannot be created ends
// setup. NULL then.
HWND OpenWizardDialog(LPCSTR templateName, DLGPROC procedure);

// The license dialog MYLICCHK, the Windows check dialog MYWINCHK and the copy
// dialog SETUPCOPY2.
INT_PTR CALLBACK LicenseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK WindowsCheckDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The package that the Windows check settles: the 32-bit one (use16BitPackage
// cleared); FALSE on Windows NT 3.51, where the check cannot go on.
BOOL SettlePackage(void);
// The location without its dialog (an unattended run): the command line's
// directory, else the product's, checked by name and free space as Next checks
// it, then the copy phase; setup is aborted when a check fails.
void AcceptDirectoryUnattended(void);
INT_PTR CALLBACK CopyProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The copy dialog's looks at its queue during a file are at least this far apart.
#define QUEUE_LOOK_MS 10
// The start of the copy phase once appDir is settled: the directory is checked or
// made, the uninstall log begun (BeginCopy) and the copy dialog opened as
// currentDialog; or setup is being aborted afterwards.
void StartCopyPhase(void);
// One bar of the copy dialog: done of whole as lit segments of the colour.
// shownLit is what the bar shows now: only the segments that change are drawn.
// With -1 (never drawn, or painted over since) every segment is drawn.
void DrawSegmentedBar(HWND bar, LONG done, LONG whole, COLORREF colour, int segments, int shownLit);
// How many of the segments done of whole lights.
int LitSegments(LONG done, LONG whole, int segments);

// The application directory: the typed name's rules (1 when acceptable, else the
// reason is shown), and the picker (1 with the chosen directory in text, a buffer
// of PATH_CHARS characters; 0 when the user cancels).
int ValidateDirName(HWND owner, const char *text);
int BrowseForDirectory(HWND owner, char *text);

// Destination checks. CheckDiskSpace: 1 to go on, 0 when the space is too low
// (reported); appPath NULL checks the System directory's drive. FormatThousands
// writes a non-negative number with thousands commas and returns the end of the
// text. FindExistingInstall: 1 when appDir has been set to an accepted earlier
// installation. CheckDestinationDir: 1 when the directory exists or has been
// made, 0 when setup has been aborted. CreateDirPath: 1 when the whole path is a
// directory afterwards.
int CheckDiskSpace(HWND owner, const char *appPath);
char *FormatThousands(char *out, LONGLONG number);
int FindExistingInstall(HWND owner);
int CheckDestinationDir(const char *path, BOOL ask);
int CreateDirPath(const char *path);
// The folders of an item's path (its components before the last) below folder,
// made parent first where missing, each one made handed to the uninstall log.
// folder holds the directory on entry and the item's own folder on return (as
// far as it came); 1 when that is a directory, 0 when setup has been aborted.
int CreateItemFolders(char *folder, const char *itemPath);

#endif
