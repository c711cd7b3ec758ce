/*
 * Builds the text of a desktop file from sections of lines and writes the scripted user's rules
 * into it. The constructor puts in the standard values, which Set can replace later, while Add
 * only appends. UsualDesktop turns the steps of a UsualPath into "user" rules, then adds the
 * answers to reporting boxes, and UsualDesktopWith puts a case's own rules and faults after those.
 * Text gives the result, with sections in the order they were first used.
 */
#include "tests/support/desktop.h"

#include <cctype>

namespace support {

DesktopFile::DesktopFile() {
    Set("desktop", "screen", "1024x768");
    Set("desktop", "drive C", "c");
    Set("desktop", "drive D", "d");
    Set("desktop", "windows", "C:\\WINDOWS");
    Set("desktop", "system", "C:\\WINDOWS\\SYSTEM");
    Set("desktop", "temp", "C:\\TEMP");
    Set("desktop", "program", "D:\\SETUP.EXE");
    Set("desktop", "version setup", "0xC0000A04");
    Set("desktop", "version probe", "0xC0000A04");
}

// Section names must match exactly, case included. Equal lines are kept side by side, which suits
// rules and faults.
DesktopFile &DesktopFile::Add(const std::string &section, const std::string &line) {
    for (auto &s : sections_) {
        if (s.first == section) {
            s.second.push_back(line);
            return *this;
        }
    }
    sections_.push_back({section, {line}});
    return *this;
}

namespace {

std::string Lower(std::string text) {
    for (char &c : text) c = (char)tolower((unsigned char)c);
    return text;
}

// A line without '=' counts as a key as a whole, since substr then runs to the end. "drive C = c"
// gives "drive c".
std::string KeyOf(const std::string &line) {
    std::string key = line.substr(0, line.find('='));
    while (!key.empty() && key.back() == ' ') key.pop_back();
    return Lower(key);
}

}  // namespace

DesktopFile &DesktopFile::Set(const std::string &section, const std::string &key, const std::string &value) {
    std::string line = key + " = " + value;
    for (auto &s : sections_) {
        if (s.first != section) continue;
        for (std::string &existing : s.second) {
            if (KeyOf(existing) == Lower(key)) {
                // The new line takes the old one's place, so the order of the section stays the
                // same.
                existing = line;
                return *this;
            }
        }
    }
    return Add(section, line);
}

std::string DesktopFile::Text() const {
    std::string text;
    for (const auto &s : sections_) {
        text += "[" + s.first + "]\n";
        for (const std::string &line : s.second) text += line + "\n";
    }
    return text;
}

// Only backslashes are doubled, so C:\APP becomes C:\\APP; a double quote passes through
// unchanged.
std::string ScriptText(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string TypeDirectory(const std::string &directory) {
    return "type 1006 \"" + ScriptText(directory) + "\" ; click 1";
}

void AnswerReports(DesktopFile &desktop) {
    for (const char *title : {"Setup Failed", "No application", "Destination Check", "Installation Failed",
                              "Install Suspended", "Setup Error"})
        desktop.User(std::string("on box \"") + title + "\" : answer OK");
    // This rule names the box's text as well as its title, so it leaves other "Setup Problem"
    // boxes to the test.
    desktop.User("on box \"Setup Problem\" \"User canceled setup.\" : answer OK");
}

DesktopFile UsualDesktop(const UsualPath &path) {
    DesktopFile desktop;
    auto step = [&desktop](const std::string &event, const std::string &actions) {
        if (!actions.empty()) desktop.User("on " + event + " : " + actions);
    };
    step("dialog MYLICCHK", path.license);
    step("dialog MYWINCHK", path.windowsCheck);
    step("dialog MYSELDIR", path.location);
    // The emptiness check comes before "answer " is put in front; otherwise an empty step would
    // still reach step() as text and make a rule.
    step("box \"Create Query\"", path.createQuery.empty() ? "" : "answer " + path.createQuery);
    step("dialog MYGRPSEL", path.group);
    step("box \"Setup Completed\"", path.completed.empty() ? "" : "answer " + path.completed);
    if (path.answerReports) AnswerReports(desktop);
    return desktop;
}

DesktopFile UsualDesktop(const std::string &directory, const std::string &afterNext) {
    UsualPath path;
    path.location = TypeDirectory(directory) + (afterNext.empty() ? "" : " ; " + afterNext);
    return UsualDesktop(path);
}

DesktopFile UsualDesktopWith(const std::vector<std::string> &rules, const std::vector<std::string> &faults) {
    DesktopFile desktop = UsualDesktop();
    for (const std::string &rule : rules) desktop.User(rule);
    for (const std::string &fault : faults) desktop.Fault(fault);
    return desktop;
}

}  // namespace support
