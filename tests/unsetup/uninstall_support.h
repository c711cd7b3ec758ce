// What the uninstaller's tests share: the desktop as a person sees it (files,
// INI contents, the shell's groups and items), installs by the real setup with
// the group made, and runs of the real unsetup from the application directory.
#ifndef TESTS_UNSETUP_UNINSTALL_SUPPORT_H
#define TESTS_UNSETUP_UNINSTALL_SUPPORT_H

#include <map>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace unsetuptest {

// Every file of drive C with its content, INI files as their sections that hold
// keys (so a section left empty counts as none), and the shell's state lines.
struct DesktopState {
    std::map<std::string, std::string> files;
    std::vector<std::string> shell;
};
DesktopState StateOf(const support::Sandbox &sandbox);
// The differences, one a line, for a failure message; empty when the same.
std::string Differences(const DesktopState &before, const DesktopState &after);

// The shell's state before any run: the groups Accessories and StartUp, and the
// further lines given ("group \"X\"", "item \"X\" \"T\" \"C:\\X.EXE\"").
void WriteShellState(const support::Sandbox &sandbox, const std::vector<std::string> &lines = {});

// Installs the product with the uninstaller into appDir, with Setup in the group
// dialog; the test fails when setup does not complete.
void InstallProduct(const support::Sandbox &sandbox, support::Product product, const std::string &appDir = "C:\\APP");

// The desktop of an uninstall run: unsetup started from outside the
// application directory (C:\TEMP\UNSETUP.EXE), Yes to its question and OK to
// its report, with a case's further rules (first, so that they win) and faults.
support::DesktopFile UninstallDesktop(const std::vector<std::string> &rules = {},
                                      const std::vector<std::string> &faults = {});
// Runs unsetup on the desktop with the log of appDir on its command line, quoted.
support::RunResult RunUninstall(const support::Sandbox &sandbox, const support::DesktopFile &desktop,
                                const std::string &appDir = "C:\\APP");

// The text of the last box with that title; "" when none.
std::string BoxText(const support::RunResult &run, const std::string &title);

// A product with an application program and help file, a System directory
// library and a Windows directory driver.
support::Product SharedProduct();

}  // namespace unsetuptest

#endif
