// The desktop file: its sections, the [desktop] settings and the reset of every
// part's state between test desktops.
#include "desktop/desktop.h"
#include "desktop/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

// Turns the desktop file's text into the one Desktop of the process, held with its raw sections in
// a function-local static. The first call of TheDesktop finds the file through the environment and
// loads it, while LoadDesktopText forgets the old state and loads a text directly. Loading first
// splits the text into sections, then applies the [desktop] entries, then lets the environment
// override the transcript and, in a started process, the program and current directory. Other
// sections stay as entries that callers fetch through DesktopSection. Bad input ends the run
// through DesktopError, so the parsers return only valid values.
extern char **environ;

namespace w32 {
namespace {

// Entries keep the order of the file. The name keeps its spelling too, since DesktopSection
// compares without regard to case.
struct Section {
    std::string name;
    std::vector<DesktopEntry> entries;
};

// While loading is set, TheDesktop hands out the partly filled desktop instead of starting another
// load, which is what lets the helpers used by Load call it. Loaded goes up once the sections are
// parsed, before their settings are applied.
struct DesktopState {
    bool loaded = false;
    bool loading = false;
    Desktop desktop;
    std::vector<Section> sections;
};

DesktopState &State() {
    static DesktopState state;
    return state;
}

// A function-local static because routines are registered from static initialisers, as in
// clock.cpp, and the order of those across source files is not fixed. The list is created by
// whichever call comes first. It lives outside DesktopState, so a reset does not lose the
// registrations.
std::vector<void (*)()> &ResetRoutines() {
    static std::vector<void (*)()> routines;
    return routines;
}

// Never returns, which is why several parsers below end with this call and no return value.
[[noreturn]] void LineError(int line, const std::string &what) {
    DesktopError("desktop file line " + std::to_string(line) + ": " + what);
}

// A ';' that follows a blank (or starts the line) outside quotes starts a comment,
// so that values such as "C:\A;C:\B" keep their semicolons.
std::string StripComment(const std::string &line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        // In C:\A;C:\B ; note the first semicolon follows 'A' and stays, while the second follows
        // a blank and cuts the line there. The blank left at the end is for the caller to trim.
        if (line[i] == ';' && !quoted && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    }
    return line;
}

// Works line by line and counts blank and comment lines too, so that an entry's line number is the
// one an editor shows. Entries are only stored here; whether a key is known is decided by the code
// that reads the section.
void ParseSections(const std::string &text, DesktopState &state) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    Section *current = nullptr;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string line = Trim(raw);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            if (close == std::string::npos) LineError(lineNo, "a section name without ']'");
            state.sections.push_back(Section{Trim(line.substr(1, close - 1)), {}});
            // Taken afresh after each push_back, since growing the vector may move the sections
            // and leave the old pointer dangling.
            current = &state.sections.back();
            continue;
        }
        if (!current) LineError(lineNo, "a line before the first [section]");
        DesktopEntry entry;
        entry.line = lineNo;
        // The whole line becomes the key and the value stays empty, so an '=' in a rule does not
        // split it either.
        if (SameTextNoCase(current->name, "user")) {
            // Scripted rules keep their text as written: ';' separates actions there.
            entry.key = line;
        } else {
            line = Trim(StripComment(line));
            size_t eq = line.find('=');
            // Without an '=' the position is npos, so the whole line becomes the key and the value
            // stays empty. Folding the blanks lets a key such as "current dir" match however many
            // blanks separate its words.
            entry.key = FoldBlanks(Trim(line.substr(0, eq)));
            if (eq != std::string::npos) entry.value = Trim(line.substr(eq + 1));
        }
        current->entries.push_back(entry);
    }
}

uint64_t ParseNumber(const std::string &text, int line, const char *what) {
    uint64_t value = 0;
    if (!ParseUnsigned(text, value)) LineError(line, std::string("not a number for ") + what + ": " + text);
    return value;
}

std::string AbsoluteHostPath(const std::string &path, const std::string &baseDir) {
    if (!path.empty() && path[0] == '/') return path;
    std::string base = baseDir.empty() ? "." : baseDir;
    return base + "/" + path;
}

// Creates each missing level in turn: for /a//b it makes /a and then /a/b, skipping the empty
// part. The result of mkdir is ignored because a level that already exists fails as well.
void MakeHostDirs(const std::string &dir) {
    std::string partial;
    std::istringstream parts(dir);
    std::string part;
    if (!dir.empty() && dir[0] == '/') partial = "/";
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        partial += part;
        mkdir(partial.c_str(), 0755);
        partial += "/";
    }
}

// Stops at one character so that the root "/" survives.
std::string CleanHostDir(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

void ApplyScreen(Desktop &d, const DesktopEntry &e) {
    std::vector<std::string> parts = SplitList(e.value);
    unsigned w = 0, h = 0;
    char x = 0, extra = 0;
    // The extra character catches trailing text: "1024x768" fills three fields, while "1024x768z"
    // fills four and is refused.
    if (parts.empty() || sscanf(parts[0].c_str(), "%u%c%u%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') ||
        w == 0 || h == 0)
        LineError(e.line, "screen wants WIDTHxHEIGHT[, palette]: " + e.value);
    d.screenWidth = (int)w;
    d.screenHeight = (int)h;
    // Cleared first so that a later screen line fully replaces an earlier one, palette included.
    d.paletteDevice = false;
    for (size_t i = 1; i < parts.size(); ++i) {
        if (!SameTextNoCase(parts[i], "palette")) LineError(e.line, "unknown screen property: " + parts[i]);
        d.paletteDevice = true;
    }
}

// Gives upper case because Drive::letter is stored so and FindDrive compares against it, whereas
// the caller passes words it has lower-cased.
char DriveLetterOf(const std::string &word, int line) {
    if (word.size() != 1 || !isalpha((unsigned char)word[0])) LineError(line, "not a drive letter: " + word);
    return (char)toupper((unsigned char)word[0]);
}

// The unit is required, and KB and MB are powers of 1024 here, unlike in a drive's speed: "2 KB"
// gives 2048.
long long ParseFreeSpace(const DesktopEntry &e) {
    std::vector<std::string> words = SplitWords(e.value);
    if (words.size() != 2) LineError(e.line, "free space wants N KB, N MB or N bytes: " + e.value);
    uint64_t n = ParseNumber(words[0], e.line, "free space");
    if (SameTextNoCase(words[1], "KB")) return (long long)(n * 1024);
    if (SameTextNoCase(words[1], "MB")) return (long long)(n * 1024 * 1024);
    if (SameTextNoCase(words[1], "bytes")) return (long long)n;
    LineError(e.line, "free space wants N KB, N MB or N bytes: " + e.value);
}

// A cluster is a power of two of sectors of 512 bytes, at most 64 KB.
unsigned ParseClusterSize(const DesktopEntry &e) {
    uint64_t n = ParseNumber(e.value, e.line, "cluster size");
    // A power of two has a single bit set, so n & (n - 1) is 0: 1024 & 1023 is 0, but 1536 & 1535
    // is 1024 and is refused.
    if (n < 512 || n > 65536 || (n & (n - 1)) != 0)
        LineError(e.line, "a cluster size is 512, 1024, 2048 ... or 65536 bytes: " + e.value);
    return (unsigned)n;
}

// A setting of the [desktop] section that is one of two words: 0 for the first, 1 for the second.
int ParseChoice(const DesktopEntry &e, const std::string &key, const char *first, const char *second) {
    if (SameTextNoCase(e.value, first)) return 0;
    if (SameTextNoCase(e.value, second)) return 1;
    LineError(e.line, key + " wants " + first + " or " + second + ": " + e.value);
}

// A time of the [desktop] section: "N ms" or a bare N.
uint64_t ParseMilliseconds(const DesktopEntry &e, const std::string &key) {
    std::vector<std::string> v = SplitWords(e.value);
    if (v.empty() || v.size() > 2 || (v.size() == 2 && !SameTextNoCase(v[1], "ms")))
        LineError(e.line, key + " wants N ms: " + e.value);
    return ParseNumber(v[0], e.line, key.c_str());
}

// A drive's speed: "N MB/s", "N KB/s" or "0" (reads and writes cost no time).
uint64_t ParseDriveSpeed(const DesktopEntry &e) {
    std::vector<std::string> words = SplitWords(e.value);
    if (words.size() == 1 && words[0] == "0") return 0;
    if (words.size() == 2) {
        uint64_t n = ParseNumber(words[0], e.line, "drive speed");
        if (SameTextNoCase(words[1], "MB/s")) return n * 1000 * 1000;
        if (SameTextNoCase(words[1], "KB/s")) return n * 1000;
    }
    LineError(e.line, "a drive speed is N MB/s, N KB/s or 0: " + e.value);
}

// The drive of a "free X", "cluster X" or "speed X" line, which must be on the desktop.
Drive &DriveOfLine(char letter, const DesktopEntry &e, const char *what) {
    Drive *drive = const_cast<Drive *>(FindDrive(letter));
    if (!drive) LineError(e.line, std::string(what) + " of drive " + letter + ", which is not on the desktop");
    return *drive;
}

// Goes through the entries once in file order, so for most settings a repeated key overwrites the
// earlier value; a repeated drive is an error. Lines about a drive's properties are collected and
// applied after the loop.
void ApplyDesktopSection(DesktopState &state) {
    Desktop &d = state.desktop;
    // The entry pointers stay good because the sections no longer change once ParseSections is
    // done.
    std::vector<std::pair<char, const DesktopEntry *>> freeLines, clusterLines, speedLines;
    bool currentDirGiven = false;
    for (const DesktopEntry &e : DesktopSection("desktop")) {
        std::vector<std::string> words = SplitWords(ToLower(e.key));
        std::string key = ToLower(e.key);
        if (key == "screen") {
            ApplyScreen(d, e);
        } else if (words.size() == 2 && words[0] == "drive") {
            char letter = DriveLetterOf(words[1], e.line);
            std::string dir = CleanHostDir(AbsoluteHostPath(e.value, d.baseDir));
            MakeHostDirs(dir);
            if (FindDrive(letter)) LineError(e.line, std::string("drive ") + letter + " given twice");
            d.drives.push_back(Drive{letter, dir});
        } else if (words.size() == 2 && words[0] == "free") {
            freeLines.push_back({DriveLetterOf(words[1], e.line), &e});
        } else if (words.size() == 2 && words[0] == "cluster") {
            clusterLines.push_back({DriveLetterOf(words[1], e.line), &e});
        } else if (words.size() == 2 && words[0] == "speed") {
            speedLines.push_back({DriveLetterOf(words[1], e.line), &e});
        } else if (key == "windows") {
            d.windowsDir = FullWinPath(e.value);
        } else if (key == "system") {
            d.systemDir = FullWinPath(e.value);
        } else if (key == "temp") {
            d.tempDir = FullWinPath(e.value);
        } else if (key == "program") {
            // The path, quoted when it holds blanks, then the command line's arguments.
            std::string path;
            // Marks where the path stops and the search for arguments begins. For "C:\My
            // App\A.EXE" /s, with the quotes, it ends up just past the closing quote, giving the
            // path C:\My App\A.EXE and the arguments /s.
            size_t end;
            if (!e.value.empty() && e.value[0] == '"') {
                end = e.value.find('"', 1);
                if (end == std::string::npos) LineError(e.line, "program: the quote is not closed");
                path = e.value.substr(1, end - 1);
                end++;
            } else {
                // A value without a blank makes find return npos, which min turns into the length,
                // so the path is the whole value and no arguments are found.
                end = std::min(e.value.find(' '), e.value.size());
                path = e.value.substr(0, end);
            }
            d.program = FullWinPath(path);
            size_t arguments = e.value.find_first_not_of(" \t", end);
            d.programArguments = arguments == std::string::npos ? "" : e.value.substr(arguments);
        } else if (key == "registry") {
            d.registryFile = AbsoluteHostPath(e.value, d.baseDir);
        } else if (key == "administrator") {
            d.administrator = ParseChoice(e, key, "yes", "no") == 0;
        } else if (key == "current dir") {
            d.currentDir = FullWinPath(e.value);
            currentDirGiven = true;
        } else if (key == "version setup") {
            d.versionSetup = (uint32_t)ParseNumber(e.value, e.line, "version setup");
        } else if (key == "version probe") {
            d.versionProbe = (uint32_t)ParseNumber(e.value, e.line, "version probe");
        } else if (key == "clock start") {
            d.clockStart = (uint32_t)ParseNumber(e.value, e.line, "clock start");
        } else if (key == "tick") {
            d.tickMs = (uint32_t)ParseMilliseconds(e, key);
            // TickCount divides by this value, so 0 must not get through. Testing after the
            // narrowing to 32 bits also refuses 4294967296, which becomes 0.
            if (d.tickMs == 0) LineError(e.line, "tick wants 1 ms or more: " + e.value);
        } else if (key == "time") {
            d.realTime = ParseChoice(e, key, "virtual", "real") == 1;
        } else if (key == "transcript") {
            d.transcript = AbsoluteHostPath(e.value, d.baseDir);
        } else if (key == "pictures") {
            d.pictureDialogs = ParseChoice(e, key, "dialogs", "none") == 0;
        } else if (key == "fault points") {
            d.recordFaultPoints = ParseChoice(e, key, "record", "none") == 0;
        } else if (key == "frames" || key == "frames until") {
            uint64_t ms = ParseMilliseconds(e, key);
            if (key == "frames") {
                // Zero is refused only for the period; "frames until" may be 0.
                if (!ms) LineError(e.line, "frames wants a period of 1 ms or more: " + e.value);
                d.frameEveryMs = ms;
            } else {
                d.framesUntilMs = ms;
            }
        } else if (key == "stall limit") {
            d.stallLimitMs = ParseMilliseconds(e, key);
        } else {
            LineError(e.line, "unknown [desktop] setting: " + e.key);
        }
    }
    // Applied only now so that a free, cluster or speed line may stand before the drive line it
    // refers to, and so that the vector of drives no longer grows while references into it are
    // used.
    for (auto &f : freeLines) DriveOfLine(f.first, *f.second, "free space").freeBytes = ParseFreeSpace(*f.second);
    for (auto &c : clusterLines)
        DriveOfLine(c.first, *c.second, "cluster size").clusterBytes = ParseClusterSize(*c.second);
    for (auto &v : speedLines) DriveOfLine(v.first, *v.second, "speed").bytesPerSecond = ParseDriveSpeed(*v.second);
    if (!currentDirGiven && !d.program.empty()) {
        size_t slash = d.program.rfind('\\');
        // A root keeps its backslash: for C:\A.EXE the last one is at index 2 and the result is
        // C:\, while for C:\APP\A.EXE it is at index 6 and the result is C:\APP.
        d.currentDir = d.program.substr(0, slash <= 2 ? 3 : slash);
    }
}

// A started program appears where WinExec found it: the first word of its command
// line; it starts in its parent's current directory, as on the platform.
void ApplyStartedProgram(Desktop &d) {
    // Needs both the role and the command line in the environment; otherwise the desktop file's
    // program stands.
    const char *cmdline = HostEnvironment(kCommandLineVariable);
    if (!IsStartedProcess() || !cmdline) return;
    // Set before the program's path is resolved below, since FullWinPath makes a relative path
    // absolute against the current directory.
    if (const char *current = HostEnvironment(kCurrentDirVariable)) d.currentDir = current;
    std::string line = cmdline;
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) return;
    std::string program;
    if (line[start] == '"') {
        size_t close = line.find('"', start + 1);
        // With no closing quote the rest of the line is taken as the program.
        program = line.substr(start + 1, close == std::string::npos ? std::string::npos : close - start - 1);
    } else {
        program = line.substr(start, line.find(' ', start) - start);
    }
    d.program = FullWinPath(program);
}

// Expects a freshly made state: sections and drives are appended, not replaced. An empty file name
// marks a test desktop, which ignores the environment's transcript and gets no default one.
void Load(const std::string &text, const std::string &file, const std::string &baseDir) {
    DesktopState &state = State();
    Desktop &d = state.desktop;
    state.loading = true;
    d.file = file;
    d.baseDir = baseDir;
    // The environment's transcript holds even the errors found in the file itself.
    const char *fromEnvironment = file.empty() ? nullptr : HostEnvironment(kTranscriptVariable);
    if (fromEnvironment && !*fromEnvironment) fromEnvironment = nullptr;
    if (fromEnvironment) d.transcript = fromEnvironment;
    ParseSections(text, state);
    state.loaded = true;
    ApplyDesktopSection(state);
    // Set a second time because a transcript line in the [desktop] section has just overwritten
    // it. The environment therefore wins over the file, and the file's line wins over the default
    // beside it.
    if (fromEnvironment)
        d.transcript = fromEnvironment;
    else if (!file.empty() && d.transcript.empty())
        d.transcript = CleanHostDir(baseDir) + "/transcript.jsonl";
    ApplyStartedProgram(d);
    state.loading = false;
}

void LoadFromEnvironment() {
    const char *path = HostEnvironment(kDesktopVariable);
    if (!path || !*path)
        DesktopError(std::string("no desktop: the environment variable ") + kDesktopVariable + " names none");
    std::ifstream in(path, std::ios::binary);
    if (!in) DesktopError(std::string("cannot read the desktop file ") + path + ": " + strerror(errno));
    std::stringstream text;
    text << in.rdbuf();
    std::string file = path;
    size_t slash = file.rfind('/');
    // The directory part of the path: /x/d.ini gives /x, /d.ini gives /, and a bare d.ini gives
    // the current directory.
    std::string baseDir = slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
    Load(text.str(), file, baseDir);
}

}  // namespace

Desktop &TheDesktop() {
    DesktopState &state = State();
    if (!state.loaded && !state.loading) LoadFromEnvironment();
    return state.desktop;
}

std::string DesktopStateDirectory() {
    const Desktop &d = TheDesktop();
    // The result of mkdir is ignored, as the directory usually exists from an earlier call or
    // another process.
    std::string dir = d.file.empty() ? d.baseDir + "/.w32-state" : d.file + ".state";
    mkdir(dir.c_str(), 0755);
    return dir;
}

// Both flags are needed, because loaded is already set while the settings are still being applied.
bool DesktopLoaded() { return State().loaded && !State().loading; }

const std::vector<DesktopEntry> &DesktopSection(const std::string &name) {
    // Static so that the reference returned for a missing section stays valid. A reference to a
    // real section lasts until ForgetDesktop. When a name occurs twice, the first section answers.
    static const std::vector<DesktopEntry> none;
    TheDesktop();
    for (const Section &s : State().sections)
        if (SameTextNoCase(s.name, name)) return s.entries;
    return none;
}

// The comparison is exact, so another value of the role counts as not started.
bool IsStartedProcess() {
    const char *role = HostEnvironment(kRoleVariable);
    return role && strcmp(role, "started") == 0;
}

// The pointer leads into the loaded entries and dies with them at ForgetDesktop. The first line
// with the name wins.
const std::string *DesktopVariable(const std::string &name) {
    for (const DesktopEntry &e : DesktopSection("environment"))
        if (SameTextNoCase(e.key, name)) return &e.value;
    return nullptr;
}

// Looks at the state directly and does not start a load, so before the desktop is loaded it finds
// nothing. The pointer is invalid once a drive is added or the desktop is forgotten.
const Drive *FindDrive(char letter) {
    char upper = (char)toupper((unsigned char)letter);
    for (const Drive &d : State().desktop.drives)
        if (d.letter == upper) return &d;
    return nullptr;
}

const char *HostEnvironment(const char *name) {
    size_t n = strlen(name);
    // Testing for '=' right after the name keeps W32_DESKTOP from matching a longer name such as
    // W32_DESKTOP2. The result points into the environment itself and is not a copy.
    for (char **e = environ; e && *e; ++e)
        if (strncmp(*e, name, n) == 0 && (*e)[n] == '=') return *e + n + 1;
    return nullptr;
}

void RegisterReset(void (*reset)()) { ResetRoutines().push_back(reset); }

// ---- For the test interface ----------------------------------------------------
void ForgetDesktop() {
    for (void (*reset)() : ResetRoutines()) reset();
    State() = DesktopState();
}

void LoadDesktopText(const std::string &text, const std::string &file, const std::string &baseDir) {
    ForgetDesktop();
    Load(text, file, baseDir);
}

}  // namespace w32
