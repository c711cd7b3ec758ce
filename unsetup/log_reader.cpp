// Reads the uninstall log: one block per run of setup, each
//   # new install run / APP / DIR 0, 1, 2 / INIFILE / FILE ... / GROUP / END.
// Every block's files are taken, so that nothing installed by any run is
// forgotten; the last complete block names the product, its directories and its
// INI file. A log that is damaged, or that names a path outside the directories
// that belong to it, is refused as a whole before anything is touched.
#include "unsetup/unsetup.h"
#include "archive/format.h"

#include <stdio.h>
#include <string.h>

enum LogVerdict { LOG_GOOD, LOG_DAMAGED, LOG_OUTSIDE };

struct LogBlock {
    BOOL open;
    BOOL hasApp;
    BOOL hasDir[3];
    BOOL hasGroup;
    char dirs[3][PATH_CHARS];
    char app[UN_PRODUCT_NAME_CHARS];
    char iniFileName[UN_INI_FILE_NAME_CHARS];
    int files[MAX_LOGGED_FILES];
    int fileCount;
};

struct LogReading {
    LogBlock block;
    BOOL completeSeen;
    int line;
    char platformDirs[2][PATH_CHARS];
};

static void StartBlock(LogReading *reading)
{
    memset(&reading->block, 0, sizeof reading->block);
    reading->block.open = TRUE;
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
    if (!block->hasApp || block->fileCount > 0 || rest[0] < '0' || rest[0] > '2' || rest[1] != ' ')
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

static int FindLoggedFile(LPCSTR path)
{
    for (int i = 0; i < uninstall.fileCount; i++)
        if (lstrcmpiA(uninstall.files[i].path, path) == 0)
            return i;
    return -1;
}

// FILE <kind> <name> "<title>"
static int ReadFileLine(LogBlock *block, const char *rest)
{
    if (!block->hasDir[0] || !block->hasDir[1] || !block->hasDir[2])
        return LOG_DAMAGED;
    if (rest[0] < '0' || rest[0] > '2' || rest[1] != ' ')
        return LOG_DAMAGED;
    int kind = rest[0] - '0';
    const char *name = rest + 2;
    const char *quote = strchr(name, '"');
    int length = lstrlenA(rest);
    if (!quote || quote == name || quote[-1] != ' ' || rest[length - 1] != '"' || rest + length - 1 == quote)
        return LOG_DAMAGED;
    char fileName[LOG_LINE_CHARS];
    lstrcpynA(fileName, name, (int)(quote - name));
    int problem = EntryFileNameProblem(fileName, LOG_LINE_CHARS);
    if (problem == NAME_HOLDS_SEPARATOR || problem == NAME_HOLDS_COLON || problem == NAME_HOLDS_PARENT)
        return LOG_OUTSIDE;
    int titleLength = (int)(rest + length - 1 - (quote + 1));
    if (problem != NAME_ACCEPTABLE || titleLength >= UN_ITEM_TITLE_CHARS || memchr(quote + 1, '"', titleLength))
        return LOG_DAMAGED;
    char path[PATH_CHARS];
    if (!JoinPath(path, block->dirs[kind], fileName))
        return LOG_DAMAGED;
    int index = FindLoggedFile(path);
    if (index < 0) {
        if (uninstall.fileCount == MAX_LOGGED_FILES)
            return LOG_DAMAGED;
        index = uninstall.fileCount++;
        LoggedFile *file = &uninstall.files[index];
        lstrcpynA(file->name, fileName, UN_FILE_NAME_CHARS);
        lstrcpynA(file->path, path, PATH_CHARS);
        file->kind = kind;
    }
    if (titleLength > 0)
        lstrcpynA(uninstall.files[index].title, quote + 1, titleLength + 1);
    if (block->fileCount < MAX_LOGGED_FILES)
        block->files[block->fileCount++] = index;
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
    for (int i = 0; i < block->fileCount; i++)
        uninstall.files[block->files[i]].groups |= 1u << group;
    return LOG_GOOD;
}

static int EndBlock(LogReading *reading)
{
    LogBlock *block = &reading->block;
    if (!block->hasDir[0] || !block->hasDir[1] || !block->hasDir[2])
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
        return ReadFileLine(block, line + 5);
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

BOOL ReadUninstallLog(void)
{
    static LogReading reading;
    memset(&reading, 0, sizeof reading);
    GetWindowsDirectoryA(reading.platformDirs[KIND_WINDOWS], PATH_CHARS);
    GetSystemDirectoryA(reading.platformDirs[KIND_SYSTEM], PATH_CHARS);
    DirectoryOf(uninstall.logDir, uninstall.logPath);
    FILE *log = OpenLog();
    if (!log)
        return FALSE;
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
