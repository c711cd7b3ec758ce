// Takes the program items away through the same DDE conversation with the shell
// that setup uses, with the same safe command forms: no text holding a double
// quote or a square bracket reaches a command. The log writes a group's blanks
// as underscores, so a group is found by matching that form against the shell's
// own group list, and an item only when the shell's item of that title starts
// the logged file. Nothing that cannot be matched is touched.
#include "unsetup/unsetup.h"
#include "archive/format.h"
#include "shell/shell_commands.h"

#include <string.h>

#define SHELL_REPLY_CHARS 16384
// Room for the longest command: DeleteItem with the longest title.
#define SHELL_COMMAND_CHARS (sizeof SHELL_DELETE_GROUP + UN_ITEM_TITLE_CHARS + UN_GROUP_NAME_CHARS)

static char groupList[SHELL_REPLY_CHARS];
static char groupItems[SHELL_REPLY_CHARS];
// Set when the shell did not give the group's items and its folder is read instead.
static BOOL readAsFolder;
static char groupFolder[PATH_CHARS];

static HDDEDATA CALLBACK UninstallDdeCallback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
    if (type == XTYP_ADVDATA)
        return (HDDEDATA)DDE_FACK;
    return 0;
}

static BOOL ConnectToShell(void)
{
    if (DdeInitializeA(&uninstall.ddeInstance, UninstallDdeCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
        uninstall.ddeInstance = 0;
        return FALSE;
    }
    HSZ shellName = DdeCreateStringHandleA(uninstall.ddeInstance, SHELL_SERVICE_NAME, CP_WINANSI);
    uninstall.conversation = DdeConnect(uninstall.ddeInstance, shellName, shellName, NULL);
    return uninstall.conversation != 0;
}

void DisconnectFromShell(void)
{
    if (uninstall.conversation)
        DdeDisconnect(uninstall.conversation);
    // Ending the instance releases its string handles too.
    if (uninstall.ddeInstance)
        DdeUninitialize(uninstall.ddeInstance);
    uninstall.conversation = 0;
    uninstall.ddeInstance = 0;
}

// The reply to a request as zero-terminated text; FALSE without one, or when it
// does not fit, since a cut list could hide what is there.
static BOOL RequestText(LPCSTR item, char *reply)
{
    HSZ itemName = DdeCreateStringHandleA(uninstall.ddeInstance, item, CP_WINANSI);
    HDDEDATA data =
        DdeClientTransaction(NULL, 0, uninstall.conversation, itemName, CF_TEXT, XTYP_REQUEST, SHELL_TIMEOUT_MS, NULL);
    DdeFreeStringHandle(uninstall.ddeInstance, itemName);
    if (!data)
        return FALSE;
    DWORD size = 0;
    LPBYTE bytes = DdeAccessData(data, &size);
    BOOL good = bytes != NULL && size < SHELL_REPLY_CHARS;
    if (good) {
        memcpy(reply, bytes, size);
        reply[size] = 0;
    }
    DdeUnaccessData(data);
    DdeFreeDataHandle(data);
    return good;
}

static BOOL SendShellCommand(LPCSTR format, LPCSTR argument)
{
    if (!IsSendableToShell(argument))
        return FALSE;
    char command[SHELL_COMMAND_CHARS];
    wsprintfA(command, format, argument);
    return DdeClientTransaction((LPBYTE)command, (DWORD)lstrlenA(command) + 1, uninstall.conversation, 0, CF_TEXT,
                                XTYP_EXECUTE, SHELL_TIMEOUT_MS, NULL) != 0;
}

// The next line of a reply into line (cut to capacity); NULL at the end.
static const char *NextReplyLine(const char *text, char *line, int capacity)
{
    if (!*text)
        return NULL;
    int length = 0;
    while (text[length] && text[length] != '\r' && text[length] != '\n')
        length++;
    lstrcpynA(line, text, length + 1 < capacity ? length + 1 : capacity);
    text += length;
    if (*text == '\r')
        text++;
    if (*text == '\n')
        text++;
    return text;
}

// Whether a name of the shell's is the logged name once its blanks are
// underscores (the shell compares names without regard to case).
static BOOL MatchesLoggedName(LPCSTR shellName, LPCSTR logged)
{
    char underscored[UN_GROUP_NAME_CHARS];
    if (lstrlenA(shellName) >= UN_GROUP_NAME_CHARS)
        return FALSE;
    for (int i = 0;; i++) {
        underscored[i] = shellName[i] == ' ' ? '_' : shellName[i];
        if (!shellName[i])
            break;
    }
    return lstrcmpiA(underscored, logged) == 0;
}

// How many of the shell's groups match the logged name; the first in match.
static int FindShellGroup(LPCSTR logged, char *match)
{
    char line[SHELL_REPLY_CHARS];
    int found = 0;
    for (const char *at = groupList; (at = NextReplyLine(at, line, sizeof line)) != NULL;) {
        if (!line[0] || !MatchesLoggedName(line, logged))
            continue;
        if (found++ == 0)
            lstrcpynA(match, line, UN_GROUP_NAME_CHARS);
    }
    return found;
}

// A quoted field of an item line: "title","command line",...
static const char *QuotedField(const char *text, char *field, int capacity)
{
    if (*text != '"')
        return NULL;
    const char *end = strchr(text + 1, '"');
    if (!end)
        return NULL;
    int length = (int)(end - text - 1);
    lstrcpynA(field, text + 1, length + 1 < capacity ? length + 1 : capacity);
    return end[1] == ',' ? end + 2 : end + 1;
}

// The items of a group's reply: its first line describes the group, each
// further line is one item. With a title, whether the first item of that title
// starts the path; without one, whether there is any item at all.
static BOOL GroupHasItem(LPCSTR title, LPCSTR path)
{
    if (readAsFolder)
        return title ? FolderHasLink(groupFolder, title, path) : FolderHoldsAnything(groupFolder);
    char line[SHELL_REPLY_CHARS];
    const char *at = NextReplyLine(groupItems, line, sizeof line);
    while (at && (at = NextReplyLine(at, line, sizeof line)) != NULL) {
        char itemTitle[PATH_CHARS], commandLine[PATH_CHARS];
        const char *rest = QuotedField(line, itemTitle, sizeof itemTitle);
        if (!rest)
            continue;
        if (!title)
            return TRUE;
        if (lstrcmpiA(itemTitle, title) != 0)
            continue;
        return QuotedField(rest, commandLine, sizeof commandLine) && lstrcmpiA(commandLine, path) == 0;
    }
    return FALSE;
}

static void KeepGroup(LPCSTR name, const char *why)
{
    char what[PATH_CHARS];
    wsprintfA(what, "Program group %s", name);
    Keep(what, why);
}

static void KeepItem(LPCSTR title, LPCSTR group, const char *why)
{
    char what[PATH_CHARS];
    wsprintfA(what, "Program item %s in %s", title, group);
    Keep(what, why);
}

// The group's items: the shell's reply to a request of its name, or, from a
// shell that keeps groups as folders and does not answer that request, its folder.
static BOOL ReadGroup(LPCSTR name)
{
    readAsFolder = FALSE;
    if (RequestText(name, groupItems))
        return TRUE;
    readAsFolder = FindGroupFolder(name, groupFolder);
    return readAsFolder;
}

static void KeepGroupForNextRun(LPCSTR name)
{
    KeepGroup(name, KEPT_SHELL_REFUSED);
    uninstall.unfinished = TRUE;
}

// The matching items of one pass: the product's own, or the uninstaller's. The
// uninstaller's stay while a later run still has work (the user starts it from
// there); after them the group goes when it is empty.
static void RemoveGroupItems(int group, BOOL uninstallerItems)
{
    char name[UN_GROUP_NAME_CHARS];
    int matches = FindShellGroup(uninstall.groups[group], name);
    // No group of the logged name: gone already (an earlier run or the user
    // removed it), unless no folder can hold the name: then a shell of folders
    // made the group under a name of its own, and it is still there.
    if (matches == 0) {
        if (!uninstallerItems && !IsGroupName(uninstall.groups[group])) {
            KeepGroup(uninstall.groups[group], KEPT_GROUP_NOT_FOUND);
            uninstall.leftBehind = TRUE;
        }
        return;
    }
    if (matches > 1 || !IsSendableToShell(name)) {
        if (!uninstallerItems)
            KeepGroup(uninstall.groups[group], matches > 1 ? KEPT_GROUP_AMBIGUOUS : KEPT_GROUP_UNNAMEABLE);
        return;
    }
    ShowProgress("Removing program items ...", name);
    if (!ReadGroup(name)) {
        KeepGroupForNextRun(name);
        return;
    }
    BOOL shown = FALSE;
    for (int i = 0; i < uninstall.fileCount; i++) {
        const LoggedFile *file = &uninstall.files[i];
        // A title that cannot be sent never made an item: setup sends no such text either.
        if (IsUninstallerFile(file) != uninstallerItems || !(file->groups & (1u << group)) || !file->title[0] ||
            !IsSendableToShell(file->title) || !GroupHasItem(file->title, file->path))
            continue;
        if (uninstallerItems && uninstall.unfinished) {
            KeepItem(file->title, name, KEPT_FOR_NEXT_RUN);
            continue;
        }
        // DeleteItem works on the active group.
        if (!shown && !SendShellCommand(SHELL_SHOW_GROUP, name)) {
            KeepGroupForNextRun(name);
            return;
        }
        shown = TRUE;
        if (!SendShellCommand(SHELL_DELETE_ITEM, file->title)) {
            KeepItem(file->title, name, KEPT_SHELL_REFUSED);
            uninstall.unfinished = TRUE;
        }
    }
    if (!uninstallerItems || uninstall.unfinished)
        return;
    if (!ReadGroup(name)) {
        KeepGroupForNextRun(name);
        return;
    }
    if (GroupHasItem(NULL, NULL)) {
        KeepGroup(name, KEPT_GROUP_HOLDS_OTHER_ITEMS);
        return;
    }
    if (!SendShellCommand(SHELL_DELETE_GROUP, name))
        KeepGroupForNextRun(name);
}

void RemoveProgramItems(BOOL uninstallerItems)
{
    if (uninstall.groupCount == 0)
        return;
    if (!uninstallerItems) {
        ShowProgress("Removing program items ...", "");
        if (!ConnectToShell() || !RequestText("Groups", groupList)) {
            for (int group = 0; group < uninstall.groupCount; group++)
                KeepGroup(uninstall.groups[group], KEPT_SHELL_UNREACHABLE);
            uninstall.unfinished = TRUE;
            DisconnectFromShell();
            return;
        }
    }
    if (!uninstall.conversation)
        return;
    for (int group = 0; group < uninstall.groupCount; group++)
        RemoveGroupItems(group, uninstallerItems);
}
