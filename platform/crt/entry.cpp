// The host's entry point of a program of the desktop: loads the desktop, marks the
// program's file as running, passes the command line without the program's name
// to WinMain and records the exit.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "desktop/desktop.h"
#include "kernel/files.h"

namespace {

// The command line that the layer gave a started program, else the host's
// arguments, else the arguments of the desktop's program line.
std::string WholeCommandLine(int argc, char **argv) {
    if (const char *given = w32::HostEnvironment(w32::kCommandLineVariable)) return given;
    if (argc <= 1 && !w32::TheDesktop().programArguments.empty())
        return "PROGRAM " + w32::TheDesktop().programArguments;
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i) line += ' ';
        line += argv[i];
    }
    return line;
}

// What follows the program's name (quoted or not) and the blanks after it.
std::string ArgumentsOf(const std::string &line) {
    size_t i = 0;
    if (i < line.size() && line[i] == '"') {
        size_t close = line.find('"', 1);
        i = close == std::string::npos ? line.size() : close + 1;
    } else {
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return line.substr(i);
}

}  // namespace

int main(int argc, char **argv) {
    w32::WinFile image;
    // Held for the life of the process: the desktop's other processes cannot
    // delete or overwrite the program while it runs.
    if (w32::ResolveWinPath(w32::TheDesktop().program.c_str(), image) == 0) w32::MarkRunningImage(image.host);
    std::string arguments = ArgumentsOf(WholeCommandLine(argc, argv));
    const int showNormal = 1;  // SW_SHOWNORMAL
    int code = WinMain((HINSTANCE)w32::kProgramInstance, NULL, &arguments[0], showNormal);
    w32::Record("exit", {w32::Field("code", code)});
    exit(code);
}
