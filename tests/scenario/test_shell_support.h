// What the shell and whole-run scenarios share: a product with program items, a
// README and a license; the user's way through every dialog; and reading back
// the shell's side of a run.
#ifndef SCENARIO_TEST_SHELL_SUPPORT_H
#define SCENARIO_TEST_SHELL_SUPPORT_H

#include <string>
#include <vector>

#include "harness.h"

namespace shelltest {

const char InstalledText[] = "Sample Product successfully installed.";
const char ReadmeQuestion[] = "\n\nWould you like to view\nthe README file at this time?";

// A 32-bit program and a common help file with titles, a 16-bit program with a
// title that the 32-bit package does not install, a System directory library,
// a README in the Windows directory and a license.
inline scenario::Product ShellProduct() {
    scenario::Product product;
    auto file = [](const char *name, const char *destination, const char *package, const char *role,
                   const char *title) {
        scenario::ProductFile f;
        f.name = name;
        f.content = std::string("content of ") + name + "\n";
        f.destination = destination;
        f.package = package;
        f.role = role;
        f.title = title;
        return f;
    };
    product.files = {
        file("SAMPLE.EXE", "app", "32", "file", "Sample Program"),
        file("SAMPLE16.EXE", "app", "16", "file", "Sample Program 16"),
        file("SAMPLE.HLP", "app", "common", "file", "Sample Help"),
        file("SAMPLE.DLL", "system", "common", "file", ""),
        file("README.TXT", "windows", "common", "readme", ""),
        file("LICENSE.TXT", "app", "common", "license", ""),
    };
    return product;
}

// Through every dialog to the group dialog, where groupAction is done; the
// README question answered with readmeAnswer.
inline scenario::DesktopFile InstallDesktop(const std::string &groupAction = "click 1",
                                            const std::string &readmeAnswer = "NO") {
    scenario::DesktopFile desktop;
    desktop.User("on dialog MYLICCHK : click 1")
        .User("on dialog MYWINCHK : click 1")
        .User("on dialog MYSELDIR : type 1006 \"C:\\\\APP\" ; click 1")
        .User("on box \"Create Query\" : answer OK")
        .User("on dialog MYGRPSEL : " + groupAction)
        .User("on box \"Setup Completed\" : answer " + readmeAnswer);
    return desktop;
}

inline std::vector<const scenario::Event *> Dde(const scenario::Transcript &t, const std::string &type) {
    std::vector<const scenario::Event *> events;
    for (const scenario::Event *e : t.All("dde"))
        if (e->Text("type") == type) events.push_back(e);
    return events;
}

// The handle number of setup's main window, which owns the shell's boxes.
inline long long MainWindow(const scenario::Transcript &t) {
    const scenario::Event *window = t.First("window", "class", "MYSETUP");
    return window ? window->Number("hwnd") : -1;
}

// The texts the program set on a dialog's control, in order.
inline std::vector<std::string> ControlTexts(const scenario::Transcript &t, long long dialog, long long id) {
    std::vector<long long> controls;
    for (const scenario::Event *w : t.All("window"))
        if (w->Number("parent") == dialog && w->Number("id") == id) controls.push_back(w->Number("hwnd"));
    std::vector<std::string> texts;
    for (const scenario::Event *e : t.All("text"))
        for (long long control : controls)
            if (e->Number("hwnd") == control) texts.push_back(e->Text("text"));
    return texts;
}

// The execute commands that went out, in order.
inline std::vector<std::string> Commands(const scenario::Transcript &t) {
    std::vector<std::string> commands;
    for (const scenario::Event *e : Dde(t, "execute")) commands.push_back(e->Text("command"));
    return commands;
}

// The shell's state file without its comment line.
inline std::string ShellState(const scenario::Sandbox &sandbox) {
    if (!sandbox.Exists("shell.txt")) return "<none>";
    std::string text = sandbox.Read("shell.txt");
    return text.compare(0, 1, ";") == 0 ? text.substr(text.find('\n') + 1) : text;
}

// The commands for the product's two titled items of the 32-bit package.
inline std::vector<std::string> ItemCommands(const std::string &group) {
    return {
        "[CreateGroup(\"" + group + "\")]",
        "[ShowGroup(\"" + group + "\",1)]",
        "[DeleteItem(\"Sample Program\")]",
        "[AddItem(\"C:\\APP\\SAMPLE.EXE\",\"Sample Program\")]",
        "[DeleteItem(\"Sample Help\")]",
        "[AddItem(\"C:\\APP\\SAMPLE.HLP\",\"Sample Help\")]",
        "[ExitProgman(1)]",
    };
}

inline std::string ItemState(const std::string &group) {
    return "group \"" + group + "\"\n"
           "item \"" + group + "\" \"Sample Program\" \"C:\\APP\\SAMPLE.EXE\"\n"
           "item \"" + group + "\" \"Sample Help\" \"C:\\APP\\SAMPLE.HLP\"\n";
}

}  // namespace shelltest

#endif
