// The desktop file of a scenario run, and the scripted user's usual way through
// setup's dialogs.
#ifndef TESTS_SUPPORT_DESKTOP_H
#define TESTS_SUPPORT_DESKTOP_H

#include <string>
#include <utility>
#include <vector>

namespace support {

// Sections of lines, in order. The standard desktop: a 1024x768 screen, drives C
// (sandbox c/) and D (sandbox d/), C:\WINDOWS, C:\WINDOWS\SYSTEM and C:\TEMP, setup
// at D:\SETUP.EXE, both version words 0xC0000A04 (4.10, the 95/98 family).
class DesktopFile {
public:
    DesktopFile();
    // Adds a line to a section (made when missing).
    DesktopFile &Add(const std::string &section, const std::string &line);
    // Replaces the "key = ..." line of a section, or adds it.
    DesktopFile &Set(const std::string &section, const std::string &key, const std::string &value);
    // Shorthands for the sections that tests use most.
    DesktopFile &User(const std::string &rule) { return Add("user", rule); }
    DesktopFile &Fault(const std::string &rule) { return Add("faults", rule); }
    DesktopFile &Environment(const std::string &name, const std::string &value) {
        return Set("environment", name, value);
    }
    DesktopFile &Desktop(const std::string &key, const std::string &value) { return Set("desktop", key, value); }
    std::string Text() const;

private:
    std::vector<std::pair<std::string, std::vector<std::string>>> sections_;
};

// A text for a script's double quotes: backslashes doubled.
std::string ScriptText(const std::string &text);

// Typing a directory in the location dialog and Next, as a location step.
std::string TypeDirectory(const std::string &directory);

// The user's usual way through the dialogs: accept the license, Next in the
// Windows check, C:\APP typed in the location dialog and Next, OK to create it,
// Skip in the group dialog and OK to the completion box. Each step is the
// actions of one rule; an empty step gives no rule, for a test that writes its
// own.
struct UsualPath {
    std::string license = "click 1";
    std::string windowsCheck = "click 1";
    std::string location = TypeDirectory("C:\\APP");
    std::string createQuery = "OK";
    std::string group = "click 5";
    std::string completed = "OK";
    // OK to every box that only reports (see AnswerReports).
    bool answerReports = true;
};

// The standard desktop with the rules of that path.
DesktopFile UsualDesktop(const UsualPath &path = UsualPath());
// The usual path with another directory typed. A refused directory leaves the
// location dialog open: afterNext is what the user does there next (a click on a
// dialog that is gone does nothing).
DesktopFile UsualDesktop(const std::string &directory, const std::string &afterNext = "");
// The usual desktop with a case's further rules and faults.
DesktopFile UsualDesktopWith(const std::vector<std::string> &rules, const std::vector<std::string> &faults);
// OK to the boxes that only report, which have that one button.
void AnswerReports(DesktopFile &desktop);

}  // namespace support

#endif
