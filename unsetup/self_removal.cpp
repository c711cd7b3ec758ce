// The uninstaller's own file. A running program's file cannot be deleted, so
// when the uninstaller runs from its installed copy in the application directory
// it hands the run to a copy of itself in the temporary directory and ends. The
// copy, started with a marker and the original's process id before the log's
// path, waits for the original to end and then does the whole uninstall, the
// installed uninstaller and the directory included. Its own file is left to the
// platform to delete when it restarts; where the platform cannot do that, the
// report lists it as kept.
#include "unsetup/unsetup.h"

#define COPY_MARKER "/UNSETUP-COPY:"
#define ORIGINAL_WAIT_MS 30000
#define COPY_CHUNK 4096
// The copy's path, the marker with a process id, and the log's path, quoted.
#define COPY_COMMAND_CHARS (2 * PATH_CHARS + sizeof COPY_MARKER + 16)

LPCSTR TakeCopyMarker(LPCSTR commandLine)
{
    while (*commandLine == ' ' || *commandLine == '\t')
        commandLine++;
    int markerLength = lstrlenA(COPY_MARKER);
    char start[sizeof COPY_MARKER];
    lstrcpynA(start, commandLine, markerLength + 1);
    if (lstrcmpiA(start, COPY_MARKER) != 0)
        return commandLine;
    DWORD process = 0;
    for (commandLine += markerLength; *commandLine >= '0' && *commandLine <= '9'; commandLine++)
        process = process * 10 + (DWORD)(*commandLine - '0');
    uninstall.runningCopy = TRUE;
    uninstall.originalProcess = process;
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

BOOL HandOverToCopy(void)
{
    if (uninstall.runningCopy || !RunsFromLogDirectory())
        return FALSE;
    char tempDir[PATH_CHARS];
    char copyPath[PATH_CHARS];
    DWORD length = GetTempPathA(PATH_CHARS, tempDir);
    if (length == 0 || length >= PATH_CHARS - 14 || GetTempFileNameA(tempDir, "UNS", 0, copyPath) == 0)
        return FALSE;
    char command[COPY_COMMAND_CHARS];
    wsprintfA(command, "\"%s\" " COPY_MARKER "%lu \"%s\"", copyPath, (unsigned long)GetCurrentProcessId(),
              uninstall.logPath);
    if (CopyProgramFile(uninstall.programPath, copyPath) && WinExec(command, SW_SHOWNORMAL) > 31)
        return TRUE;
    // The run goes on here, and keeps its own file.
    DeleteNamedFile(copyPath);
    return FALSE;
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
    if (!uninstall.runningCopy || uninstall.originalProcess == 0)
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
    char tempDir[PATH_CHARS];
    char programDir[PATH_CHARS];
    DWORD length = GetTempPathA(PATH_CHARS, tempDir);
    DirectoryOf(programDir, uninstall.programPath);
    if (!uninstall.runningCopy || length == 0 || length >= PATH_CHARS || !SameDirectory(programDir, tempDir))
        return;
    if (!MoveFileExA(uninstall.programPath, NULL, MOVEFILE_DELAY_UNTIL_REBOOT))
        Keep(uninstall.programPath, KEPT_RUNNING);
}
