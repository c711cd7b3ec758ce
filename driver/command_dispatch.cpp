// DispatchSetupCommand: the handler of each command posted to the main window.
#include "driver/command_handlers.h"

#include "backdrop/backdrop.h"

// Maps a command identifier to its handler, which runs to its end before this returns. TRUE says
// only that the identifier was known: no handler's outcome is passed back, so a step that fails
// looks the same here as one that succeeds.
BOOL DispatchSetupCommand(WPARAM command)
{
    switch (command) {
    case CMD_ARCHIVE_ERROR: OnArchiveErrorCommand(); return TRUE;
    case CMD_START: OnStartCommand(); return TRUE;
    case CMD_LOGO_STEP: LogoStep(); return TRUE;
    case CMD_QUIT: OnQuitCommand(); return TRUE;
    case CMD_LICENSE: OnLicenseCommand(); return TRUE;
    case CMD_WINDOWS_CHECK: OnWindowsCheckCommand(); return TRUE;
    case CMD_LOCATION: OnLocationCommand(); return TRUE;
    case CMD_NEXT_FILE: OnNextFileCommand(); return TRUE;
    case CMD_GROUP: OnGroupCommand(); return TRUE;
    case CMD_NEXT_ITEM: OnNextItemCommand(); return TRUE;
    case CMD_FINISH: OnFinishCommand(); return TRUE;
    }
    return FALSE;
}
