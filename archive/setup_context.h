// setup_base: the one program-wide record of setup: the install plan built from
// the archive, the directories and windows of the run, and the state of the
// install sequence. With it the values that every part of setup shares: buffer
// widths, the kinds of entries and the Windows classes.
#ifndef SETUP_CONTEXT_H
#define SETUP_CONTEXT_H

#include <windows.h>
#include <ddeml.h>
#include <stdio.h>

#include "archive/format.h"
#include "archive/path_routines.h"
#include "resources/resource.h"

// The install plan holds one item per entry of the archive, allocated from the
// archive's count, and each text of an item or of the header fits its buffer
// with the terminating zero. An item's file name is its path below its
// destination directory: a plain name, or folders and a name separated by '\\'.
#define FILE_NAME_CHARS (ENTRY_FILE_NAME_MAX + 1)
#define ITEM_PATH_CHARS PATH_CHARS
static_assert(ITEM_PATH_CHARS > ENTRY_FILE_NAME_MAX, "a plain name fits an item's path");
#define ITEM_TITLE_CHARS 44  // 43 characters and the terminating zero
#define PRODUCT_NAME_CHARS (PRODUCT_NAME_MAX + 1)
#define GROUP_NAME_CHARS (GROUP_NAME_MAX + 1)
#define INI_FILE_NAME_CHARS (INI_FILE_NAME_MAX + 1)
static_assert(ITEM_TITLE_CHARS > ITEM_TITLE_MAX, "an item's title must fit its buffer");
#define VERSION_TEXT_CHARS 32
// Room for the longest message text built by any routine: a full path or an
// item's path, a product name and the longest fixed wording (a failure with
// every reason), with space to spare; wsprintfA writes no more than this.
#define MESSAGE_CHARS 1024

enum DestinationKind { DEST_WINDOWS = 0, DEST_SYSTEM = 1, DEST_APP = 2 };
static_assert(DEST_APP + 1 == DESTINATION_KIND_COUNT, "one kind per destination of the format");
enum PackageKind { PACKAGE_COMMON = 0, PACKAGE_16BIT = 1, PACKAGE_32BIT = 2 };
static_assert(PACKAGE_32BIT + 1 == PACKAGE_KIND_COUNT, "one kind per package of the format");
enum EntryRole { ROLE_README = 1, ROLE_LICENSE = 2 };

// The Windows family that setup runs on, from the version word that verprobe reports.
enum WindowsClass {
    WINDOWS_UNSUPPORTED = 0,
    WINDOWS_3X = 1,
    WINDOWS_311 = 2,
    WINDOWS_NT351 = 3,
    WINDOWS_95_98 = 4,
    WINDOWS_NT4_OR_LATER = 5
};

struct InstallItem {
    char fileName[ITEM_PATH_CHARS];
    char targetPath[PATH_CHARS];
    LONG destination;
    LONGLONG size;
    char itemTitle[ITEM_TITLE_CHARS];
};

// The logo is drawn in one of this many fonts, each tilted one degree more.
#define LOGO_FONT_COUNT 16

// The logo animation's state (the step handler and the erase/paint handlers).
struct LogoAnimation {
    int phase;
    int fraction;
    int fontIndex;
    DWORD startTick;
    int movingLeft;
    int revealBottom;
    HRGN clipRegion;
};

// The logo's two lines as the program's resources give them; line one's first
// word is its first firstWordLength characters, its second word the rest.
#define LOGO_LINE_CHARS (LOGO_LINE_MAX + 1)
struct LogoText {
    char lineOne[LOGO_LINE_CHARS];
    int lineOneLength;
    int firstWordLength;
    char lineTwo[LOGO_LINE_CHARS];
    int lineTwoLength;
};

struct LogoLayout {
    int wordHeight;
    int firstWordWidth;
    int minStep;
    int lineOneTop;
    int lineTwoTop;
    int logoLeft;
    int secondWordLeft;
    int firstWordStart;
    int secondWordStart;
    int blockRight;
    int cornerTop;
    int cornerLeft;
    int finalStep;
};

struct BackdropTile {
    HBITMAP bitmap;
    HDC dc;
    HBITMAP previousBitmap;
    int tileWidth;
    int tileHeight;
};

struct LogoBuffer {
    HDC dc;
    HBITMAP bitmap;
    HBITMAP previousBitmap;
    HFONT previousFont;
    HPALETTE previousPalette;
};

#define TWINKLE_UNSEEDED (-10000)  // the twinkle's countdown before its generator is seeded

struct TwinkleState {
    int countdown;
    int tileLeft;
    int tileTop;
    BYTE greyLevel;
};

// One bar of the copy dialog: its control, looked up once when the dialog opens,
// and the lit segments it shows, or -1 when it must be drawn whole at its next
// report (new, or painted over since).
struct ProgressBar {
    HWND control;
    int lit;
};

struct SetupContext {
    // Install plan, from the archive.
    char productName[PRODUCT_NAME_CHARS];
    char groupName[GROUP_NAME_CHARS];
    char iniFileName[INI_FILE_NAME_CHARS];
    char iniPath[PATH_CHARS];
    char appDir[PATH_CHARS];
    LONG itemCount;
    InstallItem *items;  // itemCount items (AllocateInstallPlan), NULL while there is no plan
    HGLOBAL itemsMemory;
    // The first item that the platform places (the Windows or System directory's,
    // the product INI file aside); itemCount when there is none.
    LONG firstPlacedItem;
    LONG readmeIndex;
    LONG licenseIndex;
    BOOL has16BitPackage;
    BOOL has32BitPackage;
    // Kilobytes per package kind, summed in 64 bits: the files of a setup may
    // add up to more than 2^31 KB.
    LONGLONG winSysSpaceKB[PACKAGE_KIND_COUNT];
    LONGLONG appSpaceKB[PACKAGE_KIND_COUNT];

    // Directories and windows.
    char windowsDir[PATH_CHARS];
    char systemDir[PATH_CHARS];
    char sourceDir[PATH_CHARS];
    HINSTANCE instance;
    HWND mainWindow;
    int screenWidth;
    int screenHeight;
    HWND currentDialog;
    DLGPROC currentDialogProc;
    char soundPath[PATH_CHARS];
    // The probe's program file when it could not be deleted right after the wait
    // (the probe may still be running then); shutdown tries again.
    char probePath[PATH_CHARS];

    // Sequence state.
    LONG currentItem;
    BOOL use16BitPackage;
    LONGLONG bytesDone;  // 64 bits: the files of a setup may add up to more than 2 GiB
    LONGLONG currentItemSize;
    LONGLONG fileBytesDone;
    LONG totalInstallKB;
    ProgressBar fileBar;
    ProgressBar totalBar;
    // The copy dialog's lines, which file goes from where and to where: looked
    // up once when the dialog opens.
    HWND sourceLine;
    HWND targetLine;
    // When the copy dialog last looked at its queue (GetTickCount), and whether it
    // looks at the next report whatever the tick (a file has just ended).
    DWORD queueLookTick;
    BOOL queueLookDue;
    BOOL aborting;
    BOOL skipProgramItems;
    WORD defaultInstallFlags;
    WORD fileInstallFlags;
    char fileTargetDir[PATH_CHARS];
    char fileCurrentDir[PATH_CHARS];
    char tempFilePath[PATH_CHARS];
    char existingCopyPath[PATH_CHARS];
    // The temporary files that the current item's install made: the new file's,
    // and the installed copy's while it was moved aside. Whichever is left when
    // the item is done goes then (RemoveLeftoverTempFiles).
    char itemTempPath[PATH_CHARS];
    char itemAsidePath[PATH_CHARS];
    // The last look at the application directory found no temporary name, and
    // no item's install has used that directory since: no look is due.
    BOOL appDirFreeOfTempFiles;
    // An installed copy that was moved aside and could not be put back: the only
    // copy left, which no sweep of temporary files deletes.
    char strandedCopyPath[PATH_CHARS];

    // Windows version detection.
    int windowsClass;
    char windowsVersionText[VERSION_TEXT_CHARS];
    DWORD probeReply;

    // Uninstall log.
    FILE *logFile;

    // The command line (driver/command_line.cpp) and what the run came to.
    BOOL unattended;                      // /S or /SP: nobody answers, each question has its set answer
    BOOL showProgress;                    // /SP: the backdrop and the copy dialog are shown
    char commandDir[PATH_CHARS];          // /D=, empty when not given
    char commandGroup[GROUP_NAME_CHARS];  // /GROUP=, empty when not given
    BOOL noGroup;                         // /NOGROUP
    HFILE runLog;                         // /LOG=, HFILE_ERROR when there is none
    BOOL runLogFailed;                    // a write of the run log failed, which ended it
    int failureCode;                      // the exit code of the first failure, 0 while none
    BOOL installed;                       // the run reached its completion

    // Shell conversation.
    DWORD ddeInstance;
    HSZ shellName;
    HCONV ddeConversation;
    HGLOBAL groupList;
    int groupPending;

    // Backdrop.
    HBRUSH backdropBrush;
    HFONT logoFonts[LOGO_FONT_COUNT];
    LogoText logoText;
    LogoLayout logoLayout;
    LogoAnimation logoAnimation;
    HPALETTE backdropPalette;
    BOOL isPaletteDevice;
    int shadeCount;
    BackdropTile backdropTile;
    LogoBuffer logoBuffer;
    TwinkleState twinkle;
    UINT_PTR twinkleTimer;
};

extern SetupContext ctx;

// "Cannot allocate enough memory ...", setup's text when memory runs out.
extern const char OutOfMemoryText[];

// Puts ctx back into the state the program starts with, the install plan
// released.
void ResetSetupContext(void);
// The install plan of count items, all zero, through the platform's allocator;
// an earlier plan is released first. FALSE, and no plan, when the memory cannot
// be had (the caller says so).
BOOL AllocateInstallPlan(LONG count);
void ReleaseInstallPlan(void);

#endif
