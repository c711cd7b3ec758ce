/*
 * Works on the host's files through POSIX calls, with '/' paths, and reads dates and INI values
 * out of plain text. Reading something absent gives an empty or default result, while a file that
 * cannot be written fails the test and a temporary directory that cannot be made stops the
 * program. NewDirectory records each directory it makes, and an exit handler removes them with
 * RemoveTree.
 */
#include "tests/support/host_files.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace support {

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// A bare name has the parent "."; "/x" gives an empty text, for which MakeDirs makes nothing.
static std::string ParentOf(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

void WriteFile(const std::string &path, const std::string &content) {
    MakeDirs(ParentOf(path));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), (std::streamsize)content.size());
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

void MakeDirs(const std::string &path) {
    std::string partial = !path.empty() && path[0] == '/' ? "/" : "";
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        partial += part;
        // The result is not looked at, since mkdir also fails for the leading directories that
        // already exist.
        mkdir(partial.c_str(), 0755);
        partial += "/";
    }
}

void RemoveTree(const std::string &path) {
    struct stat status;
    // lstat looks at a link itself, so a link to a directory is unlinked and the contents of its
    // target stay.
    if (lstat(path.c_str(), &status) != 0) return;
    if (!S_ISDIR(status.st_mode)) {
        unlink(path.c_str());
        return;
    }
    // The contents go first because rmdir removes only an empty directory.
    for (const std::string &name : ListDirectory(path)) RemoveTree(path + "/" + name);
    rmdir(path.c_str());
}

bool Exists(const std::string &path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

std::vector<std::string> ListDirectory(const std::string &path) {
    std::vector<std::string> names;
    if (DIR *dir = opendir(path.c_str())) {
        while (dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order, so sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

static std::vector<std::string> &MadeDirectories() {
    static std::vector<std::string> made;
    return made;
}

// The process that made the directories; a death test's child, which leaves
// through exit() too, must not remove what its parent goes on using.
static pid_t maker = 0;

static void RemoveMadeDirectories() {
    if (getpid() != maker) return;
    for (const std::string &dir : MadeDirectories()) RemoveTree(dir);
}

std::string NewDirectory(const std::string &tag) {
    // This call constructs the list before the handler is registered. Exit undoes things in
    // reverse order, so the handler still finds the list alive.
    if (MadeDirectories().empty()) {
        maker = getpid();
        std::atexit(RemoveMadeDirectories);
    }
    // Not getenv: in a program of the desktop the layer answers it from the desktop.
    const char *temp = secure_getenv("TMPDIR");
    std::string pattern = std::string(temp != nullptr && *temp ? temp : "/tmp") + "/setup-" + tag + "-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer that ends in a
    // zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        perror("mkdtemp");
        abort();
    }
    MadeDirectories().push_back(name.data());
    return name.data();
}

HostTimes TimesOf(const std::string &path) {
    HostTimes times;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return times;
    times.present = true;
    times.modified = st.st_mtime;
    times.accessed = st.st_atime;
    times.inode = (long long)st.st_ino;
    times.changed = st.st_ctime;
    return times;
}

long long UtcSeconds(const std::string &text) {
    struct tm t = {};
    sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec);
    // struct tm counts years from 1900 and months from 0, so 1998-05 becomes 98 and 4. timegm then
    // reads the fields as UTC, whatever the host's time zone.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    return (long long)timegm(&t);
}

static std::string Lower(std::string text) {
    for (char &c : text) c = (char)tolower((unsigned char)c);
    return text;
}

// The carriage return is among the blanks because getline leaves it on lines that end in CR LF.
static std::string Trimmed(const std::string &text) {
    size_t begin = text.find_first_not_of(" \t\r");
    size_t end = text.find_last_not_of(" \t\r");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// The first match wins, and a section that appears twice is searched both times. The line is split
// at its first '=', so "a=b=c" gives "b=c" for the key a.
std::string IniValue(const std::string &text, const std::string &section, const std::string &key) {
    std::istringstream in(text);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = Trimmed(line);
        if (!line.empty() && line[0] == '[') {
            inSection = Lower(line) == "[" + Lower(section) + "]";
        } else if (inSection) {
            size_t eq = line.find('=');
            if (eq != std::string::npos && Lower(Trimmed(line.substr(0, eq))) == Lower(key))
                return Trimmed(line.substr(eq + 1));
        }
    }
    return "";
}

}  // namespace support
