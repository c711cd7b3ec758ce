// The run: read the log, ask, remove the files, the counts and the program
// items, then the log, the uninstaller itself and the application directory,
// and tell what was kept.
#include "unsetup/unsetup.h"
#include "archive/install_records.h"
#include "archive/exit_codes.h"

UninstallContext uninstall;

BOOL TakePathArgument(LPCSTR commandLine, LPSTR path)
{
    while (*commandLine == ' ' || *commandLine == '\t')
        commandLine++;
    int length = 0;
    BOOL quoted = *commandLine == '"';
    for (const char *at = commandLine + quoted; *at && (quoted ? *at != '"' : *at != ' ' && *at != '\t'); at++) {
        if (length == PATH_CHARS - 1)
            return FALSE;
        path[length++] = *at;
    }
    path[length] = 0;
    return TRUE;
}

// The log named on the command line (quoted or not), else the one beside the
// program.
static BOOL TakeLogPath(LPCSTR commandLine)
{
    char path[PATH_CHARS];
    if (!TakePathArgument(commandLine, path))
        return FALSE;
    if (path[0]) {
        lstrcpynA(uninstall.logPath, path, PATH_CHARS);
        return TRUE;
    }
    char programDir[PATH_CHARS];
    DirectoryOf(programDir, uninstall.programPath);
    return JoinPath(uninstall.logPath, programDir, UNINSTALL_LOG_NAME);
}

// The record belongs to this log's product only when it names the product
// that the log names; another product's record tells nothing about these files.
static void MatchRecordToProduct(void)
{
    char underscored[UN_PRODUCT_NAME_CHARS];
    lstrcpynA(underscored, uninstall.productName, UN_PRODUCT_NAME_CHARS);
    for (char *at = underscored; *at; at++)
        if (*at == ' ')
            *at = '_';
    if (uninstall.recordFound && lstrcmpA(underscored, uninstall.loggedProduct) == 0)
        return;
    uninstall.productName[0] = 0;
    uninstall.productKey[0] = 0;
    uninstall.recordCount = 0;
}

static BOOL ConfirmUninstall(void)
{
    char text[UN_MESSAGE_CHARS];
    wsprintfA(text, "Remove %s and all of its components from %s?", ProductName(), uninstall.appDir);
    return AskPerson(NULL, text, "Uninstall", MB_ICONQUESTION | MB_YESNO, IDYES) == IDYES;
}

static BOOL IsProductIniFile(const LoggedFile *file)
{
    return uninstall.iniPath[0] && SameDirectory(file->path, uninstall.iniPath);
}

// Application files first, then the shared ones; the product's INI file last,
// since it holds the marks of the others.
static void RemoveFiles(void)
{
    for (int pass = 0; pass < 3; pass++) {
        for (int i = 0; i < uninstall.fileCount; i++) {
            const LoggedFile *file = &uninstall.files[i];
            int wanted = file->kind == KIND_APP ? 0 : IsProductIniFile(file) ? 2 : 1;
            if (wanted != pass || SameDirectory(file->path, uninstall.logPath) || IsUninstallerFile(file))
                continue;
            ShowProgress("Removing files ...", file->path);
            RemoveLoggedFile(file);
        }
    }
    TidyIniFiles();
}

// The log stays while anything is left that a later run can still remove.
static void RemoveLog(void)
{
    ShowProgress("Removing the uninstall log ...", uninstall.logPath);
    if (uninstall.unfinished) {
        Keep(uninstall.logPath, KEPT_FOR_NEXT_RUN);
        return;
    }
    UINT error = DeleteNamedFile(uninstall.logPath);
    if (error == 0)
        return;
    Keep(uninstall.logPath, error == ERROR_SHARING_VIOLATION ? KEPT_IN_USE : KEPT_NOT_REMOVED);
    uninstall.unfinished = TRUE;
}

// A program's current directory cannot be removed on NT, and the uninstaller
// started from its item (and so its copy) has the application directory as its
// current directory: it moves to the Windows directory first.
void RemoveApplicationDirectory(void)
{
    if (uninstall.unfinished || IsSharedPlace())
        return;
    char windowsDir[PATH_CHARS];
    UINT length = GetWindowsDirectoryA(windowsDir, PATH_CHARS);
    if (length > 0 && length < PATH_CHARS)
        SetCurrentDirectoryA(windowsDir);
    if (RemoveDirectoryA(uninstall.appDir))
        return;
    DWORD reason = GetLastError();
    if (reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND)
        return;
    // An empty directory that will not go now (held at that moment) goes when
    // the machine restarts: nothing of the product is left in it.
    if (reason != ERROR_DIR_NOT_EMPTY && MoveFileExA(uninstall.appDir, NULL, MOVEFILE_DELAY_UNTIL_REBOOT)) {
        Keep(uninstall.appDir, KEPT_AT_RESTART);
        return;
    }
    Keep(uninstall.appDir, reason == ERROR_DIR_NOT_EMPTY       ? KEPT_HOLDS_OTHER_FILES
                           : reason == ERROR_SHARING_VIOLATION ? KEPT_IN_USE
                                                               : KEPT_NOT_REMOVED);
}

// After the question: the removal itself, or nothing when the user said No.
static int UninstallConfirmed(void)
{
    ReadEntryRecord();
    MatchRecordToProduct();
    if (!ConfirmUninstall()) {
        ArrangeOwnDeletion();
        return EXIT_CANCELLED;
    }
    // A step per file and folder, the shell, each group twice (the product's
    // items, then the uninstaller's and the group) and the log.
    uninstall.stepCount = uninstall.fileCount + uninstall.folderCount + 2 * uninstall.groupCount + 2;
    if (!uninstall.quiet)
        OpenProgressDialog();
    RemoveFiles();
    RemoveLoggedFolders();
    RemoveProgramItems(FALSE);
    RemoveProgramItems(TRUE);
    DisconnectFromShell();
    // The key before the uninstaller and the log: a key that will not go is
    // left for a later run, which needs them.
    RemoveUninstallKey();
    // The uninstaller before the log: a log kept for a later run needs the
    // uninstaller that reads it.
    KeepOrRemoveUninstaller();
    RemoveLog();
    // The original's file holds the directory until the finishing run has deleted it.
    if (!uninstall.originalFile[0])
        RemoveApplicationDirectory();
    HandOverOriginalFile();
    ArrangeOwnDeletion();
    CloseProgressDialog();
    ShowFinalReport();
    return uninstall.unfinished || uninstall.leftBehind || uninstall.ownFileLeft ? EXIT_LEFT_OVER : EXIT_DONE;
}

static int RunWithLog(LPCSTR commandLine)
{
    // A path that fills the buffer was cut (and has no terminator on NT): unknown.
    DWORD length = GetModuleFileNameA(NULL, uninstall.programPath, PATH_CHARS);
    if (length == 0 || length >= PATH_CHARS)
        uninstall.programPath[0] = 0;
    commandLine = TakeCopyMarker(commandLine);
    if (uninstall.runningCopy && uninstall.copyRole == COPY_FINISHES_ORIGINAL)
        return FinishOriginal(commandLine);
    if (!TakeLogPath(TakeQuietSwitch(commandLine))) {
        AskPerson(NULL, "Cannot find the uninstall log\nNothing was removed.", "Uninstall Error", MB_ICONSTOP | MB_OK,
                  IDOK);
        ArrangeOwnDeletion();
        return EXIT_LOG_REFUSED;
    }
    if (!ReadUninstallLog()) {
        ArrangeOwnDeletion();
        return EXIT_LOG_REFUSED;
    }
    int copyExitCode;
    if (HandOverToCopy(&copyExitCode))
        return copyExitCode;
    WaitForOriginal();
    return UninstallConfirmed();
}

int RunUninstall(LPCSTR commandLine)
{
    int exitCode = RunWithLog(commandLine);
    ReleaseEntryRecord();
    ReleaseUninstallLog();
    return exitCode;
}
