// The simulated desktop's core, shared by every part of the layer: the desktop
// file, path mapping, the virtual clock, the transcript, the scripted user's rules,
// the desktop's peers and fatal desktop errors. Only the layer includes this header.
#ifndef W32_DESKTOP_DESKTOP_H
#define W32_DESKTOP_DESKTOP_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace w32 {

// ---- The desktop file ---------------------------------------------------------
// An INI-like text: [sections] of "key = value" lines, ';' starts a comment.
// Every part of the layer reads the sections it owns through DesktopSection.
struct DesktopEntry {
    std::string key;    // as written, blanks folded to one
    std::string value;  // after the first '=', trimmed
    int line;
};

// A hard disk of the platform's time: 20 MB/s.
constexpr uint64_t kDefaultDriveSpeed = 20 * 1000 * 1000;

struct Drive {
    char letter;                   // upper case
    std::string hostDir;           // absolute host directory
    long long freeBytes = -1;      // "free X = N KB" of the desktop, -1 for the host's figure
    unsigned clusterBytes = 1024;  // "cluster X = N": the bytes of one of its clusters
    // "speed X = N MB/s": what reading and writing its files costs the virtual
    // clock, in bytes per second; 0 for nothing.
    uint64_t bytesPerSecond = kDefaultDriveSpeed;
};

struct Desktop {
    std::string file;     // host path of the desktop file, empty for a test desktop
    std::string baseDir;  // relative host directories are relative to this
    int screenWidth = 1024;
    int screenHeight = 768;
    bool paletteDevice = false;
    std::vector<Drive> drives;
    std::string windowsDir = "C:\\WINDOWS";
    std::string systemDir = "C:\\WINDOWS\\SYSTEM";
    std::string tempDir = "C:\\TEMP";
    std::string program;  // Windows path where the running program appears
    std::string programArguments;  // what follows the program's path on the program line
    std::string registryFile;      // host path of the registry's starting contents (REGEDIT4), or empty
    bool administrator = true;     // on Windows NT: whether the user may write the machine's keys
    uint32_t versionSetup = 0xC0000A04;
    uint32_t versionProbe = 0xC0000A04;
    uint32_t clockStart = 0;  // GetTickCount at virtual time 0
    uint32_t tickMs = 1;      // "tick = N ms": the step in which GetTickCount moves
    bool realTime = false;
    uint64_t stallLimitMs = 600000;       // virtual time without progress before a stall
    std::string transcript;               // host path of the transcript file
    std::string currentDir = "C:\\";      // the running program's current directory
    bool pictureDialogs = false;          // "pictures = dialogs": each dialog and box as it first appears
    uint64_t frameEveryMs = 0;            // "frames = N ms": a picture of the screen each N virtual ms
    uint64_t framesUntilMs = UINT64_MAX;  // "frames until = N ms": the last frame's time
    bool recordFaultPoints = false;       // "fault points = record": each fault point in the transcript
};

// The desktop of this process, loaded on first use from the file named by the
// environment variable W32_DESKTOP (a DesktopError when it is missing).
Desktop &TheDesktop();
const std::vector<DesktopEntry> &DesktopSection(const std::string &name);
// The host directory that the desktop's processes share their state in (the
// named mutexes, the registry): "<desktop file>.state", or ".w32-state" in the
// base directory of a test desktop. Made when missing.
std::string DesktopStateDirectory();
// True for a process started by WinExec on the desktop (the probe), false for
// the first program of the desktop.
bool IsStartedProcess();

// ---- Paths --------------------------------------------------------------------
// A Windows path made absolute against the current directory, with '/' turned
// into '\', "." and ".." resolved, and no trailing backslash except on a root.
std::string FullWinPath(const std::string &winPath);
// Maps a Windows path to the host path. Each component that exists on the host
// is matched without regard to case; a missing one keeps its spelling. False when
// the drive is not on the desktop.
bool HostPath(const std::string &winPath, std::string &hostPath);
// The name of the host directory's entry that matches name without regard to case,
// or empty: from the directory's index when one can be kept, else by reading it.
std::string IndexedEntryNoCase(const std::string &dir, const std::string &name);
// The names of the host directory's entries that begin with the prefix without
// regard to case, from its index; false when no index can be kept for it.
bool IndexedNamesStartingWith(const std::string &dir, const std::string &prefix, std::vector<std::string> &names);
// How often the layer has read a host directory through to look up a name.
unsigned long HostDirectoryReads();
// Case-insensitive comparison of two Windows paths, '*' in the pattern matching
// any run of characters.
bool WinPathMatches(const std::string &pattern, const std::string &winPath);

// ---- Faults -------------------------------------------------------------------
// Lines of [faults]: "OPERATION TARGET [ARGUMENTS] [#N] [by PROGRAM] = RESULT", for
// example "write C:\APP\BIG.DAT after 65536 = disk full", "alloc 3 = fail",
// "rename C:\APP\* #2 = fail" or "delete C:\APP\A.DLL by C:\TEMP\UN*.TMP = fail".
struct FaultRule {
    std::string operation;               // lower case: write, rename, delete, mkdir, ...
    std::string target;                  // path pattern or other subject, may be empty
    std::vector<std::string> arguments;  // words after the target
    std::string result;                  // lower case
    int line;
    uint64_t nth = 0;  // #N: only the N-th call that fits the rule; 0 for every one
    std::string program;  // by PROGRAM: only in the programs that appear at paths that fit it; empty for all
};
const std::vector<FaultRule> &Faults();
// One fault point: a call of the operation on the subject (a Windows path, the
// number of an allocation, a drive, a call's name). Every rule of the operation
// whose target fits the subject (WinPathMatches; a drive by its letter), and
// whose result is `result` when one is given, counts the call; the first rule
// that strikes at it is returned, or null. A rule "by PROGRAM" fits only the calls
// of a program that appears at a path that fits PROGRAM. With "fault points =
// record" in [desktop] the call is recorded as a "fault point" event, with the
// running program's path.
const FaultRule *FindFault(const std::string &operation, const std::string &subject,
                           const std::string &result = std::string());

// ---- The virtual clock --------------------------------------------------------
// Milliseconds since the desktop started; shared by the processes of a desktop.
uint64_t VirtualNow();
// GetTickCount: clockStart plus VirtualNow rounded down to the desktop's tick,
// modulo 2^32.
uint32_t TickCount();
// Lets time pass: in virtual time the clock moves by ms, in real-time mode the
// process sleeps that long.
void AdvanceClock(uint64_t ms);
// Moves the clock to t when it is behind it (waiting for the next timer or
// scripted action).
void AdvanceClockTo(uint64_t t);
// What reading or writing bytes on a drive costs: the clock moves by the time
// that the drive's speed gives them, the parts of a millisecond carried over to
// the next transfer on that drive. Nothing in real-time mode, where the transfer
// took its own time.
void ChargeTransfer(char driveLetter, uint64_t bytes);

// ---- The transcript -----------------------------------------------------------
// One JSON object per line: {"t":<virtual ms>,"proc":"setup"|"probe","ev":...,...}.
struct Field {
    Field(const char *k, const std::string &v) : key(k), text(v), quoted(true) {}
    Field(const char *k, const char *v) : key(k), text(v ? v : ""), quoted(true) {}
    Field(const char *k, long long v) : key(k), text(std::to_string(v)), quoted(false) {}
    Field(const char *k, unsigned long long v) : key(k), text(std::to_string(v)), quoted(false) {}
    Field(const char *k, int v) : key(k), text(std::to_string(v)), quoted(false) {}
    Field(const char *k, unsigned v) : key(k), text(std::to_string(v)), quoted(false) {}
    Field(const char *k, bool v) : key(k), text(v ? "true" : "false"), quoted(false) {}
    const char *key;
    std::string text;
    bool quoted;
};
void Record(const char *event, std::initializer_list<Field> fields);

// ---- The scripted user --------------------------------------------------------
// Lines of [user]: "on EVENT [MATCH...] [#N] : ACTION ; ACTION ...".
// Events: dialog NAME | box "TITLE" ["TEXT"] | picker | command ID VALUE.
// Actions: click ID | key Enter|Escape | type ID "TEXT" | answer BUTTON |
//          pick "DIR" | cancel | wait MS | snapshot "NAME".
struct UserAction {
    std::string verb;               // lower case
    std::vector<std::string> args;  // quotes removed, \n and \\ decoded
    int line;
};
struct UserRule {
    std::string event;               // dialog, box, picker, command
    std::vector<std::string> match;  // quotes removed, \n and \\ decoded
    int occurrence;                  // 0: every matching event, else only the n-th
    std::vector<UserAction> actions;
    int line;
};
// The first rule that answers this event, counting the event against every rule
// whose match fits. Matching: dialog names and box titles without regard to case
// (titles exactly otherwise), a box rule's text as a substring of the box text,
// "command ID VALUE" when the id is equal and the event's value is VALUE or more.
const UserRule *MatchUserRule(const std::string &event, const std::vector<std::string> &subject);

// ---- The desktop's peers -----------------------------------------------------
// Programs of the desktop that run beside the program: the shell serves DDE. A
// peer registers how it starts (and starts only once, or not at all when the
// desktop file says it is absent); the desktop starts the peers of a service when
// the program first needs it, so that they seem to have run before the program.
enum class PeerService { Dde };
void RegisterPeer(PeerService service, void (*start)());
void StartPeers(PeerService service);

// ---- Fatal errors -------------------------------------------------------------
// Ends the run: records {"ev":"error","message":...}, prints "desktop: message"
// on standard error and exits the process with code 70.
[[noreturn]] void DesktopError(const std::string &message);

// ---- Additions shared by the parts of the layer -------------------------------
// The environment variables between the processes of a desktop.
constexpr const char *kDesktopVariable = "W32_DESKTOP";
constexpr const char *kTranscriptVariable = "W32_TRANSCRIPT";
constexpr const char *kRoleVariable = "W32_ROLE";  // "started" in a started process
constexpr const char *kClockStartVariable = "W32_CLOCK_START_MS";
// The started program's whole command line as WinExec was given it (program name
// included, blanks kept); without it the host's arguments are joined with blanks.
constexpr const char *kCommandLineVariable = "W32_CMDLINE";
// The started program's current directory: its parent's when it started.
constexpr const char *kCurrentDirVariable = "W32_CURRENT_DIR";

// True once this process's desktop is loaded (the runtime wrappers pass to the
// host until then).
bool DesktopLoaded();
// The host's own environment, read without the runtime wrapping.
const char *HostEnvironment(const char *name);

// The instance handle that WinMain receives (the module of the running program).
constexpr uintptr_t kProgramInstance = 0x00400000;

// Upper case in the ANSI code page (1252), as CharUpperA does it.
char UpperAnsi(char c);
// Case-insensitive comparison in the ANSI code page.
bool SameTextNoCase(const std::string &a, const std::string &b);
// The desktop's [environment] value of a variable (names without regard to case).
const std::string *DesktopVariable(const std::string &name);
// The drive of a letter (either case), or null.
const Drive *FindDrive(char letter);
// Where a Windows directory or file lives on the host, without the test for the
// drive: the caller has already checked it. Empty when the drive is unknown.
std::string HostPathOrEmpty(const std::string &winPath);

// Every part that keeps state of its own registers a routine that forgets it; the
// test interface calls them all between tests (w32test::ResetDesktop).
void RegisterReset(void (*reset)());

// A modal loop's wait (a message box waiting for its scripted answer). The user
// part installs the routine that keeps handling the thread's messages meanwhile;
// without one the clock just moves.
void SetModalWait(void (*wait)(uint64_t ms));
void ModalWait(uint64_t ms);

// A started program's waits, told to the program that started it: the platform's
// WinExec returns once the started program waits for input, and a program that
// waits for its parent to end learns when it ended. The desktop's programs
// install the channel behind them; without it nothing is told.
struct WaitNotices {
    void (*waitingForInput)();                       // a look at the queue found nothing
    void (*waitingForProcess)(uint32_t pid);         // blocks until that process ends
    bool (*parentEndedAt)(uint32_t pid, uint64_t &at);  // pid is the parent, ended at virtual time at
};
void InstallWaitNotices(const WaitNotices &notices);
void NoteWaitingForInput();
void NoteWaitingForProcess(uint32_t pid);
bool ParentEndedAt(uint32_t pid, uint64_t &at);

}  // namespace w32

#endif
