// The handlers of the install sequence's commands (driver/commands.h).
#ifndef SETUP_COMMAND_HANDLERS_H
#define SETUP_COMMAND_HANDLERS_H

#include <windows.h>

#include "driver/commands.h"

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
