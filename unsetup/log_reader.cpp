// Reads the uninstall log: one block per run of setup, each
//   # new install run / APP / DIR 0, 1, 2 / INIFILE / FILE ... / FOLDER ... / GROUP / END.
// Every block's files and folders are taken, so that nothing installed by any
// run is forgotten; the last complete block names the product, its directories
// and its INI file. A log that is damaged, or that names a path outside the
// directories that belong to it, is refused as a whole before anything is touched.
#include "unsetup/unsetup.h"
#include "archive/format.h"
#include "archive/format2.h"

#include <stdio.h>
#include <string.h>

// Parses the log line by line into ctx and stops at the first line that is not good.
// ReadUninstallLog sets the expected directories, then passes lines from NextLine to ReadLine,
// which picks the reader by keyword; the block's flags enforce the order of APP, directories and
// files. Files and groups enter ctx as soon as their line is read and are merged across blocks,
// while product, directories and INI name wait in LogBlock until END. After a refusal ctx may be
// partly filled, so the run has to end there.
enum LogVerdict { LOG_GOOD, LOG_DAMAGED, LOG_OUTSIDE };

struct LogBlock {
    BOOL open;
    BOOL hasApp;
    BOOL hasDir[3];
    BOOL hasGroup;
    BOOL hasPaths;  // a FILE or FOLDER line: the directories are settled
    char dirs[3][PATH_CHARS];
    char app[UN_PRODUCT_NAME_CHARS];
    char iniFileName[UN_INI_FILE_NAME_CHARS];
    int number;  // counted from 1
};

struct LogReading {
    LogBlock block;
    BOOL completeSeen;
    int line;
    int blockCount;
    char platformDirs[2][PATH_CHARS];
    int fileCapacity;
    int folderCapacity;
    PathIndex fileIndex;
    PathIndex folderIndex;
};

static void StartBlock(LogReading *reading)
{
    memset(&reading->block, 0, sizeof reading->block);
    reading->block.open = TRUE;
    reading->block.number = ++reading->blockCount;
}

// Copies a field that must be 1 to width - 1 characters long.
static BOOL TakeField(char *field, int width, const char *text)
{
    int length = lstrlenA(text);
    if (length == 0 || length >= width)
        return FALSE;
    lstrcpynA(field, text, width);
    return TRUE;
}

static int ReadDir(LogReading *reading, const char *rest)
{
    LogBlock *block = &reading->block;
    if (!block->hasApp || block->hasPaths || rest[0] < '0' || rest[0] > '2' || rest[1] != ' ')
        return LOG_DAMAGED;
    int kind = rest[0] - '0';
    const char *path = rest + 2;
    if (block->hasDir[kind] || !TakeField(block->dirs[kind], PATH_CHARS, path))
        return LOG_DAMAGED;
    block->hasDir[kind] = TRUE;
    if (!IsPlainFullPath(path))
        return LOG_OUTSIDE;
    // The application directory is where the log lies; the Windows and System
    // directories are this system's own.
    LPCSTR expected = kind == KIND_APP ? uninstall.logDir : reading->platformDirs[kind];
    return SameDirectory(path, expected) ? LOG_GOOD : LOG_OUTSIDE;
}

// Setup's own rule for the product INI file's name: a plain name that is none of
// setup's own files. The counter file named as the product's would have the
// uninstall read the marks from the counts of every product.
static int ReadIniFile(LogBlock *block, const char *name)
{
    if (!block->hasDir[KIND_APP] || block->iniFileName[0] ||
        !TakeField(block->iniFileName, UN_INI_FILE_NAME_CHARS, name))
        return LOG_DAMAGED;
    switch (IniFileNameProblem(name, (uint32_t)lstrlenA(name))) {
    case NAME_ACCEPTABLE: return LOG_GOOD;
    case NAME_HOLDS_SEPARATOR:
    case NAME_HOLDS_COLON:
    case NAME_HOLDS_PARENT:
    case NAME_SETUP_FILE: return LOG_OUTSIDE;
    default: return LOG_DAMAGED;
    }
}

static LPCSTR FilePathOf(int index)
{
    return uninstall.files[index].path;
}

static LPCSTR FolderPathOf(int index)
{
    return uninstall.folders[index].path;
}

// How the log takes a name's problem: a name that could reach another
// directory names a path outside; any other problem is damage.
static int NameVerdict(int problem)
{
    if (problem == NAME_HOLDS_SEPARATOR || problem == NAME_HOLDS_COLON || problem == NAME_HOLDS_PARENT)
        return LOG_OUTSIDE;
    return problem == NAME_ACCEPTABLE ? LOG_GOOD : LOG_DAMAGED;
}

// The rest of a full path below a directory, after its backslash; NULL when the
// path does not lie below it.
static const char *PathBelow(const char *dir, const char *path)
{
    int length = lstrlenA(dir);
    if (length > 0 && dir[length - 1] == '\\')
        length--;
    char head[PATH_CHARS];
    if (length >= PATH_CHARS || lstrlenA(path) <= length || path[length] != '\\')
        return NULL;
    lstrcpynA(head, path, length + 1);
    return SameDirectory(head, dir) ? path + length + 1 : NULL;
}

// A path below the directory of a kind, held to setup's rules for an entry's
// path: a Windows or System directory file lies right in its directory, and
// every component is a plain name. A folder in the path of a file of those
// directories would reach another directory.
static int RelativePathVerdict(const char *relative, int kind)
{
    int component = NAME_ACCEPTABLE;
    switch (EntryPathProblem(relative, (uint32_t)lstrlenA(relative), kind, &component, NULL)) {
    case PATH_ACCEPTABLE: return LOG_GOOD;
    case PATH_FOLDER_NOT_ALLOWED: return LOG_OUTSIDE;
    case PATH_BAD_COMPONENT: return NameVerdict(component);
    default: return LOG_DAMAGED;
    }
}

// How many folders deep a path lies below its directory.
static int PathDepth(const char *relative)
{
    int depth = 1;
    for (const char *at = relative; *at; at++)
        depth += *at == '\\';
    return depth;
}

// Whether a logged name is a full path (a file of the second format's log)
// rather than a bare name.
static BOOL IsFullPathText(const char *text)
{
    return text[0] && text[1] == ':' && text[2] == '\\';
}

// The rest of a full path below the block's directory of a kind, into
// *relative, held to setup's rules for an entry's path.
static int TakeRelativePath(const LogBlock *block, int kind, const char *named, const char **relative)
{
    *relative = PathBelow(block->dirs[kind], named);
    return *relative ? RelativePathVerdict(*relative, kind) : LOG_OUTSIDE;
}

// The name below its directory of a FILE line's name: a bare name, held to the
// rules of the first format's names, or a full path below the directory of its
// kind, a Windows or System directory file right in it.
static int TakeFileName(const LogBlock *block, int kind, const char *named, char *name)
{
    if (!IsFullPathText(named)) {
        lstrcpynA(name, named, UN_FILE_NAME_CHARS);
        return NameVerdict(EntryFileNameProblem(named, LOG_LINE_CHARS));
    }
    const char *relative = NULL;
    int verdict = TakeRelativePath(block, kind, named, &relative);
    if (verdict != LOG_GOOD)
        return verdict;
    lstrcpynA(name, relative, UN_FILE_NAME_CHARS);
    return LOG_GOOD;
}

static BOOL HasAllDirs(const LogBlock *block)
{
    return block->hasDir[0] && block->hasDir[1] && block->hasDir[2];
}

// FILE <kind> <name or full path> "<title>"
static int ReadFileLine(LogReading *reading, const char *rest)
{
    LogBlock *block = &reading->block;
    if (!HasAllDirs(block))
        return LOG_DAMAGED;
    if (rest[0] < '0' || rest[0] > '2' || rest[1] != ' ')
        return LOG_DAMAGED;
    int kind = rest[0] - '0';
    const char *named = rest + 2;
    const char *quote = strchr(named, '"');
    int length = lstrlenA(rest);
    if (!quote || quote == named || quote[-1] != ' ' || rest[length - 1] != '"' || rest + length - 1 == quote)
        return LOG_DAMAGED;
    char text[LOG_LINE_CHARS];
    lstrcpynA(text, named, (int)(quote - named));
    char name[UN_FILE_NAME_CHARS];
    int verdict = TakeFileName(block, kind, text, name);
    if (verdict == LOG_OUTSIDE)
        return LOG_OUTSIDE;
    int titleLength = (int)(rest + length - 1 - (quote + 1));
    if (verdict != LOG_GOOD || titleLength >= UN_ITEM_TITLE_CHARS || memchr(quote + 1, '"', titleLength))
        return LOG_DAMAGED;
    char path[PATH_CHARS];
    if (!JoinPath(path, block->dirs[kind], name))
        return LOG_DAMAGED;
    int *slot = IndexSlot(&reading->fileIndex, path, FilePathOf);
    if (*slot == 0) {
        if (uninstall.fileCount == reading->fileCapacity)
            return LOG_DAMAGED;
        LoggedFile *file = &uninstall.files[uninstall.fileCount];
        lstrcpynA(file->name, name, UN_FILE_NAME_CHARS);
        lstrcpynA(file->path, path, PATH_CHARS);
        file->kind = kind;
        *slot = ++uninstall.fileCount;
    }
    LoggedFile *file = &uninstall.files[*slot - 1];
    block->hasPaths = TRUE;
    if (titleLength > 0)
        lstrcpynA(file->title, quote + 1, titleLength + 1);
    file->block = block->number;
    return LOG_GOOD;
}

// FOLDER <full path>: a folder that setup created below the application
// directory, never the directory itself.
static int ReadFolderLine(LogReading *reading, const char *named)
{
    LogBlock *block = &reading->block;
    if (!HasAllDirs(block))
        return LOG_DAMAGED;
    if (!IsFullPathText(named))
        return LOG_DAMAGED;
    const char *relative = NULL;
    int verdict = TakeRelativePath(block, KIND_APP, named, &relative);
    if (verdict != LOG_GOOD)
        return verdict;
    char path[PATH_CHARS];
    if (!JoinPath(path, block->dirs[KIND_APP], relative))
        return LOG_DAMAGED;
    block->hasPaths = TRUE;
    int *slot = IndexSlot(&reading->folderIndex, path, FolderPathOf);
    if (*slot != 0)
        return LOG_GOOD;
    if (uninstall.folderCount == reading->folderCapacity)
        return LOG_DAMAGED;
    LoggedFolder *folder = &uninstall.folders[uninstall.folderCount];
    lstrcpynA(folder->path, path, PATH_CHARS);
    folder->depth = PathDepth(relative);
    *slot = ++uninstall.folderCount;
    return LOG_GOOD;
}

static int FindLoggedGroup(LPCSTR name)
{
    for (int i = 0; i < uninstall.groupCount; i++)
        if (lstrcmpiA(uninstall.groups[i], name) == 0)
            return i;
    return -1;
}

// The group's program items are those of the block's titled files.
static int ReadGroup(LogBlock *block, const char *name)
{
    if (!block->hasDir[KIND_APP] || block->hasGroup || lstrlenA(name) >= UN_GROUP_NAME_CHARS || !name[0])
        return LOG_DAMAGED;
    block->hasGroup = TRUE;
    int group = FindLoggedGroup(name);
    if (group < 0) {
        if (uninstall.groupCount == MAX_LOGGED_GROUPS)
            return LOG_DAMAGED;
        group = uninstall.groupCount++;
        lstrcpynA(uninstall.groups[group], name, UN_GROUP_NAME_CHARS);
    }
    for (int i = 0; i < uninstall.fileCount; i++)
        if (uninstall.files[i].block == block->number)
            uninstall.files[i].groups |= 1u << group;
    return LOG_GOOD;
}

static int EndBlock(LogReading *reading)
{
    LogBlock *block = &reading->block;
    if (!HasAllDirs(block))
        return LOG_DAMAGED;
    lstrcpynA(uninstall.windowsDir, block->dirs[KIND_WINDOWS], PATH_CHARS);
    lstrcpynA(uninstall.systemDir, block->dirs[KIND_SYSTEM], PATH_CHARS);
    lstrcpynA(uninstall.appDir, block->dirs[KIND_APP], PATH_CHARS);
    lstrcpynA(uninstall.loggedProduct, block->app, UN_PRODUCT_NAME_CHARS);
    lstrcpynA(uninstall.iniFileName, block->iniFileName, UN_INI_FILE_NAME_CHARS);
    reading->completeSeen = TRUE;
    block->open = FALSE;
    return LOG_GOOD;
}

static BOOL StartsWith(const char *line, const char *keyword)
{
    return strncmp(line, keyword, strlen(keyword)) == 0;
}

// Setup refuses control characters in every text that it logs.
static BOOL HoldsControlCharacter(const char *line)
{
    for (const unsigned char *at = (const unsigned char *)line; *at; at++)
        if (*at < 0x20 || *at == 0x7F)
            return TRUE;
    return FALSE;
}

static int ReadLine(LogReading *reading, const char *line)
{
    LogBlock *block = &reading->block;
    if (line[0] == 0)
        return LOG_GOOD;
    if (HoldsControlCharacter(line))
        return LOG_DAMAGED;
    if (strcmp(line, "# new install run") == 0) {
        StartBlock(reading);
        return LOG_GOOD;
    }
    if (!block->open)
        return LOG_DAMAGED;
    if (StartsWith(line, "APP ")) {
        if (block->hasApp || !TakeField(block->app, UN_PRODUCT_NAME_CHARS, line + 4))
            return LOG_DAMAGED;
        block->hasApp = TRUE;
        return LOG_GOOD;
    }
    if (!block->hasApp)
        return LOG_DAMAGED;
    if (StartsWith(line, "DIR "))
        return ReadDir(reading, line + 4);
    if (StartsWith(line, "INIFILE "))
        return ReadIniFile(block, line + 8);
    if (StartsWith(line, "FILE "))
        return ReadFileLine(reading, line + 5);
    if (StartsWith(line, "FOLDER "))
        return ReadFolderLine(reading, line + 7);
    if (StartsWith(line, "GROUP "))
        return ReadGroup(block, line + 6);
    if (strcmp(line, "END") == 0)
        return EndBlock(reading);
    return LOG_DAMAGED;
}

static void RefuseLog(LPCSTR format, int line)
{
    char text[UN_MESSAGE_CHARS];
    wsprintfA(text, format, uninstall.logPath, line);
    AskPerson(NULL, text, "Uninstall Error", MB_ICONSTOP | MB_OK, IDOK);
}

static FILE *OpenLog(void)
{
    FILE *log = FileExists(uninstall.logPath) ? fopen(uninstall.logPath, "rb") : NULL;
    if (log)
        return log;
    RefuseLog(FileExists(uninstall.logPath) ? "Cannot read the uninstall log\n%s\nNothing was removed."
                                            : "Cannot find the uninstall log\n%s\nNothing was removed.",
              0);
    return NULL;
}

// One line without its line end; FALSE at the end of the log. A line cut short
// at the very end (an interrupted run) is read as a line of its own only when it
// is the END line; a line too long for the buffer is damage.
static BOOL NextLine(FILE *log, char *line, BOOL *tooLong, BOOL *unterminated)
{
    if (!fgets(line, LOG_LINE_CHARS, log))
        return FALSE;
    int length = lstrlenA(line);
    *unterminated = length == 0 || line[length - 1] != '\n';
    *tooLong = *unterminated && !feof(log);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        line[--length] = 0;
    return TRUE;
}

// The lines of the two kinds that name a path, so that their tables are
// allocated once, from the count; the log is read again from its start.
static void CountPathLines(FILE *log, LogReading *reading)
{
    char line[LOG_LINE_CHARS];
    BOOL tooLong, unterminated;
    while (NextLine(log, line, &tooLong, &unterminated)) {
        if (StartsWith(line, "FILE "))
            reading->fileCapacity++;
        else if (StartsWith(line, "FOLDER "))
            reading->folderCapacity++;
    }
    rewind(log);
}

static BOOL AllocateTables(LogReading *reading)
{
    uninstall.files =
        (LoggedFile *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (reading->fileCapacity + 1) * sizeof(LoggedFile));
    uninstall.folders =
        (LoggedFolder *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (reading->folderCapacity + 1) * sizeof(LoggedFolder));
    return uninstall.files && uninstall.folders && AllocateIndex(&reading->fileIndex, reading->fileCapacity) &&
           AllocateIndex(&reading->folderIndex, reading->folderCapacity);
}

static LogReading reading;

void ReleaseUninstallLog(void)
{
    FreeIndex(&reading.fileIndex);
    FreeIndex(&reading.folderIndex);
    FreeAllocated(uninstall.files);
    FreeAllocated(uninstall.folders);
    memset(&reading, 0, sizeof reading);
    uninstall.files = NULL;
    uninstall.folders = NULL;
    uninstall.fileCount = 0;
    uninstall.folderCount = 0;
}

BOOL ReadUninstallLog(void)
{
    ReleaseUninstallLog();
    GetWindowsDirectoryA(reading.platformDirs[KIND_WINDOWS], PATH_CHARS);
    GetSystemDirectoryA(reading.platformDirs[KIND_SYSTEM], PATH_CHARS);
    DirectoryOf(uninstall.logDir, uninstall.logPath);
    FILE *log = OpenLog();
    if (!log)
        return FALSE;
    CountPathLines(log, &reading);
    if (!AllocateTables(&reading)) {
        fclose(log);
        RefuseLog("There is not enough memory to read the uninstall log\n%s\nNothing was removed.", 0);
        return FALSE;
    }
    char line[LOG_LINE_CHARS];
    BOOL tooLong = FALSE, unterminated = FALSE;
    int verdict = LOG_GOOD;
    while (verdict == LOG_GOOD && NextLine(log, line, &tooLong, &unterminated)) {
        reading.line++;
        if (tooLong)
            verdict = LOG_DAMAGED;
        else if (!unterminated || strcmp(line, "END") == 0)
            verdict = ReadLine(&reading, line);
    }
    fclose(log);
    if (verdict == LOG_OUTSIDE) {
        RefuseLog("The uninstall log names a path that Uninstall may not touch\n%s, line %d\nNothing was removed.",
                  reading.line);
        return FALSE;
    }
    if (verdict == LOG_DAMAGED) {
        RefuseLog("The uninstall log is damaged\n%s, line %d\nNothing was removed.", reading.line);
        return FALSE;
    }
    if (!reading.completeSeen) {
        RefuseLog("The uninstall log holds no complete install run\n%s\nNothing was removed.", 0);
        return FALSE;
    }
    if (uninstall.iniFileName[0] && !JoinPath(uninstall.iniPath, uninstall.windowsDir, uninstall.iniFileName)) {
        RefuseLog("The uninstall log is damaged\n%s, line %d\nNothing was removed.", reading.line);
        return FALSE;
    }
    return TRUE;
}
