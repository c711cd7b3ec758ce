// The table of exit codes with their meanings, for the manifests that mksetup
// writes and for the documents.
#include "archive/exit_codes.h"

// Pairs each failure code with a package manager's response word and a plain meaning, in one
// constant table. ExitCodeTable hands out the table itself, not a copy, so a caller reads static
// storage and must not free it. Several rows share the word "custom"; there only the code and the
// meaning tell the outcomes apart.
static const ExitCodeRow Rows[] = {
    { EXIT_SHELL_FAILED, "custom", "the files are installed, the program items could not be made" },
    { EXIT_CANCELLED, "cancelledByUser", "cancelled by the user" },
    { EXIT_DAMAGED, "contactSupport", "the setup file is damaged" },
    { EXIT_DISK_FULL, "diskFull", "not enough disk space" },
    { EXIT_FILE_NOT_INSTALLED, "fileInUse", "a file could not be installed (in use, write-protected)" },
    { EXIT_NOT_SUPPORTED, "systemNotSupported", "the Windows version is not supported" },
    { EXIT_BAD_COMMAND_LINE, "invalidParameter", "the command line was refused" },
    { EXIT_ALREADY_RUNNING, "installInProgress", "another setup is running" },
    { EXIT_ABORTED, "custom", "setup gave up for another reason" },
    { EXIT_LEFT_OVER, "custom", "the uninstaller left something for a later run" },
    { EXIT_LOG_REFUSED, "custom", "the uninstaller refused its log" },
    { EXIT_RUN_LOG_FAILED, "custom", "installed, but the run log could not be written to its end" },
};

const ExitCodeRow *ExitCodeTable(int *count)
{
    *count = (int)(sizeof Rows / sizeof Rows[0]);
    return Rows;
}
