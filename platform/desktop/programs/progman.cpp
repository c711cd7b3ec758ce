// The desktop's shell, a DDE server on the layer's DDE management library: it
// serves the service and topic "PROGMAN", answers the item "Groups" with one group
// name per line, and executes the group and item command language. Its groups and
// items live in a text file of the desktop, written after every change, so that a
// later run and the tests see them. The [shell] section of the desktop file says
// how it behaves (docs/shell.md). The desktop starts it as its DDE peer.
#include "desktop/desktop.h"
#include "desktop/text.h"
#include "ddeml/peer.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace w32 {
namespace {

struct ShellItem {
    std::string title;
    std::string commandLine;
};

struct ShellGroup {
    std::string name;
    std::vector<ShellItem> items;
};

struct ShellConfig {
    bool present = true;
    std::vector<std::string> initialGroups;
    std::string stateFile;
    bool replyGiven = false;
    std::string reply;
    bool finalLineBreak = true;
    uint64_t delay = 0;
    bool exitOnExitProgman = false;
    // A shell that keeps its groups as folders of this directory (Windows path),
    // each item as a link named by its title; empty for none.
    std::string folders;
    // false: requests of a group's name are not processed (a shell of folders
    // that cannot list a group over DDE).
    bool groupReplies = true;
    // Command name (lower case) to the occurrences that fail; 0 means every one.
    std::map<std::string, std::vector<uint64_t>> failures;
};

struct ShellState {
    bool started = false;
    bool running = false;
    DWORD instance = 0;
    HSZ serviceName = 0;
    HSZ groupsItem = 0;
    ShellConfig config;
    std::vector<ShellGroup> groups;
    int active = -1;                         // index of the active group, -1 for none
    int replacePosition = -1;                // where ReplaceItem left a gap for the next AddItem
    std::map<std::string, uint64_t> counts;  // commands seen, by lower-case name
    std::vector<HCONV> conversations;
};

ShellState &State() {
    static ShellState state;
    return state;
}

void Forget() { State() = ShellState(); }

const bool registered = (RegisterReset(Forget), true);

// ---- Configuration --------------------------------------------------------------

bool YesNo(const DesktopEntry &e) {
    std::string v = ToLower(e.value);
    if (v == "yes" || v == "true" || v == "on") return true;
    if (v == "no" || v == "false" || v == "off") return false;
    DesktopError("[shell] " + e.key + " wants yes or no: " + e.value);
}

// A quoted value with \r, \n, \t, \" and \\ decoded; an unquoted one as it stands.
std::string DecodeText(const std::string &value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return value;
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        char c = value[i];
        if (c == '\\' && i + 2 < value.size()) {
            char n = value[++i];
            out += n == 'r' ? '\r' : n == 'n' ? '\n' : n == 't' ? '\t' : n;
        } else {
            out += c;
        }
    }
    return out;
}

std::string DefaultStateFile() {
    const Desktop &d = TheDesktop();
    std::string base = d.baseDir.empty() ? "." : d.baseDir;
    return base + "/shell.txt";
}

std::string HostFileOf(const std::string &value) {
    if (!value.empty() && value[0] == '/') return value;
    const Desktop &d = TheDesktop();
    return (d.baseDir.empty() ? std::string(".") : d.baseDir) + "/" + value;
}

ShellConfig ReadConfig() {
    ShellConfig c;
    c.stateFile = DefaultStateFile();
    for (const DesktopEntry &e : DesktopSection("shell")) {
        std::string key = ToLower(e.key);
        std::vector<std::string> words = SplitWords(key);
        if (key == "service") {
            std::string v = ToLower(e.value);
            if (v == "absent" || v == "none" || v == "no")
                c.present = false;
            else if (v == "running" || v == "yes")
                c.present = true;
            else
                DesktopError("[shell] service wants running or absent: " + e.value);
        } else if (key == "groups") {
            c.initialGroups = SplitList(e.value);
        } else if (key == "state") {
            c.stateFile = HostFileOf(e.value);
        } else if (key == "groups reply") {
            c.replyGiven = true;
            c.reply = DecodeText(e.value);
        } else if (key == "final line break") {
            c.finalLineBreak = YesNo(e);
        } else if (key == "delay") {
            std::vector<std::string> v = SplitWords(e.value);
            if (v.empty() || v.size() > 2 || (v.size() == 2 && ToLower(v[1]) != "ms") || !ParseUnsigned(v[0], c.delay))
                DesktopError("[shell] delay wants N ms: " + e.value);
        } else if (key == "exit on exitprogman") {
            c.exitOnExitProgman = YesNo(e);
        } else if (key == "folders") {
            c.folders = FullWinPath(e.value);
        } else if (key == "group replies") {
            c.groupReplies = YesNo(e);
        } else if (words.size() == 2 && words[0] == "fail") {
            std::vector<uint64_t> &which = c.failures[words[1]];
            if (ToLower(e.value) == "always" || ToLower(e.value) == "yes") {
                which.push_back(0);
                continue;
            }
            for (const std::string &n : SplitList(e.value)) {
                uint64_t k = 0;
                if (!ParseUnsigned(n, k) || k == 0)
                    DesktopError("[shell] " + e.key + " wants always or occurrence numbers: " + e.value);
                which.push_back(k);
            }
        } else if (key != "ddeml refuses") {
            DesktopError("[shell] unknown key at line " + std::to_string(e.line) + ": " + e.key);
        }
    }
    return c;
}

// ---- The state file ---------------------------------------------------------------

// Quoted fields of one state line; the command language cannot put a double quote
// into a name, so a field ends at the next one.
bool QuotedFields(const std::string &line, size_t from, std::vector<std::string> &fields) {
    size_t i = from;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) return true;
        if (line[i] != '"') return false;
        size_t end = line.find('"', i + 1);
        if (end == std::string::npos) return false;
        fields.push_back(line.substr(i + 1, end - i - 1));
        i = end + 1;
    }
}

int FindGroup(const std::string &name) {
    ShellState &s = State();
    for (size_t i = 0; i < s.groups.size(); ++i)
        if (SameTextNoCase(s.groups[i].name, name)) return (int)i;
    return -1;
}

bool LoadState() {
    ShellState &s = State();
    std::ifstream in(s.config.stateFile);
    if (!in) return false;
    s.groups.clear();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';') continue;
        std::vector<std::string> fields;
        bool ok = false;
        if (t.compare(0, 6, "group ") == 0 && QuotedFields(t, 6, fields) && fields.size() == 1) {
            ShellGroup g;
            g.name = fields[0];
            s.groups.push_back(g);
            ok = true;
        } else if (t.compare(0, 5, "item ") == 0 && QuotedFields(t, 5, fields) && fields.size() == 3) {
            int g = FindGroup(fields[0]);
            if (g >= 0) {
                s.groups[g].items.push_back(ShellItem{fields[1], fields[2]});
                ok = true;
            }
        }
        if (!ok) DesktopError("shell state " + s.config.stateFile + " line " + std::to_string(number) + ": " + line);
    }
    return true;
}

// A shell link to a local path, as small as the format allows: the header that
// says a location part follows, and that part with an empty volume label and the
// path (the link's target).
std::string LinkTo(const std::string &path) {
    auto number = [](std::string &out, uint32_t value, int width) {
        for (int i = 0; i < width; i++) out += (char)(value >> (8 * i) & 0xFF);
    };
    const uint32_t headerSize = 0x4C, locationHeader = 0x1C, volumeSize = 0x11;
    std::string link;
    number(link, headerSize, 4);
    link += std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
    number(link, 0x2, 4);  // a location part follows
    link.resize(0x3C, '\0');
    number(link, 1, 4);  // shown normally
    link.resize(headerSize, '\0');
    uint32_t pathAt = locationHeader + volumeSize, suffixAt = pathAt + (uint32_t)path.size() + 1;
    number(link, suffixAt + 1, 4);
    number(link, locationHeader, 4);
    number(link, 1, 4);  // a volume and a local path
    number(link, locationHeader, 4);
    number(link, pathAt, 4);
    number(link, 0, 4);
    number(link, suffixAt, 4);
    number(link, volumeSize, 4);
    number(link, 3, 4);  // a fixed drive
    number(link, 0, 4);
    number(link, 0x10, 4);
    link += '\0';
    link += path + '\0';
    link += '\0';
    return link;
}

// The folders of a shell of folders, made again from its state: a folder per
// group, a link per item.
void WriteFolders() {
    ShellState &s = State();
    std::string root;
    if (s.config.folders.empty() || !HostPath(s.config.folders, root)) return;
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    std::filesystem::create_directories(root, ignored);
    for (const ShellGroup &g : s.groups) {
        std::string folder = root + "/" + g.name;
        std::filesystem::create_directories(folder, ignored);
        for (const ShellItem &item : g.items)
            std::ofstream(folder + "/" + item.title + ".lnk", std::ios::binary) << LinkTo(item.commandLine);
    }
}

void SaveState() {
    ShellState &s = State();
    WriteFolders();
    std::ostringstream out;
    out << "; The groups and program items of the desktop's shell.\n";
    for (const ShellGroup &g : s.groups) {
        out << "group \"" << g.name << "\"\n";
        for (const ShellItem &item : g.items)
            out << "item \"" << g.name << "\" \"" << item.title << "\" \"" << item.commandLine << "\"\n";
    }
    std::ofstream file(s.config.stateFile, std::ios::trunc);
    file << out.str();
    if (!file) DesktopError("cannot write the shell state " + s.config.stateFile);
}

// ---- The command language ------------------------------------------------------------

struct Command {
    std::string name;
    std::vector<std::string> args;
};

void SkipBlanks(const std::string &text, size_t &i) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
}

bool HasControl(const std::string &text) {
    for (unsigned char c : text)
        if (c < 0x20) return true;
    return false;
}

// One argument: a quoted text (which may hold blanks, commas, brackets and
// parentheses), or the text up to the next comma or closing parenthesis.
bool ParseArgument(const std::string &text, size_t &i, std::string &arg) {
    SkipBlanks(text, i);
    if (i < text.size() && text[i] == '"') {
        size_t end = text.find('"', i + 1);
        if (end == std::string::npos) return false;
        arg = text.substr(i + 1, end - i - 1);
        i = end + 1;
        SkipBlanks(text, i);
    } else {
        size_t start = i;
        while (i < text.size() && text[i] != ',' && text[i] != ')') {
            if (text[i] == '"' || text[i] == '[' || text[i] == ']' || text[i] == '(') return false;
            ++i;
        }
        arg = Trim(text.substr(start, i - start));
    }
    return !HasControl(arg);
}

// "[Name(arg, ...)]" repeated; false when the text is not well formed.
bool ParseCommands(const std::string &text, std::vector<Command> &commands) {
    size_t i = 0;
    SkipBlanks(text, i);
    if (i >= text.size()) return false;
    while (i < text.size()) {
        if (text[i] != '[') return false;
        ++i;
        SkipBlanks(text, i);
        Command c;
        while (i < text.size() && (isalnum((unsigned char)text[i]) || text[i] == '_')) c.name += text[i++];
        if (c.name.empty()) return false;
        SkipBlanks(text, i);
        if (i < text.size() && text[i] == '(') {
            ++i;
            SkipBlanks(text, i);
            if (i < text.size() && text[i] == ')') {
                ++i;
            } else {
                while (true) {
                    std::string arg;
                    if (!ParseArgument(text, i, arg)) return false;
                    c.args.push_back(arg);
                    if (i < text.size() && text[i] == ',') {
                        ++i;
                        continue;
                    }
                    if (i < text.size() && text[i] == ')') {
                        ++i;
                        break;
                    }
                    return false;
                }
            }
        }
        SkipBlanks(text, i);
        if (i >= text.size() || text[i] != ']') return false;
        ++i;
        commands.push_back(c);
        SkipBlanks(text, i);
    }
    return true;
}

bool ConfiguredToFail(const std::string &name) {
    ShellState &s = State();
    uint64_t occurrence = ++s.counts[name];
    auto it = s.config.failures.find(name);
    if (it == s.config.failures.end()) return false;
    for (uint64_t k : it->second)
        if (k == 0 || k == occurrence) return true;
    return false;
}

std::string Arg(const Command &c, size_t i) { return i < c.args.size() ? c.args[i] : std::string(); }

// The item name Program Manager makes from a command line: its file name without
// the extension.
std::string DefaultTitle(const std::string &commandLine) {
    std::string program = commandLine.substr(0, commandLine.find(' '));
    size_t slash = program.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

int FindItem(const ShellGroup &g, const std::string &title) {
    for (size_t i = 0; i < g.items.size(); ++i)
        if (SameTextNoCase(g.items[i].title, title)) return (int)i;
    return -1;
}

void CloseDown();

bool Execute(const Command &c) {
    ShellState &s = State();
    std::string name = ToLower(c.name);
    if (ConfiguredToFail(name)) return false;
    if (name == "creategroup") {
        std::string group = Arg(c, 0);
        // A group is a folder too on a shell of folders: no name a folder cannot hold.
        if (group.empty() || group.find_first_of("\\/:*?\"<>|") != std::string::npos) return false;
        int g = FindGroup(group);
        if (g < 0) {
            s.groups.push_back(ShellGroup{group, {}});
            g = (int)s.groups.size() - 1;
        }
        s.active = g;
        s.replacePosition = -1;
        return true;
    }
    if (name == "showgroup") {
        int g = FindGroup(Arg(c, 0));
        long long show = 0;
        if (g < 0 || !ParseSigned(Trim(Arg(c, 1)), show) || show < 1 || show > 8) return false;
        s.active = g;
        return true;
    }
    if (name == "additem") {
        std::string commandLine = Arg(c, 0);
        if (s.active < 0 || commandLine.empty()) return false;
        std::string title = Arg(c, 1).empty() ? DefaultTitle(commandLine) : Arg(c, 1);
        std::vector<ShellItem> &items = s.groups[s.active].items;
        int at =
            s.replacePosition >= 0 && s.replacePosition <= (int)items.size() ? s.replacePosition : (int)items.size();
        items.insert(items.begin() + at, ShellItem{title, commandLine});
        s.replacePosition = -1;
        return true;
    }
    if (name == "deleteitem" || name == "replaceitem") {
        if (s.active < 0) return false;
        std::vector<ShellItem> &items = s.groups[s.active].items;
        int i = FindItem(s.groups[s.active], Arg(c, 0));
        if (i < 0) return false;
        items.erase(items.begin() + i);
        s.replacePosition = name == "replaceitem" ? i : -1;
        return true;
    }
    if (name == "deletegroup") {
        int g = FindGroup(Arg(c, 0));
        if (g < 0) return false;
        s.groups.erase(s.groups.begin() + g);
        if (s.active == g)
            s.active = -1;
        else if (s.active > g)
            --s.active;
        return true;
    }
    if (name == "reload") {
        LoadState();
        return true;
    }
    if (name == "exitprogman") {
        if (s.config.exitOnExitProgman) DdeAfterAnswer(CloseDown);
        return true;
    }
    return false;
}

// Runs the commands in order, keeping the state file up to date after each; the
// first that fails ends the execute as not processed, and the ones before it stay
// done.
bool ExecuteText(const std::string &text) {
    std::vector<Command> commands;
    if (!ParseCommands(text, commands)) return false;
    for (const Command &c : commands) {
        bool done = Execute(c);
        SaveState();
        if (!done) return false;
    }
    return true;
}

std::string GroupsReply() {
    ShellState &s = State();
    if (s.config.replyGiven) return s.config.reply;
    std::string text;
    for (size_t i = 0; i < s.groups.size(); ++i) {
        text += s.groups[i].name;
        if (i + 1 < s.groups.size() || s.config.finalLineBreak) text += "\r\n";
    }
    return text;
}

// A group's own reply, as the shell gives it for a request of the group's name:
// a line for the group (its name, its group file, its number of items, its show
// command), then one line per item: title, command line, default directory,
// icon path, position, icon index, shortcut key and minimized flag.
std::string GroupReply(const ShellGroup &g) {
    std::string file = g.name.substr(0, 8);
    for (char &c : file)
        if (!isalnum((unsigned char)c)) c = '_';
    std::string text = "\"" + g.name + "\"," + TheDesktop().windowsDir + "\\" + ToUpperAnsi(file) + ".GRP," +
                       std::to_string(g.items.size()) + ",1\r\n";
    for (size_t i = 0; i < g.items.size(); ++i) {
        const ShellItem &item = g.items[i];
        std::string program = item.commandLine.substr(0, item.commandLine.find(' '));
        text += "\"" + item.title + "\",\"" + item.commandLine + "\",," + program + "," +
                std::to_string(16 + 75 * (i % 8)) + "," + std::to_string(16 + 62 * (i / 8)) + ",0,0,0\r\n";
    }
    return text;
}

HDDEDATA CALLBACK ShellCallback(UINT type, UINT format, HCONV conv, HSZ topic, HSZ item, HDDEDATA data, ULONG_PTR,
                                ULONG_PTR) {
    ShellState &s = State();
    switch (type) {
    case XTYP_CONNECT: return (HDDEDATA)(uintptr_t)(DdeCmpStringHandles(topic, s.serviceName) == 0);
    case XTYP_CONNECT_CONFIRM: s.conversations.push_back(conv); return 0;
    case XTYP_DISCONNECT:
        for (size_t i = 0; i < s.conversations.size(); ++i) {
            if (s.conversations[i] != conv) continue;
            s.conversations.erase(s.conversations.begin() + i);
            break;
        }
        return 0;
    case XTYP_REQUEST: {
        if (format != CF_TEXT) return 0;
        std::string text;
        if (DdeCmpStringHandles(item, s.groupsItem) == 0) {
            text = GroupsReply();
        } else {
            char name[256] = "";
            DdeQueryStringA(s.instance, item, name, sizeof name, CP_WINANSI);
            int g = FindGroup(name);
            if (g < 0 || !s.config.groupReplies) return 0;
            text = GroupReply(s.groups[g]);
        }
        return DdeCreateDataHandle(s.instance, (LPBYTE)text.c_str(), (DWORD)text.size() + 1, 0, item, CF_TEXT, 0);
    }
    case XTYP_EXECUTE: {
        DWORD size = DdeGetData(data, nullptr, 0, 0);
        std::vector<BYTE> bytes(size + 1, 0);
        DdeGetData(data, bytes.data(), size, 0);
        std::string text((const char *)bytes.data());
        return (HDDEDATA)(uintptr_t)(ExecuteText(text) ? DDE_FACK : DDE_FNOTPROCESSED);
    }
    default: return 0;
    }
}

// After ExitProgman on a desktop whose shell closes: it ends its conversations,
// withdraws its name and leaves; it does not come back in this run.
void CloseDown() {
    ShellState &s = State();
    if (!s.running) return;
    s.running = false;
    std::vector<HCONV> open = s.conversations;
    for (HCONV conv : open) DdeDisconnect(conv);
    DdeNameService(s.instance, s.serviceName, 0, DNS_UNREGISTER);
    DdeUninitialize(s.instance);
    s.instance = 0;
}

// Starts the shell of the desktop unless its [shell] section says it is absent or
// it is already running (or has already closed down) in this process.
void StartDesktopShell() {
    ShellState &s = State();
    (void)registered;
    if (s.started) return;
    s.started = true;
    s.config = ReadConfig();
    if (!s.config.present) return;
    if (LoadState()) {
        WriteFolders();
    } else {
        for (const std::string &name : s.config.initialGroups) s.groups.push_back(ShellGroup{name, {}});
        SaveState();
    }
    if (DdeInitializePeer(&s.instance, ShellCallback, CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS) !=
        DMLERR_NO_ERROR)
        DesktopError("the desktop's shell cannot start its DDE instance");
    s.serviceName = DdeCreateStringHandleA(s.instance, "PROGMAN", CP_WINANSI);
    s.groupsItem = DdeCreateStringHandleA(s.instance, "Groups", CP_WINANSI);
    SetDdeAnswerDelay(s.instance, s.config.delay);
    DdeNameService(s.instance, s.serviceName, 0, DNS_REGISTER);
    s.running = true;
}

const bool peer = (RegisterPeer(PeerService::Dde, StartDesktopShell), true);

}  // namespace
}  // namespace w32
