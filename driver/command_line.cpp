// Reading setup's command line. Switches are matched without regard to case, and
// a value that holds blanks is quoted, whole ("/GROUP=My Tools") or after the
// equals sign (/GROUP="My Tools"). /D= takes the line as it stands, blanks
// included and no quotes needed, up to a blank before a slash: a directory that
// the location checks take holds no slash, so what follows is a switch again.
#include "driver/command_line.h"

#include "archive/exit_codes.h"
#include "archive/format.h"
#include "archive/setup_context.h"
#include "driver/run_mode.h"

// The longest word taken from the command line, the terminating zero included.
#define WORD_CHARS PATH_CHARS
// The group's name as the group dialog takes it.
#define COMMAND_GROUP_CHARS (GROUP_NAME_CHARS - 1)
static_assert(COMMAND_GROUP_CHARS <= GROUP_NAME_CHARS, "a /GROUP= name fits the group's buffer");

static const char UsageText[] = "SETUP [/S | /SP] [/GROUP=NAME | /NOGROUP] [/LOG=FILE] [/D=DIR]";

static BOOL IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Whether word starts with the switch name, without regard to case.
static BOOL StartsWith(LPCSTR word, LPCSTR name)
{
    int length = lstrlenA(name);
    char head[WORD_CHARS];
    if (lstrlenA(word) < length)
        return FALSE;
    lstrcpynA(head, word, length + 1);
    return lstrcmpiA(head, name) == 0;
}

// The next word into word, quotes taken off; the text after it. NULL with
// *refusal set when it is too long or a quote is not closed.
static LPCSTR NextWord(LPCSTR at, char *word, LPCSTR *refusal)
{
    int length = 0;
    BOOL quoted = FALSE;
    for (; *at && (quoted || !IsBlank(*at)); at++) {
        if (*at == '"') {
            quoted = !quoted;
            continue;
        }
        if (length == WORD_CHARS - 1) {
            *refusal = "A switch of the command line is too long.";
            return NULL;
        }
        word[length++] = *at;
    }
    word[length] = 0;
    if (quoted) {
        *refusal = "A quote of the command line is not closed.";
        return NULL;
    }
    return at;
}

// Where the value after /D= ends: at its closing quote when it is quoted, else
// before a blank that a slash follows, or at the end of the line.
static int DirectoryLength(LPCSTR value, BOOL quoted)
{
    int length = 0;
    if (quoted) {
        while (value[length] && value[length] != '"')
            length++;
        return length;
    }
    while (value[length] && !(IsBlank(value[length]) && value[length + 1] == '/'))
        length++;
    while (length > 0 && IsBlank(value[length - 1]))
        length--;
    return length;
}

// The value after /D= into commandDir; *rest is the text after it. NULL when
// it is taken, else why not.
static LPCSTR TakeDirectory(LPCSTR value, LPCSTR *rest)
{
    BOOL quoted = value[0] == '"';
    value += quoted;
    int length = DirectoryLength(value, quoted);
    *rest = value + length + (quoted && value[length] == '"');
    if (quoted && value[length] != '"')
        return "A quote of the command line is not closed.";
    if (length >= WORD_CHARS)
        return "/D= names a directory that is too long.";
    if (length == 0)
        return "/D= names no directory.";
    if (ctx.commandDir[0])
        return "A switch is given twice.";
    lstrcpynA(ctx.commandDir, value, length + 1);
    return NULL;
}

// The rules of a typed directory that hold on every Windows version (the location
// checks look again once the version is known): a drive letter, a colon and a
// backslash, then letters, digits, backslashes, "_", "~" and blanks.
static LPCSTR CheckDirectoryName(LPCSTR directory)
{
    if (lstrlenA(directory) < 3 || !IsCharAlphaA(directory[0]) || directory[1] != ':' || directory[2] != '\\')
        return "/D= must begin with a drive letter, colon, backslash.";
    for (LPCSTR c = directory + 2; *c; c++)
        if (!IsCharAlphaNumericA(*c) && *c != '\\' && *c != '_' && *c != '~' && *c != ' ')
            return "/D= names a directory with characters that a directory cannot have.";
    return NULL;
}

static LPCSTR TakeGroup(LPCSTR name)
{
    if (name[0] == 0)
        return "/GROUP= names no group.";
    if (lstrlenA(name) > COMMAND_GROUP_CHARS - 1)
        return "/GROUP= names a group that is too long.";
    if (!IsGroupName(name))
        return "Group names cannot contain \\ / : * ? \" < > | [ or ]";
    lstrcpynA(ctx.commandGroup, name, COMMAND_GROUP_CHARS);
    return NULL;
}

static LPCSTR TakeLogPath(LPCSTR path, char *logPath)
{
    if (path[0] == 0)
        return "/LOG= names no file.";
    lstrcpynA(logPath, path, PATH_CHARS);
    return NULL;
}

// The plain switches, in the order of their flags in seen.
enum PlainSwitch { SWITCH_S, SWITCH_SP, SWITCH_NOGROUP, PLAIN_SWITCHES };
static const char *const PlainSwitchNames[PLAIN_SWITCHES] = { "/S", "/SP", "/NOGROUP" };

static void TakePlainSwitch(int which)
{
    switch (which) {
    case SWITCH_S: ctx.unattended = TRUE; break;
    case SWITCH_SP: ctx.unattended = ctx.showProgress = TRUE; break;
    case SWITCH_NOGROUP: ctx.noGroup = TRUE; break;
    }
}

// One switch; NULL when it is taken, else why not.
static LPCSTR TakeSwitch(LPCSTR word, char *logPath, BOOL *seen)
{
    static const char twice[] = "A switch is given twice.";
    for (int i = 0; i < PLAIN_SWITCHES; i++) {
        if (lstrcmpiA(word, PlainSwitchNames[i]) != 0)
            continue;
        if (seen[i])
            return twice;
        seen[i] = TRUE;
        TakePlainSwitch(i);
        return NULL;
    }
    if (StartsWith(word, "/GROUP="))
        return ctx.commandGroup[0] ? twice : TakeGroup(word + 7);
    if (StartsWith(word, "/LOG="))
        return logPath[0] ? twice : TakeLogPath(word + 5, logPath);
    return "The command line holds a switch that setup does not know.";
}

// What the switches say together.
static LPCSTR CheckTogether(const BOOL *seen)
{
    if (seen[SWITCH_S] && seen[SWITCH_SP])
        return "/S and /SP cannot be given together.";
    if (ctx.noGroup && ctx.commandGroup[0])
        return "/GROUP= and /NOGROUP cannot be given together.";
    if (ctx.commandDir[0])
        return CheckDirectoryName(ctx.commandDir);
    return NULL;
}

LPCSTR ReadCommandLine(LPCSTR commandLine, char *logPath)
{
    LPCSTR refusal = NULL;
    BOOL seen[PLAIN_SWITCHES] = { FALSE, FALSE, FALSE };
    logPath[0] = 0;
    LPCSTR at = commandLine ? commandLine : "";
    for (;;) {
        while (IsBlank(*at))
            at++;
        if (*at == 0)
            break;
        if (StartsWith(at, "\"/D=")) {
            if (!refusal)
                refusal = "/D= is not quoted before its equals sign.";
            break;
        }
        if (StartsWith(at, "/D=")) {
            LPCSTR problem = TakeDirectory(at + 3, &at);
            if (!refusal)
                refusal = problem;
            continue;
        }
        char word[WORD_CHARS];
        LPCSTR problem = NULL;
        LPCSTR next = NextWord(at, word, &problem);
        if (!next) {
            if (!refusal)
                refusal = problem;
            break;
        }
        problem = TakeSwitch(word, logPath, seen);
        if (!refusal)
            refusal = problem;
        at = next;
    }
    // Read to its end first: an unattended run is refused without a box.
    if (!refusal)
        refusal = CheckTogether(seen);
    return refusal;
}

static const char *ModeText(void)
{
    if (!ctx.unattended)
        return "interactive";
    return ctx.showProgress ? "unattended with progress (/SP)" : "unattended (/S)";
}

BOOL StartRunLog(LPCSTR logPath, LPCSTR commandLine)
{
    if (logPath[0] == 0)
        return TRUE;
    if (!OpenRunLog(logPath))
        return FALSE;
    LogStep("setup: command line: %s", commandLine ? commandLine : "");
    LogStep("setup: %s", ModeText());
    return TRUE;
}

void RefuseCommandLine(LPCSTR reason)
{
    char text[MESSAGE_CHARS];
    wsprintfA(text, "The command line was refused:\n%s\n\n%s\n\nNothing was installed.", reason, UsageText);
    AskUser(NULL, text, "Setup Error", MB_ICONERROR | MB_OK, IDOK);
}

static LPCSTR MeaningOf(int exitCode)
{
    int count = 0;
    const ExitCodeRow *rows = ExitCodeTable(&count);
    for (int i = 0; i < count; i++)
        if (rows[i].code == exitCode)
            return rows[i].meaning;
    return "installed";
}

// An install that is complete but whose log is not says so: whoever asked for
// the log must not take a log cut short for the whole run. Any other failure
// is the run's own, and its code stands.
int FinishRun(int exitCode)
{
    LogStep("setup: exit code %d: %s", exitCode, MeaningOf(exitCode));
    CloseRunLog();
    return exitCode == EXIT_DONE && ctx.runLogFailed ? EXIT_RUN_LOG_FAILED : exitCode;
}
