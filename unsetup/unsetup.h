// unsetup: takes an installation away again, using what setup recorded: the
// uninstall log in the application directory, the shared-file counts, the
// program items in the shell, and the entry record that mksetup put behind the
// uninstaller's own image. One program-wide record (uninstall) holds the whole run.
#ifndef UNSETUP_H
#define UNSETUP_H

#include <windows.h>
#include <ddeml.h>

#include "archive/format.h"
#include "archive/path_routines.h"
#include "archive/install_records.h"

// unsetup's own buffer widths. The texts it reads back were written by setup and
// mksetup within the setup file's limits, and each fits with its terminating zero.
// A logged file's name below its directory: a bare name, or a relative path of
// folders and a name. Its full path fits PATH_CHARS, so the name does too.
#define UN_FILE_NAME_CHARS PATH_CHARS
#define UN_ITEM_TITLE_CHARS 44
#define UN_PRODUCT_NAME_CHARS (PRODUCT_NAME_MAX + 1)
#define UN_GROUP_NAME_CHARS (GROUP_NAME_MAX + 1)
#define UN_INI_FILE_NAME_CHARS (INI_FILE_NAME_MAX + 1)
static_assert(UN_ITEM_TITLE_CHARS > ITEM_TITLE_MAX, "a logged title must fit its buffer");
#define LOG_LINE_CHARS 400
static_assert(LOG_LINE_CHARS > sizeof "FILE 0  \"\"\r\n" + PATH_CHARS + UN_ITEM_TITLE_CHARS,
              "the longest line that setup logs, a file's full path and title, fits a line of the reader");
#define UN_MESSAGE_CHARS 2048
#define MAX_LOGGED_GROUPS 16
#define MAX_KEPT 48
#define COUNT_VALUE_CHARS 256

// The destinations as the log writes them, one per destination kind of the format.
enum LoggedKind { KIND_WINDOWS = 0, KIND_SYSTEM = 1, KIND_APP = 2 };
static_assert(KIND_APP + 1 == DESTINATION_KIND_COUNT, "one logged kind per destination");

// One file that a run of setup set out to install, with the directory of its
// run's log block. groups has bit n set when the block's group is groups[n];
// block is the last block that named it.
struct LoggedFile {
    char name[UN_FILE_NAME_CHARS];
    char path[PATH_CHARS];
    char title[UN_ITEM_TITLE_CHARS];
    int kind;
    DWORD groups;
    int block;
};

// One folder that a run of setup created below the application directory, and
// how many folders deep it lies there (1 for a folder of the directory itself).
struct LoggedFolder {
    char path[PATH_CHARS];
    int depth;
};

// One entry of the setup file, from the record behind the uninstaller's image.
struct RecordEntry {
    char name[UN_FILE_NAME_CHARS];
    int kind;
    DWORD size;
    WORD dosDate;
    WORD dosTime;
};

// A kept thing: a path, or the count of a logged file named by these words and
// the file's name below its directory.
#define KEPT_COUNT_WORDS "Shared-file count of "
#define KEPT_WHAT_CHARS (sizeof KEPT_COUNT_WORDS - 1 + UN_FILE_NAME_CHARS)
static_assert(KEPT_WHAT_CHARS >= PATH_CHARS, "a kept path fits");

// What the uninstall left in place, and why; shown at the end.
struct KeptThing {
    char what[KEPT_WHAT_CHARS];
    const char *why;
};

struct UninstallContext {
    HINSTANCE instance;
    char logPath[PATH_CHARS];
    char logDir[PATH_CHARS];
    char programPath[PATH_CHARS];
    // From the last complete block of the log.
    char windowsDir[PATH_CHARS];
    char systemDir[PATH_CHARS];
    char appDir[PATH_CHARS];
    char loggedProduct[UN_PRODUCT_NAME_CHARS];  // blanks written as underscores
    char iniFileName[UN_INI_FILE_NAME_CHARS];
    char iniPath[PATH_CHARS];
    // Every block's files, each path once, and every block's folders, each once;
    // both allocated from the log's count of their lines. Every block's group.
    LoggedFile *files;
    int fileCount;
    LoggedFolder *folders;
    int folderCount;
    char groups[MAX_LOGGED_GROUPS][UN_GROUP_NAME_CHARS];  // blanks written as underscores
    int groupCount;
    // The entry record, its entries sorted by kind and name (CompareRecordEntries);
    // recordFound is FALSE for an image without one.
    BOOL recordFound;
    char productName[UN_PRODUCT_NAME_CHARS];
    char productKey[PRODUCT_KEY_CHARS];  // the name of its Uninstall key, empty when the record has none
    RecordEntry *record;
    int recordCount;
    // The run.
    HWND progressDialog;
    int stepsDone;
    int stepCount;
    KeptThing kept[MAX_KEPT];
    int keptCount;
    int keptNotListed;
    // Something failed that a later run can still do: the log stays for it.
    BOOL unfinished;
    // Something the product made stays that no later run can find either.
    BOOL leftBehind;
    BOOL quiet;  // /S: nothing on the screen
    DWORD ddeInstance;
    HCONV conversation;
    // Set in the copy that the installed uninstaller hands the run to.
    BOOL runningCopy;
    int copyRole;
    DWORD originalProcess;
    // In a copy that its original waits for (or a run in place): the original's
    // file, left to the run that deletes it once the original has ended.
    char originalFile[PATH_CHARS];
    // A file of the uninstaller's own (itself, a copy) stays, and no run of it
    // can find it again: the exit code says so.
    BOOL ownFileLeft;
};

// What a copy of the uninstaller does, told by the marker it was started with.
enum CopyRole {
    COPY_WAITS_FOR_ORIGINAL,  // the interactive hand-over: waits, then does the whole uninstall
    COPY_WAITED_FOR,          // a quiet original waits for its exit code: everything but the original's file
    COPY_FINISHES_ORIGINAL,   // once the original has ended: its file and the application directory
};

extern UninstallContext uninstall;

// Kept reasons, in the system's words.
extern const char KEPT_IN_USE[];
extern const char KEPT_NOT_REMOVED[];
extern const char KEPT_CHANGED[];
extern const char KEPT_MAYBE_CHANGED[];
extern const char KEPT_STILL_COUNTED[];
extern const char KEPT_NOT_COUNTED[];
extern const char KEPT_COUNT_NOT_UPDATED[];
extern const char KEPT_HOLDS_OTHER_FILES[];
extern const char KEPT_HOLDS_OTHER_SETTINGS[];
extern const char KEPT_GROUP_HOLDS_OTHER_ITEMS[];
extern const char KEPT_GROUP_AMBIGUOUS[];
extern const char KEPT_GROUP_UNNAMEABLE[];
extern const char KEPT_GROUP_NOT_FOUND[];
extern const char KEPT_SHELL_UNREACHABLE[];
extern const char KEPT_SHELL_REFUSED[];
extern const char KEPT_FOR_NEXT_RUN[];
extern const char KEPT_RUNNING[];
extern const char KEPT_AT_RESTART[];
extern const char KEPT_UNREADABLE[];

// file_routines.cpp (JoinPath and SameDirectory are in archive/path_routines.h)
// The directory part of a path, without its last backslash.
void DirectoryOf(LPSTR output, LPCSTR path);
// Whether a text is a full path with a drive letter and no "." or ".." part.
BOOL IsPlainFullPath(LPCSTR path);
BOOL FileExists(LPCSTR path);
// Deletes a file; 0 on success, else the platform's error code.
UINT DeleteNamedFile(LPCSTR path);

// path_index.cpp: a hashed index of paths (of logged files or folders), so that
// a log of thousands of lines finds each path again without a walk over all of
// them. A slot holds an index plus 1, 0 when free; there are twice as many slots
// as paths, at least. Paths compare as the platform compares them, without
// regard to case.
struct PathIndex {
    int *slots;
    UINT mask;
};
BOOL AllocateIndex(PathIndex *index, int capacity);
// The slot that holds path, or the free slot where it belongs; pathOf gives the
// path of an index.
int *IndexSlot(const PathIndex *index, LPCSTR path, LPCSTR (*pathOf)(int));
void FreeIndex(PathIndex *index);
// GlobalFree of memory that may not have been allocated.
void FreeAllocated(void *memory);

// log_reader.cpp: reads uninstall.logPath into uninstall. FALSE when the log is missing,
// damaged or names a path outside its directories, or when there is no memory
// for its files; the refusal has been shown. ReleaseUninstallLog frees what
// the reading took.
BOOL ReadUninstallLog(void);
void ReleaseUninstallLog(void);

// entry_record.cpp
// Reads the entry record behind the program's own image into uninstall, if it
// has one; ReleaseEntryRecord frees its entries.
void ReadEntryRecord(void);
void ReleaseEntryRecord(void);
// Whether a logged file differs in size or time from every entry of its name;
// CHANGE_UNKNOWN when the record has no entry of its name (or there is no record)
// to tell by.
enum FileChange { CHANGE_NONE, CHANGE_FOUND, CHANGE_UNKNOWN };
int ChangeSinceInstall(const LoggedFile *file);

// progress_dialog.cpp
BOOL OpenProgressDialog(void);
// Shows the step's action and the file or group it is about, and lets the
// screen follow.
void ShowProgress(LPCSTR action, LPCSTR subject);
void CloseProgressDialog(void);
// The owner of the run's message boxes.
HWND BoxOwner(void);

// file_removal.cpp: one logged file; application-directory files go, files
// of the Windows and System directories go when their count reaches 0.
void RemoveLoggedFile(const LoggedFile *file);
// The uninstaller itself goes last, and only when nothing is left for a later
// run; else it stays, with its program item, so that the user can run it again.
BOOL IsUninstallerFile(const LoggedFile *file);
void KeepOrRemoveUninstaller(void);
// Whether the application directory is a place that holds the files of others:
// the Windows or System directory or a drive's root. There the application files
// and the directory stay, as a shared file that this product never counted does.
BOOL IsSharedPlace(void);
// Drops the count sections that are empty now, and the product's INI file when
// nothing is left in it.
void TidyIniFiles(void);

// folder_removal.cpp: the folders that setup created, deepest first, once their
// files are gone; a folder that holds anything else stays.
void RemoveLoggedFolders(void);

// shell_items.cpp: the program items of every logged group: first the
// product's, then the uninstaller's and each group that is empty then.
void RemoveProgramItems(BOOL uninstallerItems);
void DisconnectFromShell(void);

// group_folders.cpp: a shell that keeps groups as folders and cannot list them.
// The folder of a group of the Start menu's programs folder, when it is there.
BOOL FindGroupFolder(LPCSTR group, LPSTR folder);
// Whether the folder holds the link of an item of that title to that path.
BOOL FolderHasLink(LPCSTR folder, LPCSTR title, LPCSTR path);
BOOL FolderHoldsAnything(LPCSTR folder);

// final_report.cpp
void Keep(LPCSTR what, const char *why);
// The end of the run: what was removed and what was kept, and why.
void ShowFinalReport(void);
// The product's name for messages: the record's, else the log's with its blanks.
LPCSTR ProductName(void);

// self_removal.cpp
// Notes the marker of a copy (and the original's process id) at the start of a
// command line; the rest of the command line.
LPCSTR TakeCopyMarker(LPCSTR commandLine);
// Run from the log's directory: starts a copy of the uninstaller in the
// temporary directory with the log's path; TRUE when the copy runs, and this run
// ends without doing anything, with *exitCode: a quiet run waits for the copy
// and gives its exit code.
BOOL HandOverToCopy(int *exitCode);
// In a copy that the original waits for, or in a run in place: the original's
// file is left to a run that deletes it, with the application directory, once
// the original has ended.
BOOL LeaveToFinishingRun(LPCSTR originalFile);
// Starts that run, or else queues the file and the directory for deletion at
// restart; where neither can be done, they are listed as kept.
void HandOverOriginalFile(void);
// The run that deletes the original's file and directory; its exit code.
int FinishOriginal(LPCSTR commandLine);
// In the copy: waits until the original has ended, so that its file can go.
void WaitForOriginal(void);
// In the copy: asks the platform to delete the copy's file when it restarts,
// else lists it as kept.
void ArrangeOwnDeletion(void);

// quiet_run.cpp: /S at the start of a command line sets quiet; the rest of the
// command line. AskPerson shows the box, or gives quietAnswer in a quiet run.
LPCSTR TakeQuietSwitch(LPCSTR commandLine);
int AskPerson(HWND owner, LPCSTR text, LPCSTR title, UINT style, int quietAnswer);

// uninstall_key.cpp: the product's Uninstall key goes once nothing is left for a
// later run; while something is, it stays, so that the product can still be
// found and its uninstall run again.
void RemoveUninstallKey(void);

// uninstall_run.cpp: the whole run; the program's exit code.
int RunUninstall(LPCSTR commandLine);
// The path (quoted or not) at the start of a command line; empty when there is
// none, FALSE when it does not fit.
BOOL TakePathArgument(LPCSTR commandLine, LPSTR path);
// Moves out of the application directory and removes it when nothing is left
// in it and it is no shared place; else lists it as kept.
void RemoveApplicationDirectory(void);

#endif
