// Windows paths: made absolute, mapped to the host's directories with names found
// without regard to case, and matched against the desktop's patterns.
#include "desktop/desktop.h"
#include "desktop/text.h"

#include <sys/stat.h>

namespace w32 {
namespace {

bool HasDrive(const std::string &p) { return p.size() >= 2 && p[1] == ':' && isalpha((unsigned char)p[0]); }

// Empty parts are dropped, so leading, doubled and trailing backslashes vanish: "\a\\b\" gives "a"
// and "b".
std::vector<std::string> Components(const std::string &path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('\\', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

// The platform ignores trailing periods and blanks of a name ("APP." is "APP").
std::string StoredName(const std::string &component) {
    if (component == "." || component == "..") return component;
    size_t end = component.find_last_not_of(". ");
    // A name made only of periods and blanks is kept whole, so "..." never becomes an empty
    // component.
    return end == std::string::npos ? component : component.substr(0, end + 1);
}

// Uses lstat, so a symbolic link counts as an entry even when its target is gone.
bool HostEntryExists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The name of the host directory's entry that matches name without regard to
// case, or empty.
std::string FindEntryNoCase(const std::string &dir, const std::string &name) {
    // The exact spelling wins before the index is asked; this decides between "App" and "APP" when
    // the host holds both.
    if (HostEntryExists(dir + "/" + name)) return name;
    return IndexedEntryNoCase(dir, name);
}

// Only '*' is special, and it also crosses backslashes: "C:\*.txt" matches "C:\a\b.txt".
bool GlobMatch(const char *pattern, const char *text) {
    while (*pattern) {
        if (*pattern == '*') {
            while (*pattern == '*') ++pattern;
            if (!*pattern) return true;
            // The empty tail need not be tried: the pattern now starts with a character other than
            // '*', which needs one character of text.
            for (const char *t = text; *t; ++t)
                if (GlobMatch(pattern, t)) return true;
            return false;
        }
        if (!*text || UpperAnsi(*pattern) != UpperAnsi(*text)) return false;
        ++pattern;
        ++text;
    }
    return *text == '\0';
}

std::string Slashes(std::string p) {
    for (char &c : p)
        if (c == '/') c = '\\';
    return p;
}

}  // namespace

// With the current directory "C:\APPS", "x" gives "C:\APPS\x", "\x" gives "C:\x" and "D:x" gives
// "D:\x".
std::string FullWinPath(const std::string &winPath) {
    std::string p = Slashes(winPath);
    if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') return p;  // network names are left alone
    const std::string &current = TheDesktop().currentDir;
    char drive = HasDrive(current) ? UpperAnsi(current[0]) : 'C';
    std::string rest = p;
    if (HasDrive(p)) {
        drive = UpperAnsi(p[0]);
        rest = p.substr(2);
    }
    std::string base;
    if (rest.empty() || rest[0] != '\\') {
        // Relative: against the current directory when it is on that drive.
        if (HasDrive(current) && UpperAnsi(current[0]) == drive) base = current.substr(2);
    }
    std::vector<std::string> parts;
    for (const std::string &part : Components(base + "\\" + rest)) {
        if (part == ".") continue;
        if (part == "..") {
            // At the root ".." is dropped, so the result cannot climb above its drive.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string full = std::string(1, drive) + ":\\";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) full += '\\';
        full += parts[i];
    }
    return full;
}

// True means only that the drive is known, not that the file exists. On false, as for a network
// name, hostPath is left untouched.
bool HostPath(const std::string &winPath, std::string &hostPath) {
    std::string full = FullWinPath(winPath);
    if (!HasDrive(full)) return false;
    const Drive *drive = FindDrive(full[0]);
    if (!drive) return false;
    std::string host = drive->hostDir;
    // After the first name that is not found, the rest are appended as spelled, without lookups.
    // If only "Apps" exists, "C:\APPS\New\x" ends in "/Apps/New/x".
    bool matching = true;
    for (const std::string &component : Components(full.substr(2))) {
        std::string name = StoredName(component);
        if (matching) {
            std::string found = FindEntryNoCase(host, name);
            if (found.empty())
                matching = false;
            else
                name = found;
        }
        host += "/" + name;
    }
    hostPath = host;
    return true;
}

std::string HostPathOrEmpty(const std::string &winPath) {
    std::string host;
    return HostPath(winPath, host) ? host : std::string();
}

bool WinPathMatches(const std::string &pattern, const std::string &winPath) {
    std::string p = Slashes(pattern);
    std::string path = winPath;
    // Other subjects, such as a call's name, are matched as they stand; FullWinPath would turn
    // them into paths.
    bool isPath = HasDrive(path) || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
    if (isPath) {
        path = FullWinPath(path);
        if (HasDrive(p) && p.find("..") == std::string::npos) p = FullWinPath(p);
    }
    return GlobMatch(p.c_str(), path.c_str());
}

}  // namespace w32
