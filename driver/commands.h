// The install sequence: the SetupCommand identifiers posted to the main window
// (WM_COMMAND, the whole wParam is the identifier, lParam 0) and their handlers.
#ifndef SETUP_COMMANDS_H
#define SETUP_COMMANDS_H

#include <windows.h>

#define CMD_ARCHIVE_ERROR 2
#define CMD_START 100
#define CMD_NEXT_FILE 101
#define CMD_QUIT 102
#define CMD_FINISH 121
#define CMD_WINDOWS_CHECK 130
#define CMD_LOGO_STEP 131
#define CMD_LICENSE 140
#define CMD_LOCATION 144
#define CMD_GROUP 202
#define CMD_NEXT_ITEM 203

// Posts a command to the main window.
void PostSetupCommand(UINT command);

// Runs the handler of a command; 0 when the identifier is not a command.
BOOL DispatchSetupCommand(WPARAM command);

// Start-up's commands (driver/start_commands.cpp).
void OnArchiveErrorCommand(void);
void OnStartCommand(void);
void OnQuitCommand(void);

// The dialogs up to the copy pass (driver/copy_commands.cpp).
void OnLicenseCommand(void);
void OnWindowsCheckCommand(void);
void OnLocationCommand(void);
void OnNextFileCommand(void);

// The shell's program items and the end (driver/shell_commands.cpp).
void OnGroupCommand(void);
void OnNextItemCommand(void);
void OnFinishCommand(void);

// CMD_LOGO_STEP is LogoStep of the backdrop (backdrop/backdrop.h).

#endif
