/*
 * Gives a test a directory tree that stands for the drives of a Windows desktop, and runs host
 * programs on it as child processes. BuildSetup lays sources and a manifest under src/ and has the
 * setup file built from them. Start writes desktop.ini, forks, and hands the child its files
 * through W32_ environment variables; Wait polls the child and its process group, then reads back
 * the error text and the transcript. Start and Wait need the same transcript name, since Wait
 * finds both outputs by it. The object holds just the root path; the rest of the state lives on
 * disk.
 */
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace support {

// The test's name as a directory name: a parameterised case's too.
static std::string TestName() {
    // Null while no test is running, for example in global set-up; a fixed name stands in then.
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
    // A slash would nest directories: Uninstall/RefusedLogs.ChangeNothing/0 becomes
    // Uninstall_RefusedLogs.ChangeNothing_0.
    for (char &c : name)
        if (!isalnum((unsigned char)c) && c != '.' && c != '-') c = '_';
    return name;
}

// The root depends on the test's name alone, so a second Sandbox in the same test gets the same
// root and wipes the first one's files.
Sandbox::Sandbox() : root_(std::string(SUPPORT_SANDBOXES) + "/" + TestName()) {
    RemoveTree(root_);
    MakeDirs(root_ + "/c/WINDOWS/SYSTEM");
    MakeDirs(root_ + "/c/TEMP");
    MakeDirs(root_ + "/d");
}

Sandbox::~Sandbox() {
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    // With no running test or no result there is no proof of a pass, so the tree is kept as for a
    // failure.
    bool failed = info == nullptr || info->result() == nullptr || info->result()->Failed();
    const char *keep = secure_getenv("SETUP_KEEP_SANDBOXES");
    if (!failed && !(keep && *keep)) RemoveTree(root_);
}

std::string Sandbox::Host(const std::string &relative) const { return root_ + "/" + relative; }

std::string Sandbox::HostOfWindowsPath(const std::string &windowsPath) const {
    if (windowsPath.size() < 2 || windowsPath[1] != ':') return "";
    std::string relative(1, (char)tolower((unsigned char)windowsPath[0]));
    for (size_t i = 2; i < windowsPath.size(); ++i) relative += windowsPath[i] == '\\' ? '/' : windowsPath[i];
    return Host(relative);
}

void Sandbox::Write(const std::string &relative, const std::string &content) const {
    WriteFile(Host(relative), content);
}

void Sandbox::MakeDir(const std::string &relative) const { MakeDirs(Host(relative)); }

std::string Sandbox::Read(const std::string &relative) const { return ReadFile(Host(relative)); }

bool Sandbox::Exists(const std::string &relative) const { return support::Exists(Host(relative)); }

std::vector<std::string> Sandbox::List(const std::string &relative) const { return ListDirectory(Host(relative)); }

// Looks the path up in c.created, whose lines are a time, a tab and a path. Case is ignored, as
// Windows does for file names, and the last matching line wins.
long long Sandbox::CreationSeconds(const std::string &relative) const {
    std::ifstream in(Host("c.created"));
    std::string line;
    long long found = -1;
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::string path = line.substr(tab + 1);
        // The time counts 100 ns steps from 1601; dividing gives seconds, and 11644473600 is the
        // distance to 1970. So 116444736000000000 gives 0.
        if (strcasecmp(path.c_str(), relative.c_str()) == 0)
            found = (long long)(std::stoull(line.substr(0, tab)) / 10000000ULL) - 11644473600LL;
    }
    return found;
}

bool Sandbox::BuildSetup(const Product &product, std::string *error, const std::string &relative) const {
    if (!product.sound.empty()) Write("src/SOUND.WAV", product.sound);
    for (const ProductFile &file : product.files) Write("src/" + file.name, file.content);
    Write("src/manifest.ini", ManifestOf(product));
    std::string target = Host(relative);
    // Host always puts a slash into the target, so rfind finds one.
    MakeDirs(target.substr(0, target.rfind('/')));
    if (!BuildSetupFile(Host("src/manifest.ini"), SetupProgram(), ProbeProgram(), target, error,
                        product.uninstaller ? UninstallerProgram() : ""))
        return false;
    // Start executes this file directly, so it needs the execute bits.
    chmod(target.c_str(), 0755);
    return true;
}

// After a refused build the result is a default one: status -1 and an empty transcript.
RunResult Sandbox::Install(const Product &product, const DesktopFile &desktop) const {
    std::string error;
    if (!BuildSetup(product, &error)) {
        ADD_FAILURE() << error;
        return RunResult();
    }
    return RunSetup(desktop);
}

// A null commandLine means that W32_CMDLINE is not set at all, which differs from an empty one.
// desktop.ini is shared by the whole sandbox, so a second start rewrites it; transcript and error
// file are apart when the transcript names differ.
int Sandbox::Start(const std::string &program, const std::string *commandLine, const DesktopFile &desktop,
                   const std::string &transcript) const {
    std::string desktopPath = Host("desktop.ini");
    WriteFile(desktopPath, desktop.Text());
    std::string transcriptPath = Host(transcript);
    // Without this, a run that writes no transcript would be judged by the previous run's.
    unlink(transcriptPath.c_str());
    std::string errorsPath = transcriptPath + ".stderr";
    // A program that the run starts may outlive the program that started it: it
    // becomes the test's child, so that Wait can see it end.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);  // one group with the programs it starts, ended together on a timeout
        if (chdir(root_.c_str()) != 0) _exit(126);
        setenv("W32_DESKTOP", desktopPath.c_str(), 1);
        setenv("W32_TRANSCRIPT", transcriptPath.c_str(), 1);
        // These could be inherited from the environment of the test itself and would then steer
        // the run.
        unsetenv("W32_ROLE");
        unsetenv("W32_CLOCK_START_MS");
        if (commandLine != nullptr)
            setenv("W32_CMDLINE", commandLine->c_str(), 1);
        else
            unsetenv("W32_CMDLINE");
        // Standard output and standard error go to the same file; Wait returns both as errors.
        int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errors >= 0) {
            dup2(errors, 1);
            dup2(errors, 2);
            close(errors);
        }
        execl(program.c_str(), program.c_str(), (char *)nullptr);
        // Reached only when execl failed; the test sees status 127, or 126 when the directory
        // could not be entered.
        _exit(127);
    }
    return (int)pid;
}

// Waits for the program first and then for the rest of its group, both against one deadline. The
// output files are read after that, so no member of the group is still writing them.
RunResult Sandbox::Wait(int pid, const std::string &transcript, int timeoutSeconds) const {
    RunResult result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) {
            status = -1;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // The negative pid addresses the whole group, so programs that the child started end
            // too.
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The programs it started and that outlived it end by themselves, until the deadline.
    while (!result.timedOut && waitpid(-pid, nullptr, WNOHANG) >= 0) {
        // waitpid gives 0 while members still run and -1 once none is left, which ends the loop.
        if (std::chrono::steady_clock::now() >= deadline) {
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(-pid, SIGKILL);  // whatever is left of it on a timeout
    while (waitpid(-pid, nullptr, 0) > 0) {
    }
    // The status stays -1 after a signal, a failed wait or a timeout, even when the first program
    // had exited with 0 and a later one hung.
    if (!result.timedOut && status >= 0 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    std::string transcriptPath = Host(transcript);
    result.errors = ReadFile(transcriptPath + ".stderr");
    result.transcript = ReadTranscript(transcriptPath);
    return result;
}

RunResult Sandbox::RunSetup(const DesktopFile &desktop, int timeoutSeconds) const {
    return Wait(StartSetup(desktop, "transcript.jsonl"), "transcript.jsonl", timeoutSeconds);
}

// Two setups at once need different transcript names, or they would share one transcript and one
// error file.
int Sandbox::StartSetup(const DesktopFile &desktop, const std::string &transcript) const {
    return Start(Host("d/SETUP.EXE"), nullptr, desktop, transcript);
}

// The first word takes the place of the program's name, as in a Windows command line: arguments
// "/x" give "PROGRAM.EXE /x".
RunResult Sandbox::RunProgram(const std::string &hostProgram, const std::string &arguments, const DesktopFile &desktop,
                              int timeoutSeconds) const {
    std::string commandLine = "PROGRAM.EXE";
    if (!arguments.empty()) commandLine += " " + arguments;
    return Wait(Start(hostProgram, &commandLine, desktop, "transcript.jsonl"), "transcript.jsonl", timeoutSeconds);
}

}  // namespace support
