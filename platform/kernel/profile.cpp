// Private-profile INI files. As on the platform, the most recently used file is
// kept in a cache: writes change the cache, which is written out by the call
// with no section, key and value, or when another INI file is used. A cached file
// that was changed or replaced on the disk meanwhile is read again, and the writes
// not yet written out are made again over what it holds now. A file name
// without a full path lives in the Windows directory. Sections and keys are found
// without regard to case; lines are written "key=value" with CR LF ends, and every
// other line of the file (comments, blank lines) is kept.
#include "kernel/files.h"
#include "desktop/text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the disk held when the cache last read or wrote the file: another file
// under the name, or the same one written since, has another stamp.
struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNs = 0;
    bool operator==(const Stamp &o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modifiedNs == o.modifiedNs;
    }
};

// One write of WritePrivateProfileStringA with a section: a key's value, a
// key's deletion (no value) or the section's deletion (no key).
struct Write {
    std::string section;
    bool hasKey = false;
    std::string key;
    bool hasValue = false;
    std::string value;
};

struct Cache {
    bool loaded = false;
    std::string win;  // full Windows path of the cached file
    std::string host;
    Stamp stamp;
    std::vector<std::string> lines;
    std::vector<Write> pending;  // the writes since the file was read or written
};

Cache &TheCache() {
    static Cache cache;
    return cache;
}

// Files whose writes could not be written out when the cache turned to another
// file (held by another program at that moment): they are tried again at every
// later use of the profile functions, and taken back when used again.
std::vector<Cache> &Unwritten() {
    static std::vector<Cache> caches;
    return caches;
}

void Forget() {
    TheCache() = Cache();
    Unwritten().clear();
}
const bool registered = (w32::RegisterReset(Forget), true);

std::string IniPath(LPCSTR file) {
    std::string name = file ? file : "";
    bool absolute = (name.size() >= 2 && name[1] == ':') || (!name.empty() && (name[0] == '\\' || name[0] == '/'));
    return w32::FullWinPath(absolute ? name : w32::TheDesktop().windowsDir + "\\" + name);
}

Stamp StampOf(const std::string &host) {
    Stamp stamp;
    struct stat st;
    if (host.empty() || stat(host.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modifiedNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    return stamp;
}

// Makes one write in the cached lines; FALSE when it changed nothing.
bool ApplyWrite(Cache &c, const Write &w);

// Reads the cached file's lines from the disk, as it is now.
void ReadLines(Cache &c) {
    c.lines.clear();
    c.stamp = StampOf(c.host);
    std::istringstream in(w32::ReadHostText(c.host));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        c.lines.push_back(line);
    }
}

// A write needs the file for reading and writing: another handle (of any
// process) whose sharing denies that, or a file in use, refuses it.
DWORD HeldElsewhere(const w32::WinFile &f) {
    w32::OpenRequest request;
    request.read = request.write = true;
    if (!w32::HostExists(f.host)) return 0;
    return w32::InUseFault(f) ? ERROR_SHARING_VIOLATION : w32::SharingConflict(f.host, request);
}

// Writes a cached file; 0 or the error.
DWORD WriteOut(Cache &c) {
    if (!c.loaded || c.pending.empty()) return 0;
    if (c.host.empty()) return ERROR_PATH_NOT_FOUND;
    if (DWORD held = HeldElsewhere(w32::WinFile{c.win, c.host})) return held;
    std::string text;
    for (const std::string &line : c.lines) text += line + "\r\n";
    int fd = open(c.host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return w32::ErrorFromErrno(errno, c.host);
    ssize_t n = write(fd, text.data(), text.size());
    close(fd);
    if (n != (ssize_t)text.size()) return ERROR_DISK_FULL;
    c.pending.clear();
    c.stamp = StampOf(c.host);
    return 0;
}

void RetryUnwritten() {
    std::vector<Cache> &unwritten = Unwritten();
    for (size_t i = 0; i < unwritten.size();)
        if (WriteOut(unwritten[i]) == 0)
            unwritten.erase(unwritten.begin() + (long)i);
        else
            ++i;
}

DWORD Flush() {
    RetryUnwritten();
    return WriteOut(TheCache());
}

// A file that the disk holds otherwise than the cache last saw it is read again,
// with the writes not yet written out made over it.
void Refresh(Cache &c) {
    if (StampOf(c.host) == c.stamp) return;
    ReadLines(c);
    for (const Write &w : c.pending) ApplyWrite(c, w);
}

// Makes the file the cached one, writing out the one before; writes that cannot
// be written out now are kept for a later try.
Cache &Use(const std::string &win) {
    (void)registered;
    RetryUnwritten();
    Cache &c = TheCache();
    if (c.loaded && w32::SameTextNoCase(c.win, win)) {
        Refresh(c);
        return c;
    }
    if (WriteOut(c) != 0) Unwritten().push_back(c);
    std::vector<Cache> &unwritten = Unwritten();
    for (size_t i = 0; i < unwritten.size(); ++i) {
        if (!w32::SameTextNoCase(unwritten[i].win, win)) continue;
        c = unwritten[i];
        unwritten.erase(unwritten.begin() + (long)i);
        Refresh(c);
        return c;
    }
    c = Cache();
    c.loaded = true;
    c.win = win;
    w32::WinFile f;
    if (w32::ResolveWinPath(win.c_str(), f) == 0) c.host = f.host;
    ReadLines(c);
    return c;
}

bool SectionName(const std::string &line, std::string &name) {
    std::string t = w32::Trim(line);
    if (t.empty() || t[0] != '[') return false;
    size_t close = t.find(']');
    name = w32::Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

bool KeyValue(const std::string &line, std::string &key, std::string &value) {
    std::string t = w32::Trim(line);
    if (t.empty() || t[0] == ';') return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = w32::Trim(t.substr(0, eq));
    value = w32::Trim(t.substr(eq + 1));
    return true;
}

// The lines [begin, end) of a section's body; begin is npos when it is absent.
void FindSection(const Cache &c, const std::string &section, size_t &header, size_t &end) {
    header = std::string::npos;
    std::string name;
    for (size_t i = 0; i < c.lines.size(); ++i) {
        if (!SectionName(c.lines[i], name)) continue;
        if (header != std::string::npos) {
            end = i;
            return;
        }
        if (w32::SameTextNoCase(name, section)) header = i;
    }
    end = c.lines.size();
}

size_t FindKey(const Cache &c, size_t header, size_t end, const std::string &key) {
    std::string k, v;
    for (size_t i = header + 1; i < end; ++i)
        if (KeyValue(c.lines[i], k, v) && w32::SameTextNoCase(k, key)) return i;
    return std::string::npos;
}

// Copies a list of zero-terminated names ending with a second zero.
DWORD CopyList(const std::vector<std::string> &names, LPSTR out, DWORD size) {
    if (size < 2) {
        if (size) out[0] = '\0';
        return 0;
    }
    DWORD at = 0;
    for (const std::string &n : names) {
        if (at + n.size() + 2 > size) {
            // Too small: what fits, with the two terminators, and size - 2.
            if (at < size - 2) memcpy(out + at, n.data(), size - 2 - at);
            out[size - 2] = '\0';
            out[size - 1] = '\0';
            return size - 2;
        }
        memcpy(out + at, n.c_str(), n.size() + 1);
        at += (DWORD)n.size() + 1;
    }
    out[at] = '\0';
    return at;
}

DWORD CopyValue(const std::string &value, LPSTR out, DWORD size) {
    if (size == 0) return 0;
    size_t n = value.size() < size - 1 ? value.size() : size - 1;
    memcpy(out, value.data(), n);
    out[n] = '\0';
    return (DWORD)n;
}

std::string Unquoted(const std::string &v) {
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
    return v;
}

bool ApplyWrite(Cache &c, const Write &w) {
    size_t header, end;
    FindSection(c, w.section, header, end);
    if (!w.hasKey) {
        if (header == std::string::npos) return false;
        c.lines.erase(c.lines.begin() + (long)header, c.lines.begin() + (long)end);
        return true;
    }
    if (header == std::string::npos) {
        if (!w.hasValue) return false;
        if (!c.lines.empty() && !w32::Trim(c.lines.back()).empty()) c.lines.push_back("");
        c.lines.push_back("[" + w.section + "]");
        header = c.lines.size() - 1;
        end = c.lines.size();
    }
    size_t at = FindKey(c, header, end, w.key);
    if (!w.hasValue) {
        if (at == std::string::npos) return false;
        c.lines.erase(c.lines.begin() + (long)at);
    } else if (at != std::string::npos) {
        std::string k, v;
        KeyValue(c.lines[at], k, v);
        c.lines[at] = k + "=" + w.value;
    } else {
        // After the section's last non-blank line.
        size_t insert = end;
        while (insert > header + 1 && w32::Trim(c.lines[insert - 1]).empty()) --insert;
        c.lines.insert(c.lines.begin() + (long)insert, w.key + "=" + w.value);
    }
    return true;
}

}  // namespace

namespace w32 {
std::string ReadHostText(const std::string &host) {
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, (size_t)n);
    close(fd);
    return text;
}
}  // namespace w32

DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                                      DWORD nSize, LPCSTR lpFileName) {
    Cache &c = Use(IniPath(lpFileName));
    std::string k, v, name;
    if (!lpAppName) {
        std::vector<std::string> sections;
        for (const std::string &line : c.lines)
            if (SectionName(line, name)) sections.push_back(name);
        return CopyList(sections, lpReturnedString, nSize);
    }
    size_t header, end;
    FindSection(c, lpAppName, header, end);
    if (!lpKeyName) {
        std::vector<std::string> keys;
        if (header != std::string::npos)
            for (size_t i = header + 1; i < end; ++i)
                if (KeyValue(c.lines[i], k, v)) keys.push_back(k);
        return CopyList(keys, lpReturnedString, nSize);
    }
    size_t at = header == std::string::npos ? std::string::npos : FindKey(c, header, end, lpKeyName);
    if (at != std::string::npos) {
        KeyValue(c.lines[at], k, v);
        return CopyValue(Unquoted(v), lpReturnedString, nSize);
    }
    // The default loses its trailing blanks.
    std::string fallback = lpDefault ? lpDefault : "";
    size_t last = fallback.find_last_not_of(' ');
    fallback = last == std::string::npos ? "" : fallback.substr(0, last + 1);
    return CopyValue(fallback, lpReturnedString, nSize);
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
    char buf[64];
    if (!lpAppName || !lpKeyName) return (UINT)nDefault;
    if (GetPrivateProfileStringA(lpAppName, lpKeyName, "", buf, sizeof buf, lpFileName) == 0) return (UINT)nDefault;
    const char *p = buf;
    bool negative = *p == '-';
    if (negative) ++p;
    unsigned value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + (unsigned)(*p - '0');
    return negative ? 0u - value : value;
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
    if (!lpAppName && !lpKeyName && !lpString) {
        // Writes out the cached file; the platform answers FALSE even when it succeeds.
        DWORD error = Flush();
        SetLastError(error);
        return FALSE;
    }
    if (!lpAppName) {
        w32::Fail(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string win = IniPath(lpFileName);
    w32::WinFile f;
    DWORD error = w32::ResolveWinPath(win.c_str(), f);
    if (!error) error = w32::FaultError("ini", f.win);
    if (!error && w32::HostExists(f.host) && (w32::IsReadOnly(f) || w32::HostIsDirectory(f.host)))
        error = ERROR_ACCESS_DENIED;
    if (!error && !w32::HostIsDirectory(f.host.substr(0, f.host.rfind('/')))) error = ERROR_PATH_NOT_FOUND;
    if (!error) error = HeldElsewhere(f);
    if (error) {
        w32::Fail(error);
        return FALSE;
    }
    Write w;
    w.section = lpAppName;
    w.hasKey = lpKeyName != NULL;
    if (lpKeyName) w.key = lpKeyName;
    w.hasValue = lpString != NULL;
    if (lpString) w.value = lpString;
    Cache &c = Use(win);
    if (ApplyWrite(c, w)) c.pending.push_back(w);
    return TRUE;
}
