// The harness of the scenario tests: each test gets a sandbox directory that
// holds the drives of its desktop, builds a real setup file with the real
// mksetup, writes a desktop file, runs the real setup (or verprobe) on it and
// reads the transcript that the run wrote.
#ifndef SCENARIO_HARNESS_H
#define SCENARIO_HARNESS_H

#include <string>
#include <utility>
#include <vector>

namespace scenario {

// ---- The transcript -------------------------------------------------------------
// One transcript line: a flat JSON object. Strings are kept decoded, numbers and
// booleans as written.
struct Event {
    std::string line;
    std::vector<std::pair<std::string, std::string>> fields;

    bool Has(const std::string &key) const;
    // The field's text ("" when absent), as a number (0 when absent), as a flag.
    std::string Text(const std::string &key) const;
    long long Number(const std::string &key) const;
    bool Flag(const std::string &key) const;
    std::string Name() const { return Text("ev"); }
    long long Time() const { return Number("t"); }
    std::string Process() const { return Text("proc"); }
};

// Parses one line; false when it is not a flat JSON object.
bool ParseEvent(const std::string &line, Event *event);

struct Transcript {
    std::vector<Event> events;

    // Every event of that name, in order (of one process when proc is given).
    std::vector<const Event *> All(const std::string &name, const std::string &proc = "") const;
    // The first event of that name whose field key has that text; null when none.
    const Event *First(const std::string &name, const std::string &key = "", const std::string &value = "") const;
    // The first message box with that title; null when none.
    const Event *FirstBox(const std::string &title) const;
    // The titles of the message boxes, in order.
    std::vector<std::string> BoxTitles() const;
    // setup's exit code from its "exit" event; -1 when there is none.
    int ExitCode(const std::string &proc = "setup") const;
    // The first "dialog" event of that template; null when none.
    const Event *Dialog(const std::string &templateName) const;
    // The texts that the program set on the control with that id in the window
    // (dialog) hwnd, in order; with id 0 the texts of the window itself.
    std::vector<std::string> ControlTexts(long long hwnd, long long id) const;
    // The time of the first text set so; -1 when there is none.
    long long TimeOfText(long long hwnd, long long id, const std::string &text) const;
    // The whole transcript, for failure messages.
    std::string Dump() const;
};

// ---- The desktop file -----------------------------------------------------------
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
    DesktopFile &Environment(const std::string &name, const std::string &value) { return Set("environment", name, value); }
    DesktopFile &Desktop(const std::string &key, const std::string &value) { return Set("desktop", key, value); }
    std::string Text() const;

private:
    std::vector<std::pair<std::string, std::vector<std::string>>> sections_;
};

// ---- The product in a setup file ------------------------------------------------
struct ProductFile {
    std::string name;                  // the entry's file name, also the source's
    std::string content;
    std::string destination = "app";   // windows | system | app
    std::string package = "common";    // common | 16 | 32
    std::string role = "file";         // file | readme | license
    std::string title;                 // program item title, empty for none
    std::string date = "1996-05-17 14:30:00";
};

struct Product {
    std::string productName = "Sample Product";
    std::string groupName = "Sample Group";
    std::string iniFile = "SAMPLE.INI";
    std::string defaultDir = "C:\\SAMPLE";
    std::string sound;                 // the WAV file's bytes; empty: no sound
    std::vector<ProductFile> files;
};

// A small product: one 32-bit program with a title, one common help file.
Product SampleProduct();

// ---- Runs -----------------------------------------------------------------------
struct RunResult {
    int status = -1;          // the process's exit status, -1 when it did not exit
    bool timedOut = false;
    std::string errors;       // what it wrote to standard error
    Transcript transcript;
};

// A fresh directory for the running test (its old content removed), under the
// build tree, named for the test.
class Sandbox {
public:
    Sandbox();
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

    // Writes the product's sources and manifest under src/ and builds the setup
    // file with mksetup at the relative path; false with the tool's words in
    // *error when it refused.
    bool BuildSetup(const Product &product, std::string *error, const std::string &relative = "d/SETUP.EXE") const;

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

// The programs under test, as CMake built them.
const char *SetupProgram();
const char *ProbeProgram();
const char *BuilderProgram();

// Reads a transcript file.
Transcript ReadTranscript(const std::string &hostPath);

}  // namespace scenario

#endif
