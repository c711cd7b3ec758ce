// The uninstaller's own file. A running program's file cannot be deleted, so
// when the uninstaller runs from its installed copy in the application directory
// it hands the run to a copy of itself in the temporary directory and ends. The
// copy, started with a marker and the original's process id before the log's
// path, waits for the original to end and then does the whole uninstall, the
// installed uninstaller and the directory included. Its own file is left to the
// platform to delete when it restarts; where the platform cannot do that, the
// report lists it as kept.
//
// A quiet run is waited for by whoever started it, which reads its exit code:
// the original starts its copy so that it can wait for it too, and ends with the
// copy's exit code. That copy cannot wait for the original, so it does all but
// the original's file, and before it ends starts a second copy that waits for
// the original to end and then deletes its file and the application directory.
// A run that no copy could take over does its work in place and leaves its own
// file to such a run as well. Whatever file of its own stays for good is told
// by the exit code.
#include "unsetup/unsetup.h"
#include "archive/exit_codes.h"

#define ORIGINAL_WAIT_MS 30000
#define COPY_CHUNK 4096
#define MARKER_CHARS 24  // the longest marker with its terminating zero fits
// The copy's path, a marker with a process id, /S and a path, quoted.
#define COPY_COMMAND_CHARS (2 * PATH_CHARS + MARKER_CHARS + 24)
// The temporary files' prefixes: the copy that does the uninstall, the one that finishes it.
#define COPY_PREFIX "UNS"
#define FINISHING_PREFIX "UNF"

// The markers, in the order of the roles.
static const char *const copyMarkers[] = {"/UNSETUP-COPY:", "/UNSETUP-WAITED:", "/UNSETUP-FINISH:"};
static_assert(sizeof copyMarkers / sizeof copyMarkers[0] == COPY_FINISHES_ORIGINAL + 1, "a marker per role");

LPCSTR TakeCopyMarker(LPCSTR commandLine)
{
    while (*commandLine == ' ' || *commandLine == '\t')
        commandLine++;
    for (int role = 0; role <= COPY_FINISHES_ORIGINAL; role++) {
        int markerLength = lstrlenA(copyMarkers[role]);
        char start[MARKER_CHARS];
        lstrcpynA(start, commandLine, markerLength + 1);
        if (lstrcmpiA(start, copyMarkers[role]) != 0)
            continue;
        DWORD process = 0;
        for (commandLine += markerLength; *commandLine >= '0' && *commandLine <= '9'; commandLine++)
            process = process * 10 + (DWORD)(*commandLine - '0');
        uninstall.runningCopy = TRUE;
        uninstall.copyRole = role;
        uninstall.originalProcess = process;
        break;
    }
    return commandLine;
}

static BOOL CopyProgramFile(LPCSTR from, LPCSTR to)
{
    static char chunk[COPY_CHUNK];
    HFILE source = _lopen(from, OF_READ | OF_SHARE_DENY_NONE);
    if (source == HFILE_ERROR)
        return FALSE;
    HFILE target = _lcreat(to, 0);
    BOOL good = target != HFILE_ERROR;
    while (good) {
        UINT read = _lread(source, chunk, COPY_CHUNK);
        if (read == (UINT)HFILE_ERROR) {
            good = FALSE;
            break;
        }
        if (read == 0)
            break;
        good = _lwrite(target, chunk, read) == read;
    }
    if (target != HFILE_ERROR)
        _lclose(target);
    _lclose(source);
    return good;
}

static BOOL RunsFromLogDirectory(void)
{
    char programDir[PATH_CHARS];
    DirectoryOf(programDir, uninstall.programPath);
    return uninstall.programPath[0] && SameDirectory(programDir, uninstall.logDir);
}

static BOOL RunsFromTempDirectory(void)
{
    char tempDir[PATH_CHARS];
    char programDir[PATH_CHARS];
    DWORD length = GetTempPathA(PATH_CHARS, tempDir);
    DirectoryOf(programDir, uninstall.programPath);
    return length > 0 && length < PATH_CHARS && SameDirectory(programDir, tempDir);
}

// Starts a copy of this program in the temporary directory in that role, with
// the original's process id and the path: by WinExec, or, when the starter
// needs the copy's handle, by CreateProcessA; copyPath (PATH_CHARS) gets the
// copy's file. FALSE when the copy cannot be made or started; its file is gone
// again then.
static BOOL StartCopy(LPCSTR prefix, int role, DWORD original, LPCSTR path, PROCESS_INFORMATION *started,
                      LPSTR copyPath)
{
    char tempDir[PATH_CHARS];
    DWORD length = GetTempPathA(PATH_CHARS, tempDir);
    if (length == 0 || length >= PATH_CHARS - 14 || GetTempFileNameA(tempDir, prefix, 0, copyPath) == 0)
        return FALSE;
    char command[COPY_COMMAND_CHARS];
    wsprintfA(command, "\"%s\" %s%lu%s \"%s\"", copyPath, copyMarkers[role], (unsigned long)original,
              uninstall.quiet ? " /S" : "", path);
    BOOL running = CopyProgramFile(uninstall.programPath, copyPath);
    if (running && started) {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        running = CreateProcessA(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &startup, started);
    } else if (running) {
        running = WinExec(command, SW_SHOWNORMAL) > 31;
    }
    if (!running)
        DeleteNamedFile(copyPath);
    return running;
}

// The copy's outcome is the run's; one that cannot be read is no success.
static int WaitForCopy(PROCESS_INFORMATION *copy)
{
    DWORD code = EXIT_LEFT_OVER;
    if (WaitForSingleObject(copy->hProcess, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(copy->hProcess, &code) ||
        code == STILL_ACTIVE)
        code = EXIT_LEFT_OVER;
    CloseHandle(copy->hThread);
    CloseHandle(copy->hProcess);
    return (int)code;
}

BOOL HandOverToCopy(int *exitCode)
{
    if (uninstall.runningCopy || !RunsFromLogDirectory())
        return FALSE;
    // Where no copy runs, the run goes on here, and leaves its own file to a
    // finishing run as a copy leaves the original's.
    DWORD self = GetCurrentProcessId();
    char copyPath[PATH_CHARS];
    if (!uninstall.quiet) {
        *exitCode = EXIT_DONE;
        return StartCopy(COPY_PREFIX, COPY_WAITS_FOR_ORIGINAL, self, uninstall.logPath, NULL, copyPath);
    }
    PROCESS_INFORMATION copy;
    if (!StartCopy(COPY_PREFIX, COPY_WAITED_FOR, self, uninstall.logPath, &copy, copyPath))
        return FALSE;
    *exitCode = WaitForCopy(&copy);
    return TRUE;
}

// A run in place, where no copy could take it over, leaves its own file so too:
// the platform keeps a running program's file.
BOOL LeaveToFinishingRun(LPCSTR originalFile)
{
    if (!uninstall.runningCopy && SameDirectory(originalFile, uninstall.programPath))
        uninstall.originalProcess = GetCurrentProcessId();
    else if (!uninstall.runningCopy || uninstall.copyRole != COPY_WAITED_FOR)
        return FALSE;
    lstrcpynA(uninstall.originalFile, originalFile, PATH_CHARS);
    return TRUE;
}

// A file of the uninstaller's own (itself or a copy) is left to the platform to
// delete at the restart; where it will not, the file stays for good, as a
// running program's file does, and the exit code says so.
static BOOL DeleteOwnFileAtRestart(LPCSTR path)
{
    if (MoveFileExA(path, NULL, MOVEFILE_DELAY_UNTIL_REBOOT))
        return TRUE;
    Keep(path, KEPT_RUNNING);
    uninstall.ownFileLeft = TRUE;
    return FALSE;
}

// Where the platform cannot delete at restart, the file and the directory stay.
static void DeleteOriginalAtRestart(void)
{
    if (!DeleteOwnFileAtRestart(uninstall.originalFile)) {
        Keep(uninstall.appDir, KEPT_HOLDS_OTHER_FILES);
        return;
    }
    Keep(uninstall.originalFile, KEPT_AT_RESTART);
    // The directory after its file: the platform deletes in the order asked.
    if (MoveFileExA(uninstall.appDir, NULL, MOVEFILE_DELAY_UNTIL_REBOOT))
        Keep(uninstall.appDir, KEPT_AT_RESTART);
    else
        Keep(uninstall.appDir, KEPT_HOLDS_OTHER_FILES);
}

// The finishing run's own file is queued for the restart here, where the
// outcome still reaches the exit code: the finishing run ends after whoever
// waits for it.
void HandOverOriginalFile(void)
{
    if (!uninstall.originalFile[0])
        return;
    PROCESS_INFORMATION finishing;
    char finishingFile[PATH_CHARS];
    if (!StartCopy(FINISHING_PREFIX, COPY_FINISHES_ORIGINAL, uninstall.originalProcess, uninstall.originalFile,
                   &finishing, finishingFile)) {
        DeleteOriginalAtRestart();
        return;
    }
    CloseHandle(finishing.hThread);
    CloseHandle(finishing.hProcess);
    DeleteOwnFileAtRestart(finishingFile);
}

// Handles what arrives while the copy waits; a quit request is put back for
// the run's own loops.
static void HandleArrivedMessages(void)
{
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage((int)message.wParam);
            return;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void WaitForOriginal(void)
{
    // The original that waits for this copy's end ends only after it.
    if (!uninstall.runningCopy || uninstall.copyRole == COPY_WAITED_FOR || uninstall.originalProcess == 0)
        return;
    // An original that has ended already cannot be opened; one that does not end
    // in time keeps its file, which the report then lists. The original is still
    // in WinExec, which returns only once this program waits for input: the wait
    // keeps the queue open, or each would wait for the other.
    HANDLE original = OpenProcess(SYNCHRONIZE, FALSE, uninstall.originalProcess);
    if (!original)
        return;
    DWORD start = GetTickCount();
    for (;;) {
        DWORD waited = GetTickCount() - start;
        if (waited >= ORIGINAL_WAIT_MS)
            break;
        DWORD woken = MsgWaitForMultipleObjects(1, &original, FALSE, ORIGINAL_WAIT_MS - waited, QS_ALLINPUT);
        if (woken != WAIT_OBJECT_0 + 1)
            break;
        HandleArrivedMessages();
    }
    CloseHandle(original);
}

// Only a copy in the temporary directory asks for its own deletion: the marker
// alone never makes the uninstaller delete a program file.
void ArrangeOwnDeletion(void)
{
    if (!uninstall.runningCopy || !RunsFromTempDirectory())
        return;
    DeleteOwnFileAtRestart(uninstall.programPath);
}

// Only the uninstaller's file, and only from a copy in the temporary directory:
// a command line alone never makes it delete another program's file. The
// counts, the log and the key were the first copy's work; nothing else is
// touched here.
static BOOL IsOriginalUninstaller(LPCSTR path)
{
    LPCSTR name = path;
    for (LPCSTR at = path; *at; at++)
        if (*at == '\\')
            name = at + 1;
    return IsPlainFullPath(path) && lstrcmpiA(name, UNINSTALLER_FILE_NAME) == 0 && RunsFromTempDirectory();
}

// The directory's test for a shared place needs the Windows and System directories.
static void TakeOriginalPlace(LPCSTR originalFile)
{
    lstrcpynA(uninstall.originalFile, originalFile, PATH_CHARS);
    DirectoryOf(uninstall.appDir, originalFile);
    UINT length = GetWindowsDirectoryA(uninstall.windowsDir, PATH_CHARS);
    if (length == 0 || length >= PATH_CHARS)
        uninstall.windowsDir[0] = 0;
    length = GetSystemDirectoryA(uninstall.systemDir, PATH_CHARS);
    if (length == 0 || length >= PATH_CHARS)
        uninstall.systemDir[0] = 0;
}

int FinishOriginal(LPCSTR commandLine)
{
    char originalFile[PATH_CHARS];
    uninstall.quiet = TRUE;
    if (!TakePathArgument(TakeQuietSwitch(commandLine), originalFile) || !IsOriginalUninstaller(originalFile)) {
        ArrangeOwnDeletion();
        return EXIT_LOG_REFUSED;
    }
    TakeOriginalPlace(originalFile);
    WaitForOriginal();
    if (DeleteNamedFile(originalFile) == 0)
        RemoveApplicationDirectory();
    else
        DeleteOriginalAtRestart();
    return uninstall.ownFileLeft ? EXIT_LEFT_OVER : EXIT_DONE;
}
