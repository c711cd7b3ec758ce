// The harness of the scenario tests: each test gets a sandbox directory that
// holds the drives of its desktop, builds a real setup file with the real
// mksetup, writes a desktop file, runs the real setup (or verprobe) on it and
// reads the transcript that the run wrote. The sandbox of a failed test stays, for
// a look at what the run left; a passed test's is removed (setup files of a
// sanitizer build take tens of megabytes each), unless SETUP_KEEP_SANDBOXES is set.
#ifndef TESTS_SUPPORT_SANDBOX_H
#define TESTS_SUPPORT_SANDBOX_H

#include <string>
#include <vector>

#include "tests/support/desktop.h"
#include "tests/support/host_files.h"
#include "tests/support/setup_file.h"
#include "tests/support/transcript.h"

namespace support {

struct RunResult {
    int status = -1;  // the process's exit status, -1 when it did not exit
    bool timedOut = false;
    std::string errors;  // what it wrote to standard error
    Transcript transcript;
};

// A fresh directory for the running test (its old content removed), under the
// build tree, named for the test.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox &) = delete;
    Sandbox &operator=(const Sandbox &) = delete;
    const std::string &Root() const { return root_; }
    // The host path of a path relative to the sandbox ("c/WINDOWS/X.INI").
    std::string Host(const std::string &relative) const;
    // The host path of a Windows path on drive C or D of the standard desktop.
    std::string HostOfWindowsPath(const std::string &windowsPath) const;
    void Write(const std::string &relative, const std::string &content) const;
    void MakeDir(const std::string &relative) const;
    std::string Read(const std::string &relative) const;
    bool Exists(const std::string &relative) const;
    // The names in a directory, sorted; empty when it does not exist.
    std::vector<std::string> List(const std::string &relative) const;
    // The creation time that the desktop keeps for a file of drive C, in UTC
    // seconds; -1 when it keeps none. relative is the path below the drive's
    // directory.
    long long CreationSeconds(const std::string &relative) const;

    // Writes the product's sources and manifest under src/ and builds the setup
    // file with mksetup at the relative path; false with the tool's words in
    // *error when it refused.
    bool BuildSetup(const Product &product, std::string *error, const std::string &relative = "d/SETUP.EXE") const;
    // Builds D:\SETUP.EXE of the product and runs it on the desktop: the usual
    // scenario. A refused build fails the test and runs nothing.
    RunResult Install(const Product &product, const DesktopFile &desktop) const;

    // Runs setup (the program of the desktop) on the desktop file.
    RunResult RunSetup(const DesktopFile &desktop, int timeoutSeconds = 60) const;
    // Runs another program of the desktop as its first program, with the command
    // line text that follows the program's name.
    RunResult RunProgram(const std::string &hostProgram, const std::string &arguments, const DesktopFile &desktop,
                         int timeoutSeconds = 60) const;
    // Starts setup without waiting, for tests that need two programs at once;
    // the pid for Wait.
    int StartSetup(const DesktopFile &desktop, const std::string &transcript) const;
    RunResult Wait(int pid, const std::string &transcript, int timeoutSeconds = 60) const;

private:
    int Start(const std::string &program, const std::string *commandLine, const DesktopFile &desktop,
              const std::string &transcript) const;
    std::string root_;
};

}  // namespace support

#endif
