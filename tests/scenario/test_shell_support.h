// What the shell and whole-run scenarios share: a product with program items, a
// README and a license; the usual path up to the group dialog; and the shell's
// side of a run.
#ifndef SCENARIO_TEST_SHELL_SUPPORT_H
#define SCENARIO_TEST_SHELL_SUPPORT_H

#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace shelltest {

const char InstalledText[] = "Sample Product successfully installed.";
const char ReadmeQuestion[] = "\n\nWould you like to view\nthe README file at this time?";

// A 32-bit program and a common help file with titles, a 16-bit program with a
// title that the 32-bit package does not install, a System directory library,
// a README in the Windows directory and a license.
inline support::Product ShellProduct() {
    support::Product product;
    auto file = [](const char *name, const char *destination, const char *package, const char *role,
                   const char *title) {
        support::ProductFile f =
            support::File(name, std::string("content of ") + name + "\n", destination, package, title);
        f.role = role;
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
inline support::DesktopFile InstallDesktop(const std::string &groupAction = "click 1",
                                           const std::string &readmeAnswer = "NO") {
    support::UsualPath path;
    path.group = groupAction;
    path.completed = readmeAnswer;
    path.answerReports = false;
    return support::UsualDesktop(path);
}

// The shell's state file without its comment line.
inline std::string ShellState(const support::Sandbox &sandbox) {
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
    return "group \"" + group +
           "\"\n"
           "item \"" +
           group +
           "\" \"Sample Program\" \"C:\\APP\\SAMPLE.EXE\"\n"
           "item \"" +
           group + "\" \"Sample Help\" \"C:\\APP\\SAMPLE.HLP\"\n";
}

}  // namespace shelltest

#endif
