// What the copy-pass scenarios share: the user's usual way through the dialogs,
// and reading back what a run left on the drives (INI values, the log, times).
#ifndef SCENARIO_TEST_COPY_SUPPORT_H
#define SCENARIO_TEST_COPY_SUPPORT_H

#include <sys/stat.h>

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace copytest {

// Bytes that do not compress, so the program spans several output chunks.
inline std::string Noise(size_t size, unsigned seed) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; i++) {
        seed = seed * 1103515245u + 12345u;
        text[i] = (char)(seed >> 23);
    }
    return text;
}

inline scenario::ProductFile File(const std::string &name, const std::string &content, const std::string &destination,
                 const std::string &package = "common", const std::string &title = "",
                 const std::string &date = "1996-05-17 14:30:00") {
    scenario::ProductFile file;
    file.name = name;
    file.content = content;
    file.destination = destination;
    file.package = package;
    file.title = title;
    file.date = date;
    return file;
}

// A script's quoted text: backslashes doubled.
inline std::string Escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// Accept the license, Next in the Windows check, the directory typed in the
// location dialog, OK to create it, Skip in the group dialog and OK to the
// completion box and to every box that only reports.
// OK to the boxes that only report, which have that one button.
inline void AnswerReports(scenario::DesktopFile &desktop) {
    for (const char *title : {"Setup Failed", "No application", "Destination Check", "Installation Failed",
                              "Install Suspended", "Setup Error"})
        desktop.User(std::string("on box \"") + title + "\" : answer OK");
    desktop.User("on box \"Setup Problem\" \"User canceled setup.\" : answer OK");
}

// A refused directory leaves the location dialog open: afterNext is what the user
// does there next (a click on a dialog that is gone does nothing).
inline scenario::DesktopFile UsualDesktop(const std::string &appDir = "C:\\APP", const std::string &afterNext = "") {
    scenario::DesktopFile desktop;
    desktop.User("on dialog MYLICCHK : click 1")
        .User("on dialog MYWINCHK : click 1")
        .User("on dialog MYSELDIR : type 1006 \"" + Escaped(appDir) + "\" ; click 1" +
              (afterNext.empty() ? "" : " ; " + afterNext))
        .User("on box \"Create Query\" : answer OK")
        .User("on dialog MYGRPSEL : click 5")
        .User("on box \"Setup Completed\" : answer OK");
    AnswerReports(desktop);
    return desktop;
}

// The usual desktop with a case's further rules and faults.
inline scenario::DesktopFile UsualDesktopWith(const std::vector<std::string> &rules,
                                              const std::vector<std::string> &faults) {
    scenario::DesktopFile desktop = UsualDesktop();
    for (const std::string &rule : rules)
        desktop.User(rule);
    for (const std::string &fault : faults)
        desktop.Fault(fault);
    return desktop;
}

// The value of a key in an INI file's text, sections and keys without regard to
// case; "" when absent.
inline std::string IniValue(const std::string &text, const std::string &section, const std::string &key) {
    auto lower = [](std::string s) {
        for (char &c : s)
            c = (char)tolower((unsigned char)c);
        return s;
    };
    auto trim = [](std::string s) {
        size_t b = s.find_first_not_of(" \t\r");
        size_t e = s.find_last_not_of(" \t\r");
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    std::istringstream in(text);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = trim(line);
        if (!line.empty() && line[0] == '[') {
            inSection = lower(line) == "[" + lower(section) + "]";
        } else if (inSection) {
            size_t eq = line.find('=');
            if (eq != std::string::npos && lower(trim(line.substr(0, eq))) == lower(key))
                return trim(line.substr(eq + 1));
        }
    }
    return "";
}

// The UTC seconds of "YYYY-MM-DD HH:MM:SS", the way an entry's DOS date and time
// become a file time, read as they stand.
inline long long UtcSeconds(const std::string &text) {
    struct tm t = {};
    sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec);
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    return (long long)timegm(&t);
}

// A host file's modification and access times, in seconds.
struct HostTimes {
    bool present = false;
    long long modified = 0;
    long long accessed = 0;
    long long inode = 0;
    long long changed = 0;
};

inline HostTimes TimesOf(const std::string &hostPath) {
    HostTimes times;
    struct stat st;
    if (::stat(hostPath.c_str(), &st) != 0)
        return times;
    times.present = true;
    times.modified = st.st_mtime;
    times.accessed = st.st_atime;
    times.inode = (long long)st.st_ino;
    times.changed = st.st_ctime;
    return times;
}

// The creation time that the desktop keeps for a file of drive C, in UTC seconds;
// -1 when it keeps none. relative is the host path below the drive's directory.
inline long long CreationSeconds(const scenario::Sandbox &sandbox, const std::string &relative) {
    std::ifstream in(sandbox.Host("c.created"));
    std::string line;
    long long found = -1;
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        std::string path = line.substr(tab + 1);
        if (strcasecmp(path.c_str(), relative.c_str()) == 0)
            found = (long long)(std::stoull(line.substr(0, tab)) / 10000000ULL) - 11644473600LL;
    }
    return found;
}

// The message boxes of a run as "title|text" lines, for whole-sequence checks.
inline std::vector<std::string> Boxes(const scenario::Transcript &transcript) {
    std::vector<std::string> boxes;
    for (const scenario::Event *box : transcript.All("box"))
        boxes.push_back(box->Text("title") + "|" + box->Text("text"));
    return boxes;
}

// Text with LF line ends turned into CR LF, as the log is written.
inline std::string Crlf(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

}  // namespace copytest

#endif
