/*
 * Installs a sample product in a sandbox, runs the uninstaller on it and reduces the resulting
 * desktop to a form that can be compared. A test writes the shell's state first, takes a snapshot
 * with StateOf, installs, uninstalls and passes a second snapshot to Differences, where an empty
 * result means equal. INI files are normalized on the way into a snapshot, so line endings, blank
 * lines and empty sections do not count as changes. The helpers keep no state of their own;
 * everything lives in the sandbox passed in.
 */
#include "tests/unsetup/uninstall_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <sstream>

#include "tests/support/host_files.h"

namespace unsetuptest {

namespace {

std::string Lower(std::string text) {
    for (char &c : text) c = (char)tolower((unsigned char)c);
    return text;
}

// The length is tested first because size() - 4 would wrap around for a shorter path. A name that
// is nothing but ".ini" does not count.
bool IsIni(const std::string &path) { return Lower(path).size() > 4 && Lower(path).substr(path.size() - 4) == ".ini"; }

// The sections that hold keys, in order, each with its key lines.
std::string IniSections(const std::string &text) {
    // For example, "[A]\r\n[B]\r\nx=1\r\n" becomes "[B]\nx=1\n": section A has no keys and is
    // dropped.
    std::istringstream in(text);
    std::string line, section, keys, out;
    auto flush = [&]() {
        if (!keys.empty()) out += "[" + section + "]\n" + keys;
        keys.clear();
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '[') {
            flush();
            // For "[Main]" the bracket is found at 5, so 4 characters from position 1 give "Main".
            section = line.substr(1, line.find(']') - 1);
        } else {
            keys += line + "\n";
        }
    }
    // The last section has no header after it to trigger the flush.
    flush();
    return out;
}

// Directories count too: an application directory left behind is a difference.
void AddFiles(const std::string &host, const std::string &name, DesktopState *state) {
    struct stat status;
    if (stat(host.c_str(), &status) != 0) return;
    if (S_ISDIR(status.st_mode)) {
        // The trailing slash keeps a directory's key distinct from that of a file with the same
        // name.
        state->files[name + "/"] = "";
        for (const std::string &n : support::ListDirectory(host)) AddFiles(host + "/" + n, name + "/" + n, state);
        return;
    }
    std::string content = support::ReadFile(host);
    state->files[name] = IsIni(name) ? IniSections(content) : content;
}

// A file's content for a message: its start only.
std::string Shown(const std::string &content) {
    return content.size() > 200 ? content.substr(0, 200) + "..." : content;
}

}  // namespace

DesktopState StateOf(const support::Sandbox &sandbox) {
    DesktopState state;
    for (const std::string &n : support::ListDirectory(sandbox.Host("c"))) AddFiles(sandbox.Host("c/" + n), n, &state);
    // An INI file without sections is as good as none.
    for (auto it = state.files.begin(); it != state.files.end();)
        it = IsIni(it->first) && it->second.empty() ? state.files.erase(it) : std::next(it);
    std::istringstream shell(support::ReadFile(sandbox.Host("shell.txt")));
    std::string line;
    while (std::getline(shell, line))
        if (!line.empty() && line[0] != ';') state.shell.push_back(line);
    return state;
}

// Lines of the shell are compared in order, so the same groups in another sequence are a
// difference.
std::string Differences(const DesktopState &before, const DesktopState &after) {
    std::string out;
    for (const auto &f : before.files) {
        auto other = after.files.find(f.first);
        if (other == after.files.end())
            out += "gone: " + f.first + "\n";
        else if (other->second != f.second)
            out += "changed: " + f.first + ": " + other->second + "\n";
    }
    for (const auto &f : after.files)
        if (before.files.find(f.first) == before.files.end()) out += "new: " + f.first + ": " + Shown(f.second) + "\n";
    if (before.shell != after.shell) {
        out += "shell before:\n";
        for (const std::string &l : before.shell) out += "  " + l + "\n";
        out += "shell after:\n";
        for (const std::string &l : after.shell) out += "  " + l + "\n";
    }
    return out;
}

// Replaces the whole file, so it has to come before an install, whose groups would otherwise be
// lost.
void WriteShellState(const support::Sandbox &sandbox, const std::vector<std::string> &lines) {
    std::string text = "group \"Accessories\"\ngroup \"StartUp\"\n";
    for (const std::string &l : lines) text += l + "\n";
    sandbox.Write("shell.txt", text);
}

// The product is taken by value because the uninstaller is switched on here without touching the
// caller's copy.
void InstallProduct(const support::Sandbox &sandbox, support::Product product, const std::string &appDir) {
    product.uninstaller = true;
    support::UsualPath path;
    path.location = support::TypeDirectory(appDir);
    path.group = "click 1";
    support::RunResult run = sandbox.Install(product, support::UsualDesktop(path));
    ASSERT_EQ(run.transcript.ExitCode(), 0) << run.errors << run.transcript.Dump();
    ASSERT_NE(run.transcript.FirstBox("Setup Completed"), nullptr) << run.transcript.Dump();
}

support::DesktopFile UninstallDesktop(const std::vector<std::string> &rules, const std::vector<std::string> &faults) {
    support::DesktopFile desktop;
    desktop.Desktop("program", "C:\\TEMP\\UNSETUP.EXE");
    // The caller's rules go in before the standard ones. "Uninstall Problem" has no standard
    // answer, so a test that expects this box has to bring a rule for it.
    for (const std::string &rule : rules) desktop.User(rule);
    desktop.User("on box \"Uninstall\" : answer YES");
    for (const char *title : {"Uninstall Completed", "Uninstall Incomplete", "Uninstall Error"})
        desktop.User(std::string("on box \"") + title + "\" : answer OK");
    for (const std::string &fault : faults) desktop.Fault(fault);
    return desktop;
}

support::RunResult RunUninstall(const support::Sandbox &sandbox, const support::DesktopFile &desktop,
                                const std::string &appDir) {
    // The quotes keep a path with blanks, such as C:\MY APPS\ZLINSTAL.LOG, together as one
    // argument.
    return sandbox.RunProgram(support::UninstallerProgram(), "\"" + appDir + "\\ZLINSTAL.LOG\"", desktop);
}

// If several boxes have the title, the last one counts.
std::string BoxText(const support::RunResult &run, const std::string &title) {
    std::string text;
    for (const support::Event *e : run.transcript.All("box"))
        if (e->Text("title") == title) text = e->Text("text");
    return text;
}

// Covers the three destinations, application, System and Windows directory. Tests change entries
// by index, so the order matters.
support::Product SharedProduct() {
    support::Product product;
    product.files = {support::File("SAMPLE.EXE", "MZ sample program\n", "app", "32", "Sample Program"),
                     support::File("SAMPLE.HLP", "sample help\n", "app", "common", "Sample Help"),
                     support::File("SHARED.DLL", "shared library\n", "system"),
                     support::File("SAMPLE.DRV", "sample driver\n", "windows")};
    return product;
}

}  // namespace unsetuptest
