// The fault sweep: a representative install (a product over its older
// installation, a shared file that another product counts, a newer System file,
// a read-only file, a start-up sound) and its uninstall, run once with each fault
// point of the run failed in turn, under each way of answering the boxes. After
// every run the invariants of a consistent partial install are checked; after an
// unfinished uninstall, a clean second run must leave the desktop as it was
// before the product came. The points are split into shards that CTest runs side
// by side.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/exit_codes.h"
#include "tests/support/cases.h"
#include "tests/support/host_files.h"
#include "tests/support/sandbox.h"
#include "tests/unsetup/uninstall_support.h"

namespace {

using support::File;

const int kShards = 24;

// ---- The shape -------------------------------------------------------------

const char kOldDate[] = "1996-05-17 14:30:00";
const char kNewDate[] = "1997-02-03 10:00:00";
const char kNewestDate[] = "1999-09-09 09:00:00";
const char kIniV1[] = "[Main]\r\nHelpLoc=C:\\SAMPLE\\SAMPLE.HLP\r\nVersion=1\r\n";
const char kIniV2[] = "[Main]\r\nHelpLoc=C:\\SAMPLE\\SAMPLE.HLP\r\nVersion=2\r\n";

// Version 1 is installed first; version 2 goes over it. NEWER.DLL of version 1
// is newer than version 2's, SAMPLE.FON is the same in both (and read-only on the
// disk), SHARED.DLL is counted by another product as well. Version 2 brings
// folders below the application directory, which its install creates and its
// uninstall removes, and so a setup file of the second format and a log whose
// blocks are of both.
support::Product ProductVersion(int version) {
    support::Product product;
    product.productName = "Sample Product";
    product.groupName = "Sample Group";
    product.iniFile = "SAMPLE.INI";
    product.defaultDir = "C:\\SAMPLE";
    product.uninstaller = true;
    product.sound = "RIFF\x24\0\0\0WAVEfmt sample sound";
    bool two = version == 2;
    product.files = {
        File("SAMPLE.EXE", two ? "MZ program 2\n" : "MZ program 1\n", "app", "32", "Sample Program",
             two ? kNewDate : kOldDate),
        File("SAMPLE.HLP", "help text\n", "app", "common", "Sample Help", kOldDate),
        File("SHARED.DLL", two ? "shared library 2\n" : "shared library 1\n", "system", "common", "",
             two ? kNewDate : kOldDate),
        File("NEWER.DLL", two ? "newer library 2\n" : "newer library 1\n", "system", "common", "",
             two ? kOldDate : kNewestDate),
        File("SAMPLE.FON", "font\n", "system", "common", "", kOldDate),
        File("SAMPLE.INI", two ? kIniV2 : kIniV1, "windows", "common", "", two ? kNewDate : kOldDate),
    };
    if (two) {
        product.files.push_back(File("INDEX.HTM", "index page\n", "app\\Docs", "common", "", kNewDate));
        product.files.push_back(File("GUIDE.HLP", "guide\n", "app\\Docs\\English", "common", "Guide", kNewDate));
    }
    return product;
}

// The files a product's install puts on drive C, relative to the sandbox.
const std::vector<std::string> &ProductTargets() {
    static const std::vector<std::string> targets = {
        "c/SAMPLE/UNSETUP.EXE", "c/SAMPLE/SAMPLE.EXE", "c/SAMPLE/SAMPLE.HLP",
        "c/WINDOWS/SYSTEM/SHARED.DLL", "c/WINDOWS/SYSTEM/NEWER.DLL", "c/WINDOWS/SYSTEM/SAMPLE.FON",
        "c/SAMPLE/Docs/INDEX.HTM", "c/SAMPLE/Docs/English/GUIDE.HLP"};
    return targets;
}

// Before the product: another product's INI file and its count of SHARED.DLL.
void WriteOtherProduct(const support::Sandbox &sandbox) {
    sandbox.Write("c/WINDOWS/WIN.INI", "[windows]\r\nload=\r\n");
    sandbox.Write("c/WINDOWS/OTHER.INI", "[Main]\r\nHelpLoc=C:\\OTHER\r\n[WinSysCnt]\r\nSHARED_DLL=1\r\n");
    sandbox.Write("c/WINDOWS/ZLASK.INI", "[WinSysCnt]\r\nSHARED_DLL=1\r\n");
    sandbox.Write("c/WINDOWS/SYSTEM/SHARED.DLL", "shared library 0\n");
    unsetuptest::WriteShellState(sandbox);
}

// ---- Answers -----------------------------------------------------------------

// The ways of answering every question of a run: the first choice of each box,
// the second, the third (as far as a box has them).
const int kAnswerWays = 3;

void AnswerQuestions(support::DesktopFile &desktop, int way) {
    auto pick = [way](std::vector<const char *> choices) {
        return std::string(choices[(size_t)way < choices.size() ? (size_t)way : choices.size() - 1]);
    };
    desktop.User("on box \"Sample Product\" \"older version\" : answer " + pick({"RETRY", "IGNORE", "ABORT"}));
    // A file that stays in use would be retried for ever: the fourth time, Abort.
    for (int time = 1; time <= 3; time++)
        desktop.User("on box \"Setup Problem\" \"What do you wish\" #" + std::to_string(time) + " : answer " +
                     pick({"RETRY", "IGNORE", "ABORT"}));
    desktop.User("on box \"Setup Problem\" \"What do you wish\" : answer ABORT");
    desktop.User("on box \"Setup Problem\" \"Unable to track\" : answer " + pick({"YES", "NO"}));
    desktop.User("on box \"Existing Program Found\" : answer " + pick({"YES", "NO"}));
    desktop.User("on box \"Existing Application\" : answer " + pick({"YES", "NO", "CANCEL"}));
    desktop.User("on box \"Delete Query\" : answer " + pick({"YES", "NO", "CANCEL"}));
    desktop.User("on box \"ZLINSTAL.LOG problem\" : answer " + pick({"YES", "NO"}));
    desktop.User("on box \"Create Query\" : answer " + pick({"OK", "OK", "CANCEL"}));
    desktop.User("on box \"Cancel Setup Query\" : answer YES");
    desktop.User("on box \"Setup Completed\" : answer OK");
    desktop.User("on box \"Unknown disk space\" : answer OK");
    desktop.User("on box \"Low Disk Space\" : answer OK");
    support::AnswerReports(desktop);
}

support::DesktopFile InstallDesktop(int way, const std::string &program) {
    support::UsualPath path;
    path.location = support::TypeDirectory("C:\\SAMPLE");
    path.createQuery = "";
    path.group = "click 1";
    path.completed = "";
    path.answerReports = false;
    support::DesktopFile desktop = support::UsualDesktop(path);
    desktop.Desktop("program", program);
    AnswerQuestions(desktop, way);
    return desktop;
}

support::DesktopFile UninstallDesktop(int way) {
    support::DesktopFile desktop = unsetuptest::UninstallDesktop(
        {std::string("on box \"Uninstall Problem\" : answer ") + (way == 0 ? "YES" : "NO")});
    return desktop;
}

// ---- Fault points ------------------------------------------------------------

// A fault point, or with nth 0 every point of that op, at and as: a file that
// stays in use, a path that never takes a rename. by names the programs whose
// calls it strikes, empty for every program.
struct Point {
    std::string op, at, as, by;
    int nth = 0;  // among the points of the same op, at and as (in the programs of by)
};

std::string Quoted(const std::string &path) { return path.find(' ') == std::string::npos ? path : '"' + path + '"'; }

// The fault line that strikes at the point, or "" for a point that no line of
// this kind can aim at alone.
std::string FaultLine(const Point &p) {
    std::string by = p.by.empty() ? "" : " by " + Quoted(p.by);
    std::string nth = (p.nth ? " #" + std::to_string(p.nth) : "") + by;
    if (p.op == "alloc") return p.nth == 1 ? "alloc " + p.at + by + " = fail" : "";
    if (p.op == "file") return "file " + Quoted(p.at) + nth + " = " + p.as;
    if (p.op == "write") return "write " + Quoted(p.at) + " after 0" + nth + " = disk full";
    if (p.op == "read") return "read " + Quoted(p.at) + " after 0" + nth + " = fail";
    if (p.op == "space") return "space " + p.at + nth + " = fail";
    if (p.op == "gdi") return "gdi " + p.at + nth + " = fail";
    if (p.op == "exec") return "";
    return p.op + " " + Quoted(p.at) + nth + " = fail";
}

std::string Describe(const Point &p) { return FaultLine(p); }

// A point at its N-th call, and after its second call the point at every call.
void AddPoint(Point p, std::vector<Point> &points) {
    points.push_back(p);
    if (p.nth == 2) {
        p.nth = 0;
        points.push_back(p);
    }
}

// A temporary file's number (after its prefix in TEMP) comes from the clock and
// so differs from run to run: the file is named by its prefix. A program started
// from a temporary copy is named so too.
std::string TempPattern(const std::string &path) {
    const std::string temp = "C:\\TEMP\\";
    bool numbered = path.size() > temp.size() + 7 && path.compare(0, temp.size(), temp) == 0 &&
                    path.compare(path.size() - 4, 4, ".TMP") == 0;
    return numbered ? temp + path.substr(temp.size(), 3) + "*.TMP" : path;
}

// The points of a run in order, of every program of the run (setup and its
// probe, the uninstaller and its copies), each aimed at its program alone; with
// a path given, only the points at that path.
std::vector<Point> PointsOf(const support::RunResult &run, const std::string &only = "") {
    std::map<std::string, int> seen;
    std::vector<Point> points;
    for (const support::Event *e : run.transcript.All("fault point")) {
        Point p;
        p.op = e->Text("op");
        p.at = TempPattern(e->Text("at"));
        p.as = e->Text("as");
        p.by = TempPattern(e->Text("by"));
        p.nth = ++seen[p.op + "|" + p.at + "|" + p.as + "|" + p.by];
        if (FaultLine(p).empty() || (!only.empty() && p.at != only)) continue;
        AddPoint(p, points);
    }
    return points;
}

// ---- The state of the drives -----------------------------------------------------

void CopyTree(const std::string &from, const std::string &to) {
    struct stat status;
    if (stat(from.c_str(), &status) != 0) return;
    if (S_ISDIR(status.st_mode)) {
        support::MakeDirs(to);
        for (const std::string &name : support::ListDirectory(from)) CopyTree(from + "/" + name, to + "/" + name);
        return;
    }
    support::WriteFile(to, support::ReadFile(from));
    struct timespec times[2] = {status.st_atim, status.st_mtim};
    utimensat(AT_FDCWD, to.c_str(), times, 0);
    chmod(to.c_str(), status.st_mode & 07777);
}

// The registry that the desktop's runs share, kept beside its desktop file.
const char kRegistry[] = "desktop.ini.state/registry.reg";

// What a run starts from: drive C, its creation times, the shell and the registry.
const char *const kStateParts[] = {"c", "c.created", "shell.txt", kRegistry};

void SaveState(const support::Sandbox &sandbox, const std::string &name) {
    std::string saved = sandbox.Host("saved/" + name);
    support::RemoveTree(saved);
    for (const char *part : kStateParts) CopyTree(sandbox.Host(part), saved + "/" + part);
}

void RestoreState(const support::Sandbox &sandbox, const std::string &name) {
    std::string saved = sandbox.Host("saved/" + name);
    for (const char *part : kStateParts) {
        support::RemoveTree(sandbox.Host(part));
        CopyTree(saved + "/" + part, sandbox.Host(part));
    }
}

std::string IniText(const support::Sandbox &sandbox, const std::string &relative) {
    return sandbox.Exists(relative) ? sandbox.Read(relative) : "";
}

// The product's Uninstall key, where it is still in the registry.
std::string UninstallKeysLeft(const support::Sandbox &sandbox) {
    std::istringstream in(IniText(sandbox, kRegistry));
    std::string line, left;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[' && line.find("\\Uninstall\\SampleProduct]") != std::string::npos)
            left += "key left: " + line + "\n";
    }
    return left;
}

// The keys of a section of an INI text.
std::vector<std::string> Keys(const std::string &ini, const std::string &section) {
    std::vector<std::string> keys;
    std::istringstream in(ini);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inside = line == "[" + section + "]";
            continue;
        }
        size_t eq = line.find('=');
        if (inside && eq != std::string::npos) keys.push_back(line.substr(0, eq));
    }
    return keys;
}

// Every count of ZLASK.INI is the number of products whose INI file marks the
// file: this product's and the other's.
std::string CountsAgainstMarks(const support::Sandbox &sandbox) {
    std::string counter = IniText(sandbox, "c/WINDOWS/ZLASK.INI");
    std::string own = IniText(sandbox, "c/WINDOWS/SAMPLE.INI");
    std::string other = IniText(sandbox, "c/WINDOWS/OTHER.INI");
    std::string problems;
    for (const char *section : {"WinCnt", "WinSysCnt"}) {
        std::set<std::string> keys;
        for (const std::string *text : {&counter, &own, &other})
            for (const std::string &key : Keys(*text, section)) keys.insert(key);
        for (const std::string &key : keys) {
            std::string count = support::IniValue(counter, section, key);
            int marks = (support::IniValue(own, section, key).empty() ? 0 : 1) +
                        (support::IniValue(other, section, key).empty() ? 0 : 1);
            if ((count.empty() ? 0 : std::stoi(count)) != marks)
                problems += std::string(section) + " " + key + ": count '" + count + "', " + std::to_string(marks) +
                            " marks\n";
        }
    }
    return problems;
}

// ZLINSTAL.000 to .099 in the directories of the install; in TEMP the probe's and
// the sound's ZLX files and the uninstaller's copies, UNS and UNF.
bool IsTempName(const std::string &name, bool inTemp) {
    if (inTemp)
        return name.compare(0, 3, "ZLX") == 0 || name.compare(0, 3, "UNS") == 0 || name.compare(0, 3, "UNF") == 0;
    return name.size() == 12 && name.compare(0, 10, "ZLINSTAL.0") == 0;
}

// Temporary files of ours that are neither gone nor to be deleted at the restart.
std::string TempFilesLeft(const support::Sandbox &sandbox, const support::RunResult &run) {
    std::set<std::string> queued;
    for (const support::Event *e : run.transcript.All("delete at restart"))
        if (e->Number("error") == 0) queued.insert(e->Text("path"));
    std::string left;
    const char *dirs[][2] = {{"c/SAMPLE", "C:\\SAMPLE\\"},
                             {"c/SAMPLE/Docs", "C:\\SAMPLE\\Docs\\"},
                             {"c/SAMPLE/Docs/English", "C:\\SAMPLE\\Docs\\English\\"},
                             {"c/WINDOWS", "C:\\WINDOWS\\"},
                             {"c/WINDOWS/SYSTEM", "C:\\WINDOWS\\SYSTEM\\"},
                             {"c/TEMP", "C:\\TEMP\\"}};
    for (const auto &dir : dirs)
        for (const std::string &name : sandbox.List(dir[0]))
            if (IsTempName(name, dir[1] == std::string("C:\\TEMP\\")) && !queued.count(dir[1] + name))
                left += std::string("left: ") + dir[1] + name + "\n";
    return left;
}

// Every block of the log ends with its END line.
std::string LogProblems(const support::Sandbox &sandbox) {
    if (!sandbox.Exists("c/SAMPLE/ZLINSTAL.LOG")) return "";
    std::istringstream in(sandbox.Read("c/SAMPLE/ZLINSTAL.LOG"));
    std::string line, problems;
    bool open = false;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        if (line.empty() || line.back() != '\r') problems += "line " + std::to_string(number) + " is cut short\n";
        if (line.compare(0, 17, "# new install run") == 0) {
            if (open) problems += "a block before line " + std::to_string(number) + " has no END\n";
            open = true;
        } else if (line == "END\r") {
            open = false;
        }
    }
    if (open) problems += "the last block has no END\n";
    return problems;
}

std::string BoxesOf(const support::RunResult &run) {
    std::string boxes;
    for (const std::string &line : run.transcript.BoxLines()) boxes += "  " + line + "\n";
    return boxes;
}

// Whether the points hold one of that op at that path.
bool Reaches(const std::vector<Point> &points, const std::string &op, const std::string &at) {
    for (const Point &p : points)
        if (p.op == op && p.at == at) return true;
    return false;
}

// ---- The sweep -----------------------------------------------------------------

struct Shapes {
    bool built = false;
    // Which of the points below have been found.
    bool installPointsFound = false, quietPointsFound = false, runLogPointsFound = false;
    std::string failure;
    // Per way of answering: the fault points of the install and of the uninstall,
    // and the product's files after the install without a fault.
    std::vector<Point> installPoints[kAnswerWays];
    std::map<std::string, std::string> complete[kAnswerWays];
    std::vector<Point> uninstallPoints[kAnswerWays];
    unsetuptest::DesktopState before;
    // The quiet uninstall from the installed uninstaller, its copies included,
    // and the uninstall from the program item, its copy included.
    std::vector<Point> quietPoints;
    std::vector<Point> itemPoints;
    // The unattended install with its run log, and the points at the run log of
    // the interactive install under each way of answering.
    std::vector<Point> unattendedPoints;
    std::map<std::string, std::string> unattendedComplete;
    std::vector<std::string> logCuts;  // the fault lines of a disk that fills as the log is written
    std::vector<Point> loggedPoints[kAnswerWays];
    // The uninstall on a shell of folders, and the desktop before the product
    // came as that shell shows it (its groups' folders).
    bool folderPointsFound = false;
    std::vector<Point> folderPoints[kAnswerWays];
    unsetuptest::DesktopState folderBefore;
    // The install where there was none before it, under each way of answering.
    bool freshPointsFound = false;
    std::vector<Point> freshPoints[kAnswerWays];
    std::map<std::string, std::string> freshComplete[kAnswerWays];
};

std::map<std::string, std::string> TargetContents(const support::Sandbox &sandbox) {
    std::map<std::string, std::string> contents;
    for (const std::string &target : ProductTargets())
        contents[target] = sandbox.Exists(target) ? sandbox.Read(target) : "";
    contents["SAMPLE.INI [Main]"] = support::IniValue(IniText(sandbox, "c/WINDOWS/SAMPLE.INI"), "Main", "Version");
    return contents;
}

// SHARED.DLL stays for the other product that counts it, in whichever version
// went there last; what the runs handed to the delete at the restart is gone.
unsetuptest::DesktopState Comparable(unsetuptest::DesktopState state,
                                     std::vector<const support::RunResult *> runs = {}) {
    auto shared = state.files.find("WINDOWS/SYSTEM/SHARED.DLL");
    if (shared != state.files.end()) shared->second = "(a version of the shared library)";
    for (const support::RunResult *run : runs)
        for (const support::Event *e : run->transcript.All("delete at restart")) {
            std::string path = e->Text("path");
            if (e->Number("error") != 0 || path.compare(0, 3, "C:\\") != 0) continue;
            std::string name = path.substr(3);
            for (char &c : name)
                if (c == '\\') c = '/';
            state.files.erase(name);
            state.files.erase(name + "/");
        }
    return state;
}

// The uninstaller's copies in TEMP that are still there and not to be deleted
// at the restart (Comparable has taken those away).
std::string CopiesLeft(const unsetuptest::DesktopState &state) {
    std::string left;
    for (const auto &file : state.files)
        if (file.first.compare(0, 5, "TEMP/") == 0 && IsTempName(file.first.substr(5), true))
            left += "copy left: " + file.first + "\n";
    return left;
}

// The state without the uninstaller's copies in TEMP; with a report given, only
// without those that it lists.
unsetuptest::DesktopState WithoutCopies(unsetuptest::DesktopState state, const std::string *report = nullptr) {
    for (auto it = state.files.begin(); it != state.files.end();) {
        bool copy = it->first.compare(0, 5, "TEMP/") == 0 && IsTempName(it->first.substr(5), true);
        bool listed = !report || report->find("C:\\TEMP\\" + it->first.substr(5) + " (") != std::string::npos;
        it = copy && listed ? state.files.erase(it) : std::next(it);
    }
    return state;
}

// The run log that the runs with /LOG= write.
const char kRunLog[] = "C:\\SETUP.LOG";

// A run that ends with 0 has its whole run log, to the line of its exit code; a
// log cut short must be told by the exit code. Any exit code that the log gives
// is the run's.
std::string RunLogProblems(const support::Sandbox &sandbox, const support::RunResult &run) {
    int code = run.transcript.ExitCode("setup");
    std::string log = IniText(sandbox, "c/SETUP.LOG");
    std::string problems;
    size_t exitLine = log.rfind(" setup: exit code ");
    std::string logged = " setup: exit code " + std::to_string(code) + ":";
    if (exitLine != std::string::npos && log.find("\r\n", exitLine) != std::string::npos &&
        log.compare(exitLine, logged.size(), logged) != 0)
        problems += "the run log gives another exit code than " + std::to_string(code) + "\n";
    if (code != 0) return problems;
    std::string last = " setup: exit code 0: installed\r\n";
    if (log.size() < last.size() || log.compare(log.size() - last.size(), last.size(), last) != 0)
        problems += "exit 0, but the run log does not end with its exit code:\n" +
                    log.substr(log.size() > 300 ? log.size() - 300 : 0) + "\n";
    return problems;
}

// The sandbox of the states that the shapes saved: one for the program, shared
// by the shards that it runs.
support::Sandbox &TheSandbox() {
    static support::Sandbox sandbox;
    return sandbox;
}

class SweepRuns : public testing::Test {
protected:
    support::Sandbox &sandbox = TheSandbox();

    // The run's faults, and with points the record of every fault point it meets.
    static void Strike(support::DesktopFile *desktop, const std::vector<std::string> &faults, bool points) {
        if (points) desktop->Desktop("fault points", "record");
        for (const std::string &fault : faults) desktop->Fault(fault);
    }

    support::RunResult Install(int way, const std::vector<std::string> &faults, bool points,
                               const std::string &arguments = "") {
        support::DesktopFile desktop = InstallDesktop(way, "D:\\SETUP.EXE" + arguments);
        Strike(&desktop, faults, points);
        return sandbox.RunSetup(desktop);
    }

    // Unattended, as a deployment tool runs it: no person answers.
    support::RunResult InstallUnattended(const std::vector<std::string> &faults, bool points) {
        support::DesktopFile desktop;
        desktop.Desktop("program", std::string("D:\\SETUP.EXE /S /LOG=") + kRunLog);
        Strike(&desktop, faults, points);
        return sandbox.RunSetup(desktop);
    }

    // The uninstalls on a shell that keeps its groups as folders of the Start
    // menu, each item a link, and does not answer a request of a group's items.
    bool folderShell = false;

    support::RunResult Uninstall(int way, const std::vector<std::string> &faults, bool points) {
        support::DesktopFile desktop = UninstallDesktop(way);
        if (folderShell) {
            desktop.Add("shell", "group replies = no");
            desktop.Add("shell", "folders = C:\\WINDOWS\\Start Menu\\Programs");
        }
        Strike(&desktop, faults, points);
        return unsetuptest::RunUninstall(sandbox, desktop, "C:\\SAMPLE");
    }

    // The program item's command: the installed uninstaller, which hands the run
    // to its copy in TEMP; Yes to its questions.
    support::RunResult UninstallFromItem(const std::vector<std::string> &faults, bool points) {
        support::DesktopFile desktop = UninstallDesktop(0);
        desktop.Desktop("program", "C:\\SAMPLE\\UNSETUP.EXE");
        Strike(&desktop, faults, points);
        return sandbox.RunProgram(support::UninstallerProgram(), "", desktop);
    }

    // The command of the Uninstall key's QuietUninstallString: the installed
    // uninstaller, which hands the run to its copies in TEMP.
    support::RunResult QuietUninstall(const std::vector<std::string> &faults, bool points) {
        support::DesktopFile desktop;
        desktop.Desktop("program", "C:\\SAMPLE\\UNSETUP.EXE");
        Strike(&desktop, faults, points);
        return sandbox.RunProgram(support::UninstallerProgram(), "/S \"C:\\SAMPLE\\ZLINSTAL.LOG\"", desktop);
    }

    // The older installation ("older") and the complete install over it
    // ("installed"), once per shard (each shard finds the same points: the runs
    // are deterministic).
    void BuildStates(Shapes &shapes) {
        shapes.built = true;
        WriteOtherProduct(sandbox);
        shapes.before = Comparable(unsetuptest::StateOf(sandbox));
        SaveState(sandbox, "fresh");
        std::string error;
        if (!sandbox.BuildSetup(ProductVersion(1), &error, "d/V1.EXE") ||
            !sandbox.BuildSetup(ProductVersion(2), &error, "d/SETUP.EXE")) {
            shapes.failure = "mksetup: " + error;
            return;
        }
        support::RunResult first = sandbox.RunSetup(InstallDesktop(0, "D:\\V1.EXE"));
        if (first.transcript.FirstBox("Setup Completed") == nullptr) {
            shapes.failure = "version 1 did not install:\n" + BoxesOf(first);
            return;
        }
        chmod(sandbox.Host("c/WINDOWS/SYSTEM/SAMPLE.FON").c_str(), 0444);
        SaveState(sandbox, "older");
        // The uninstall starts from the complete install, its read-only file
        // made writable again (a read-only file is never removed).
        support::RunResult run = Install(0, {}, false);
        if (run.transcript.FirstBox("Setup Completed") == nullptr) {
            shapes.failure = "version 2 did not install:\n" + BoxesOf(run);
            return;
        }
        chmod(sandbox.Host("c/WINDOWS/SYSTEM/SAMPLE.FON").c_str(), 0644);
        SaveState(sandbox, "installed");
    }

    void FindInstallAndUninstallPoints(Shapes &shapes) {
        shapes.installPointsFound = true;
        for (int way = 0; way < kAnswerWays; way++) {
            RestoreState(sandbox, "older");
            support::RunResult run = Install(way, {}, true);
            shapes.installPoints[way] = PointsOf(run);
            shapes.complete[way] = TargetContents(sandbox);
        }
        for (int way = 0; way < kAnswerWays; way++) {
            RestoreState(sandbox, "installed");
            shapes.uninstallPoints[way] = PointsOf(Uninstall(way, {}, true));
        }
    }

    void FindFolderPoints(Shapes &shapes) {
        shapes.folderPointsFound = true;
        for (int way = 0; way < 2; way++) {
            RestoreState(sandbox, "installed");
            support::RunResult run = Uninstall(way, {}, true);
            shapes.folderPoints[way] = PointsOf(run);
            if (way > 0) continue;
            if (unsetuptest::BoxText(run, "Uninstall Completed").rfind("Sample Product was removed.", 0) != 0)
                shapes.failure = "the uninstall on a shell of folders did not complete:\n" + BoxesOf(run);
            shapes.folderBefore = Comparable(unsetuptest::StateOf(sandbox), {&run});
            unsetuptest::DesktopState withoutMenu = shapes.folderBefore;
            for (auto it = withoutMenu.files.begin(); it != withoutMenu.files.end();)
                it = it->first.compare(0, 19, "WINDOWS/Start Menu/") == 0 ? withoutMenu.files.erase(it) : std::next(it);
            if (!unsetuptest::Differences(shapes.before, withoutMenu).empty())
                shapes.failure = "the uninstall on a shell of folders left:\n" +
                                 unsetuptest::Differences(shapes.before, withoutMenu);
        }
        if (!Reaches(shapes.folderPoints[0], "read", "C:\\WINDOWS\\Start Menu\\Programs\\Sample Group\\Sample Help.lnk"))
            shapes.failure = "the uninstall on a shell of folders reads no link";
    }

    void FindFreshPoints(Shapes &shapes) {
        shapes.freshPointsFound = true;
        for (int way = 0; way < kAnswerWays; way++) {
            RestoreState(sandbox, "fresh");
            shapes.freshPoints[way] = PointsOf(Install(way, {}, true));
            shapes.freshComplete[way] = TargetContents(sandbox);
        }
        if (!Reaches(shapes.freshPoints[0], "mkdir", "C:\\SAMPLE"))
            shapes.failure = "the install where there was none does not make its directory";
    }

    void FindQuietPoints(Shapes &shapes) {
        shapes.quietPointsFound = true;
        RestoreState(sandbox, "installed");
        support::RunResult run = QuietUninstall({}, true);
        if (run.transcript.ExitCode("setup") != 0)
            shapes.failure = "the quiet uninstall did not complete:\n" + run.transcript.Dump();
        shapes.quietPoints = PointsOf(run);
        RestoreState(sandbox, "installed");
        run = UninstallFromItem({}, true);
        if (unsetuptest::BoxText(run, "Uninstall Completed").empty())
            shapes.failure = "the uninstall from the item did not complete:\n" + run.transcript.Dump();
        shapes.itemPoints = PointsOf(run);
    }

    void FindRunLogPoints(Shapes &shapes) {
        shapes.runLogPointsFound = true;
        RestoreState(sandbox, "older");
        support::RunResult run = InstallUnattended({}, true);
        if (run.transcript.ExitCode("setup") != 0)
            shapes.failure = "the unattended install did not complete:\n" + run.transcript.Dump();
        shapes.unattendedPoints = PointsOf(run);
        shapes.unattendedComplete = TargetContents(sandbox);
        // The disk that fills as the log is written: after each line of the
        // log and in the middle of each.
        std::string log = IniText(sandbox, "c/SETUP.LOG");
        for (size_t start = 0, end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2)
            for (size_t at : {(start + end) / 2, end + 2})
                shapes.logCuts.push_back("write " + std::string(kRunLog) + " after " + std::to_string(at) +
                                         " = disk full");
        for (int way = 0; way < kAnswerWays; way++) {
            RestoreState(sandbox, "older");
            shapes.loggedPoints[way] =
                PointsOf(Install(way, {}, true, std::string(" /LOG=") + kRunLog), kRunLog);
            shapes.complete[way] = TargetContents(sandbox);
        }
    }

    // The invariants after an install run with one fault.
    // newest: the product's files as the install that replaces every one leaves
    // them; complete: as the install without a fault under the same answers.
    std::string CheckInstall(const support::RunResult &run, const std::map<std::string, std::string> &older,
                             const std::map<std::string, std::string> &newest,
                             const std::map<std::string, std::string> &complete) {
        std::string problems;
        // Any exit code of setup's own; the desktop's 70 says that a box had no
        // answer or the run went wrong.
        if (run.timedOut || run.status < 0 || run.status == 70)
            problems += "setup ended with " + std::to_string(run.status) + "\n" + run.errors;
        std::map<std::string, std::string> now = TargetContents(sandbox);
        for (const auto &file : now) {
            auto old = older.find(file.first);
            if (file.second != old->second && file.second != newest.at(file.first))
                problems += file.first + " is neither its old nor its new version: '" + file.second + "'\n";
        }
        problems += TempFilesLeft(sandbox, run);
        problems += CountsAgainstMarks(sandbox);
        problems += LogProblems(sandbox);
        if (run.transcript.FirstBox("Setup Completed") != nullptr || run.status == 0)
            for (const auto &file : now)
                if (file.second != complete.at(file.first))
                    problems += "Setup Completed (exit " + std::to_string(run.status) + "), but " + file.first +
                                " is '" + file.second + "'\n";
        return problems;
    }

    // The uninstaller takes the log that the run left (a question answered No).
    std::string CheckLogAccepted() {
        if (!sandbox.Exists("c/SAMPLE/ZLINSTAL.LOG")) return "";
        support::DesktopFile asking;
        asking.Desktop("program", "C:\\TEMP\\UNSETUP.EXE");
        asking.User("on box \"Uninstall\" : answer NO");
        asking.User("on box \"Uninstall Error\" : answer OK");
        support::RunResult run = unsetuptest::RunUninstall(sandbox, asking, "C:\\SAMPLE");
        if (run.transcript.FirstBox("Uninstall Error") != nullptr)
            return "the uninstaller refuses the log: " + unsetuptest::BoxText(run, "Uninstall Error") + "\n";
        return "";
    }

    // After an unfinished uninstall: a clean run finishes it.
    // copiesToo: the copies of the uninstaller that the first run left are
    // none of the second's. keys: the product's key must be gone too.
    std::string CheckSecondRun(const support::RunResult &first, const unsetuptest::DesktopState &before,
                               bool copiesToo, bool keys) {
        support::RunResult again = Uninstall(0, {}, false);
        unsetuptest::DesktopState after = Comparable(unsetuptest::StateOf(sandbox), {&first, &again});
        std::string still = unsetuptest::Differences(before, copiesToo ? WithoutCopies(after) : after);
        if (keys) still += UninstallKeysLeft(sandbox);
        return still.empty() ? "" : "after a clean second run:\n" + still + BoxesOf(again);
    }

    // The invariants after an uninstall run with one fault, and after the clean
    // run that finishes it. Run from its item, the uninstaller hands the run to
    // its copy, whose report tells (the original's exit code is 0 whatever the
    // copy finds), and a copy left in TEMP is listed in it.
    std::string CheckUninstall(const support::RunResult &run, const unsetuptest::DesktopState &before,
                               bool fromItem = false) {
        std::string problems;
        if (run.timedOut) problems += "unsetup did not end\n";
        problems += CountsAgainstMarks(sandbox);
        // A file that the user chose to keep stays, with what belongs to it.
        if (run.transcript.FirstBox("Uninstall Problem") != nullptr &&
            unsetuptest::BoxText(run, "Uninstall Problem").find("Remove it anyway?") != std::string::npos &&
            run.transcript.First("box", "answer", "NO") != nullptr)
            return problems;
        std::string report = unsetuptest::BoxText(run, "Uninstall Completed");
        bool completed = !report.empty();
        if (!completed) report = unsetuptest::BoxText(run, "Uninstall Incomplete");
        unsetuptest::DesktopState after = Comparable(unsetuptest::StateOf(sandbox), {&run});
        std::string left = unsetuptest::Differences(before, fromItem ? WithoutCopies(after, &report) : after);
        // The key's name is in the record behind the installed uninstaller: a run
        // that could not read it (its questions say so) cannot find the key.
        bool recordRead = unsetuptest::BoxText(run, "Uninstall Problem").find("cannot tell") == std::string::npos;
        std::string notDone = left + (recordRead ? UninstallKeysLeft(sandbox) : "");
        if ((completed || (!fromItem && run.transcript.ExitCode("setup") == 0)) && !notDone.empty())
            problems += "the uninstall says it is done, but:\n" + notDone;
        if (notDone.empty()) return problems;
        return problems + CheckSecondRun(run, before, fromItem, recordRead);
    }

    // The invariants after a quiet uninstall with one fault: nothing on the
    // screen, and exit 0 only when the product is gone, key and all, and every
    // copy of the uninstaller goes at the restart; else a clean second run
    // finishes it (what it cannot find, the copies that the platform would not
    // delete, the exit code has told).
    std::string CheckQuietUninstall(const support::RunResult &run, const unsetuptest::DesktopState &before) {
        std::string problems;
        if (run.timedOut) problems += "the quiet uninstall did not end\n";
        if (!run.transcript.All("box").empty()) problems += "the quiet uninstall showed a box\n";
        int code = run.transcript.ExitCode("setup");
        if (code != EXIT_DONE && code != EXIT_LEFT_OVER && code != EXIT_LOG_REFUSED)
            problems += "the quiet uninstall ended with " + std::to_string(code) + "\n" + run.errors;
        problems += CountsAgainstMarks(sandbox);
        unsetuptest::DesktopState after = Comparable(unsetuptest::StateOf(sandbox), {&run});
        std::string left = unsetuptest::Differences(before, WithoutCopies(after));
        std::string notDone = left + UninstallKeysLeft(sandbox) + CopiesLeft(after);
        if (code == EXIT_DONE && !notDone.empty()) problems += "exit 0, but:\n" + notDone;
        if (left.empty() && UninstallKeysLeft(sandbox).empty()) return problems;
        return problems + CheckSecondRun(run, before, true, true);
    }
};

Shapes &TheShapes() {
    static Shapes shapes;
    return shapes;
}

class FaultSweep : public SweepRuns, public testing::WithParamInterface<int> {};

TEST_P(FaultSweep, EveryFaultPointLeavesAConsistentInstallation) {
    int shard = GetParam();
    Shapes &shapes = TheShapes();
    if (!shapes.built) BuildStates(shapes);
    if (shapes.failure.empty() && !shapes.installPointsFound) FindInstallAndUninstallPoints(shapes);
    ASSERT_EQ(shapes.failure, "");
    // The folders that version 2 brings are made and removed under the faults too.
    for (const char *folder : {"C:\\SAMPLE\\Docs", "C:\\SAMPLE\\Docs\\English"}) {
        ASSERT_TRUE(Reaches(shapes.installPoints[0], "mkdir", folder)) << folder;
        ASSERT_TRUE(Reaches(shapes.uninstallPoints[0], "rmdir", folder)) << folder;
    }
    int runs = 0;
    for (int way = 0; way < kAnswerWays; way++) {
        ASSERT_GT(shapes.installPoints[way].size(), 50u);
        for (size_t i = shard; i < shapes.installPoints[way].size(); i += kShards) {
            const Point &point = shapes.installPoints[way][i];
            RestoreState(sandbox, "older");
            std::map<std::string, std::string> older = TargetContents(sandbox);
            support::RunResult run = Install(way, {FaultLine(point)}, false);
            std::string problems = CheckInstall(run, older, shapes.complete[0], shapes.complete[way]);
            if (problems.empty()) problems = CheckLogAccepted();
            EXPECT_EQ(problems, "") << "install, answers " << way << ", " << Describe(point) << "\n" << BoxesOf(run);
            runs++;
        }
        ASSERT_GT(shapes.uninstallPoints[way].size(), 20u);
        for (size_t i = shard; i < shapes.uninstallPoints[way].size(); i += kShards) {
            const Point &point = shapes.uninstallPoints[way][i];
            RestoreState(sandbox, "installed");
            support::RunResult run = Uninstall(way, {FaultLine(point)}, false);
            EXPECT_EQ(CheckUninstall(run, shapes.before), "")
                << "uninstall, answers " << way << ", " << Describe(point) << "\n" << BoxesOf(run);
            runs++;
        }
    }
    RecordProperty("runs", runs);
    std::printf("shard %d: %d runs of %zu + %zu + %zu install points and %zu + %zu + %zu uninstall points\n", shard,
                runs, shapes.installPoints[0].size(), shapes.installPoints[1].size(), shapes.installPoints[2].size(),
                shapes.uninstallPoints[0].size(), shapes.uninstallPoints[1].size(), shapes.uninstallPoints[2].size());
}

std::string ShardName(const testing::TestParamInfo<int> &info) { return "Shard" + std::to_string(info.param); }

INSTANTIATE_TEST_SUITE_P(Sweep, FaultSweep, testing::Range(0, kShards), ShardName);

// The quiet uninstall that the Uninstall key's command starts: the installed
// uninstaller, the copy in TEMP that does the work and the copy that deletes the
// installed uninstaller and its directory once the first has ended; and the
// uninstall from the program item, the installed uninstaller and the copy that
// it hands the run to. Each point of each program is struck in it alone.
const int kQuietShards = 8;

class UninstallCopiesSweep : public SweepRuns, public testing::WithParamInterface<int> {};

TEST_P(UninstallCopiesSweep, EveryFaultPointOfEveryCopyEndsDoneOrSaysSo) {
    int shard = GetParam();
    Shapes &shapes = TheShapes();
    if (!shapes.built) BuildStates(shapes);
    if (shapes.failure.empty() && !shapes.quietPointsFound) FindQuietPoints(shapes);
    ASSERT_EQ(shapes.failure, "");
    // The copies' own files are made, deleted and left to the restart under the faults too.
    ASSERT_TRUE(Reaches(shapes.quietPoints, "create", "C:\\TEMP\\UNS*.TMP"));
    ASSERT_TRUE(Reaches(shapes.quietPoints, "create", "C:\\TEMP\\UNF*.TMP"));
    ASSERT_TRUE(Reaches(shapes.quietPoints, "delete", "C:\\SAMPLE\\UNSETUP.EXE"));
    ASSERT_TRUE(Reaches(shapes.quietPoints, "rename", "C:\\TEMP\\UNS*.TMP"));
    int runs = 0;
    for (size_t i = shard; i < shapes.quietPoints.size(); i += kQuietShards) {
        const Point &point = shapes.quietPoints[i];
        RestoreState(sandbox, "installed");
        support::RunResult run = QuietUninstall({FaultLine(point)}, false);
        EXPECT_EQ(CheckQuietUninstall(run, shapes.before), "")
            << "quiet uninstall, " << Describe(point) << "\n" << run.transcript.Dump();
        runs++;
    }
    ASSERT_TRUE(Reaches(shapes.itemPoints, "create", "C:\\TEMP\\UNS*.TMP"));
    ASSERT_TRUE(Reaches(shapes.itemPoints, "rename", "C:\\TEMP\\UNS*.TMP"));
    for (size_t i = shard; i < shapes.itemPoints.size(); i += kQuietShards) {
        const Point &point = shapes.itemPoints[i];
        RestoreState(sandbox, "installed");
        support::RunResult run = UninstallFromItem({FaultLine(point)}, false);
        EXPECT_EQ(CheckUninstall(run, shapes.before, true), "")
            << "uninstall from the item, " << Describe(point) << "\n" << BoxesOf(run);
        runs++;
    }
    RecordProperty("runs", runs);
    std::printf("shard %d: %d runs of %zu quiet uninstall points and %zu points of the uninstall from the item\n",
                shard, runs, shapes.quietPoints.size(), shapes.itemPoints.size());
}

INSTANTIATE_TEST_SUITE_P(Sweep, UninstallCopiesSweep, testing::Range(0, kQuietShards), ShardName);

// The uninstall on a shell that keeps its groups as folders and does not answer
// a request of a group's items: each group is read as its folder, each item as
// its link, under both answers to its questions.
const int kFolderShards = 4;

class FolderShellSweep : public SweepRuns, public testing::WithParamInterface<int> {};

TEST_P(FolderShellSweep, EveryFaultPointOfAnUninstallOnAShellOfFoldersEndsConsistent) {
    int shard = GetParam();
    folderShell = true;
    Shapes &shapes = TheShapes();
    if (!shapes.built) BuildStates(shapes);
    if (shapes.failure.empty() && !shapes.folderPointsFound) FindFolderPoints(shapes);
    ASSERT_EQ(shapes.failure, "");
    int runs = 0;
    for (int way = 0; way < 2; way++) {
        for (size_t i = shard; i < shapes.folderPoints[way].size(); i += kFolderShards) {
            const Point &point = shapes.folderPoints[way][i];
            RestoreState(sandbox, "installed");
            support::RunResult run = Uninstall(way, {FaultLine(point)}, false);
            EXPECT_EQ(CheckUninstall(run, shapes.folderBefore), "")
                << "uninstall on a shell of folders, answers " << way << ", " << Describe(point) << "\n"
                << BoxesOf(run);
            runs++;
        }
    }
    RecordProperty("runs", runs);
    std::printf("shard %d: %d runs of %zu + %zu points of the uninstall on a shell of folders\n", shard, runs,
                shapes.folderPoints[0].size(), shapes.folderPoints[1].size());
}

INSTANTIATE_TEST_SUITE_P(Sweep, FolderShellSweep, testing::Range(0, kFolderShards), ShardName);

// The install where there was none before it: the application directory, the
// product's INI file, the counts and the uninstall log made anew, under each way
// of answering. What was not there before may only be absent or whole.
const int kFreshShards = 12;

class FreshInstallSweep : public SweepRuns, public testing::WithParamInterface<int> {};

TEST_P(FreshInstallSweep, EveryFaultPointLeavesNothingOrAConsistentInstallation) {
    int shard = GetParam();
    Shapes &shapes = TheShapes();
    if (!shapes.built) BuildStates(shapes);
    if (shapes.failure.empty() && !shapes.freshPointsFound) FindFreshPoints(shapes);
    ASSERT_EQ(shapes.failure, "");
    int runs = 0;
    for (int way = 0; way < kAnswerWays; way++) {
        for (size_t i = shard; i < shapes.freshPoints[way].size(); i += kFreshShards) {
            const Point &point = shapes.freshPoints[way][i];
            RestoreState(sandbox, "fresh");
            std::map<std::string, std::string> nothing = TargetContents(sandbox);
            support::RunResult run = Install(way, {FaultLine(point)}, false);
            std::string problems = CheckInstall(run, nothing, shapes.freshComplete[0], shapes.freshComplete[way]);
            if (problems.empty()) problems = CheckLogAccepted();
            EXPECT_EQ(problems, "") << "fresh install, answers " << way << ", " << Describe(point) << "\n"
                                    << BoxesOf(run);
            runs++;
        }
    }
    RecordProperty("runs", runs);
    std::printf("shard %d: %d runs of %zu + %zu + %zu points of the install where there was none\n", shard, runs,
                shapes.freshPoints[0].size(), shapes.freshPoints[1].size(), shapes.freshPoints[2].size());
}

INSTANTIATE_TEST_SUITE_P(Sweep, FreshInstallSweep, testing::Range(0, kFreshShards), ShardName);

// The run log of /LOG=: the unattended install that writes it, every point of
// setup and its probe struck, and the interactive install under each way of
// answering, the points at the run log struck.
const int kRunLogShards = 8;

class RunLogSweep : public SweepRuns, public testing::WithParamInterface<int> {};

TEST_P(RunLogSweep, EveryFaultPointLeavesAConsistentInstallationAndATrueLog) {
    int shard = GetParam();
    Shapes &shapes = TheShapes();
    if (!shapes.built) BuildStates(shapes);
    if (shapes.failure.empty() && !shapes.runLogPointsFound) FindRunLogPoints(shapes);
    ASSERT_EQ(shapes.failure, "");
    ASSERT_TRUE(Reaches(shapes.unattendedPoints, "create", kRunLog));
    ASSERT_TRUE(Reaches(shapes.unattendedPoints, "write", kRunLog));
    ASSERT_GT(shapes.logCuts.size(), 20u);
    std::vector<std::string> faults;
    for (const Point &point : shapes.unattendedPoints) faults.push_back(FaultLine(point));
    faults.insert(faults.end(), shapes.logCuts.begin(), shapes.logCuts.end());
    int runs = 0;
    for (size_t i = shard; i < faults.size(); i += kRunLogShards) {
        RestoreState(sandbox, "older");
        std::map<std::string, std::string> older = TargetContents(sandbox);
        support::RunResult run = InstallUnattended({faults[i]}, false);
        std::string problems = CheckInstall(run, older, shapes.complete[0], shapes.unattendedComplete);
        if (!run.transcript.All("box").empty()) problems += "the unattended install showed a box\n";
        problems += RunLogProblems(sandbox, run);
        if (problems.empty()) problems = CheckLogAccepted();
        EXPECT_EQ(problems, "") << "unattended install, " << faults[i] << "\n" << run.transcript.Dump();
        runs++;
    }
    for (int way = 0; way < kAnswerWays; way++) {
        ASSERT_TRUE(Reaches(shapes.loggedPoints[way], "write", kRunLog));
        for (size_t i = shard; i < shapes.loggedPoints[way].size(); i += kRunLogShards) {
            const Point &point = shapes.loggedPoints[way][i];
            RestoreState(sandbox, "older");
            std::map<std::string, std::string> older = TargetContents(sandbox);
            support::RunResult run = Install(way, {FaultLine(point)}, false, std::string(" /LOG=") + kRunLog);
            std::string problems = CheckInstall(run, older, shapes.complete[0], shapes.complete[way]);
            problems += RunLogProblems(sandbox, run);
            EXPECT_EQ(problems, "") << "install, answers " << way << ", " << Describe(point) << "\n" << BoxesOf(run);
            runs++;
        }
    }
    RecordProperty("runs", runs);
    std::printf("shard %d: %d runs of %zu unattended install points, %zu cuts of its log and %zu + %zu + %zu run log "
                "points\n",
                shard, runs, shapes.unattendedPoints.size(), shapes.logCuts.size(), shapes.loggedPoints[0].size(),
                shapes.loggedPoints[1].size(), shapes.loggedPoints[2].size());
}

INSTANTIATE_TEST_SUITE_P(Sweep, RunLogSweep, testing::Range(0, kRunLogShards), ShardName);

}  // namespace
