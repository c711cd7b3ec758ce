// The exit codes of setup and of the uninstaller: one table for every mode, so
// that a tool that starts either program can tell what happened. 0 only when the
// product was installed (setup) or removed completely (the uninstaller).
// docs/deploying.md lists them; mksetup writes them into the package manager's
// manifest. Nothing here calls the platform.
#ifndef ARCHIVE_EXIT_CODES_H
#define ARCHIVE_EXIT_CODES_H

enum ExitCode {
    EXIT_DONE = 0,                // installed; removed completely
    EXIT_SHELL_FAILED = 1,        // the files are installed, the program items are not
    EXIT_CANCELLED = 2,           // the user cancelled (or said No to the uninstall)
    EXIT_DAMAGED = 3,             // the setup file is damaged
    EXIT_DISK_FULL = 4,           // not enough disk space
    EXIT_FILE_NOT_INSTALLED = 5,  // a file could not be installed (in use, write-protected)
    EXIT_NOT_SUPPORTED = 6,       // the Windows version is not supported
    EXIT_BAD_COMMAND_LINE = 7,    // the command line was refused; nothing was touched
    EXIT_ALREADY_RUNNING = 8,     // another setup is running
    EXIT_ABORTED = 9,             // setup gave up for another reason (reported)
    EXIT_LEFT_OVER = 10,          // the uninstaller ran and something is left for a later run
    EXIT_LOG_REFUSED = 11,        // the uninstaller refused its log; nothing was removed
    EXIT_RUN_LOG_FAILED = 12      // installed, but the run log (/LOG=) could not be written to its end
};

// One row of the table: the code, the package manager's name for the outcome
// (its ReturnResponse words) and what it means.
struct ExitCodeRow {
    int code;
    const char *response;
    const char *meaning;
};
// The failures, without EXIT_DONE; *count gets their number.
const ExitCodeRow *ExitCodeTable(int *count);

#endif
