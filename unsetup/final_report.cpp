// What the uninstall kept, and why, and the box that ends the run.
#include "unsetup/unsetup.h"

const char KEPT_IN_USE[] = "in use";
const char KEPT_NOT_REMOVED[] = "could not be removed";
const char KEPT_CHANGED[] = "changed since it was installed";
const char KEPT_MAYBE_CHANGED[] = "it may have changed since it was installed";
const char KEPT_STILL_COUNTED[] = "still used by other programs";
const char KEPT_NOT_COUNTED[] = "shared; other programs may use it";
const char KEPT_COUNT_NOT_UPDATED[] = "could not be updated";
const char KEPT_HOLDS_OTHER_FILES[] = "holds other files";
const char KEPT_HOLDS_OTHER_SETTINGS[] = "holds other settings";
const char KEPT_GROUP_HOLDS_OTHER_ITEMS[] = "holds other items";
const char KEPT_GROUP_AMBIGUOUS[] = "more than one group has this name";
const char KEPT_GROUP_UNNAMEABLE[] = "its name cannot be given to the shell";
const char KEPT_GROUP_NOT_FOUND[] = "the shell keeps it under another name; remove it yourself";
const char KEPT_SHELL_UNREACHABLE[] = "the shell could not be reached";
const char KEPT_SHELL_REFUSED[] = "the shell did not remove it";
const char KEPT_FOR_NEXT_RUN[] = "kept for the next run of Uninstall";
const char KEPT_RUNNING[] = "Uninstall is running from it; delete it when Uninstall has ended";
const char KEPT_AT_RESTART[] = "it goes when Windows restarts";
const char KEPT_UNREADABLE[] = "it could not be read";

// A thing kept for the same reason twice (a group in both passes over the
// shell) is listed once.
void Keep(LPCSTR what, const char *why)
{
    for (int i = 0; i < uninstall.keptCount; i++)
        if (uninstall.kept[i].why == why && lstrcmpA(uninstall.kept[i].what, what) == 0)
            return;
    if (uninstall.keptCount == MAX_KEPT) {
        uninstall.keptNotListed++;
        return;
    }
    KeptThing *kept = &uninstall.kept[uninstall.keptCount++];
    lstrcpynA(kept->what, what, KEPT_WHAT_CHARS);
    kept->why = why;
}

LPCSTR ProductName(void)
{
    static char blanked[UN_PRODUCT_NAME_CHARS];
    if (uninstall.productName[0])
        return uninstall.productName;
    // The log writes the name's blanks as underscores.
    lstrcpynA(blanked, uninstall.loggedProduct, UN_PRODUCT_NAME_CHARS);
    for (char *at = blanked; *at; at++)
        if (*at == '_')
            *at = ' ';
    return blanked;
}

// Appends a text when it fits; FALSE when it does not.
static BOOL Append(char *text, LPCSTR more)
{
    int length = lstrlenA(text);
    if (length + lstrlenA(more) >= UN_MESSAGE_CHARS)
        return FALSE;
    lstrcpynA(text + length, more, UN_MESSAGE_CHARS - length);
    return TRUE;
}

// The kept things, one a line; those that do not fit are counted at the end.
static void AppendKeptLines(char *text, int reserve)
{
    int notListed = uninstall.keptNotListed;
    for (int i = 0; i < uninstall.keptCount; i++) {
        // Room for the longest thing kept and the longest reason.
        char line[KEPT_WHAT_CHARS + 128];
        wsprintfA(line, "%s (%s)\n", uninstall.kept[i].what, uninstall.kept[i].why);
        if (lstrlenA(text) + lstrlenA(line) + reserve >= UN_MESSAGE_CHARS || !Append(text, line))
            notListed++;
    }
    if (notListed > 0) {
        char more[64];
        wsprintfA(more, "and %d more\n", notListed);
        Append(text, more);
    }
}

void ShowFinalReport(void)
{
    static char text[UN_MESSAGE_CHARS];
    static const char again[] = "\nRun Uninstall again to remove what is left.";
    BOOL incomplete = uninstall.unfinished || uninstall.leftBehind;
    wsprintfA(text, incomplete ? "%s was not completely removed." : "%s was removed.", ProductName());
    if (uninstall.keptCount > 0 || uninstall.keptNotListed > 0) {
        Append(text, "\n\nThese were kept:\n");
        AppendKeptLines(text, sizeof again);
    }
    if (uninstall.unfinished)
        Append(text, again);
    AskPerson(NULL, text, incomplete ? "Uninstall Incomplete" : "Uninstall Completed",
              MB_OK | (incomplete ? MB_ICONEXCLAMATION : MB_ICONINFORMATION), IDOK);
}
