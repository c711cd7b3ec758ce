// setup_base: the install sequence's SetupCommand identifiers, posted to the main
// window (WM_COMMAND, the whole wParam is the identifier, lParam 0). Every part of
// setup may post them; their handlers are the driver's (driver/command_handlers.h).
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

#endif
