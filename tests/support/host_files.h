// Host files of a test: reading, writing and listing them, their times, fresh
// directories for a test's drives, and the INI values a run left in them.
#ifndef TESTS_SUPPORT_HOST_FILES_H
#define TESTS_SUPPORT_HOST_FILES_H

#include <string>
#include <vector>

namespace support {

// A file's whole content; "" when it cannot be read.
std::string ReadFile(const std::string &path);
// Writes a file, its directories made first; a failure is recorded in the test.
void WriteFile(const std::string &path, const std::string &content);
void MakeDirs(const std::string &path);
// Removes a file or a directory with everything in it.
void RemoveTree(const std::string &path);
bool Exists(const std::string &path);
// The names in a directory, sorted; empty when it does not exist.
std::vector<std::string> ListDirectory(const std::string &path);

// A new empty directory under the system's temporary directory, its name holding
// the tag; every one made is removed when the test program ends.
std::string NewDirectory(const std::string &tag);

// A host file's times in seconds, and what tells one file from its replacement.
struct HostTimes {
    bool present = false;
    long long modified = 0;
    long long accessed = 0;
    long long inode = 0;
    long long changed = 0;
};
HostTimes TimesOf(const std::string &path);

// The UTC seconds of "YYYY-MM-DD HH:MM:SS", the way an entry's DOS date and time
// become a file time, read as they stand.
long long UtcSeconds(const std::string &text);

// The value of a key in an INI file's text, sections and keys without regard to
// case; "" when absent.
std::string IniValue(const std::string &text, const std::string &section, const std::string &key);

}  // namespace support

#endif
