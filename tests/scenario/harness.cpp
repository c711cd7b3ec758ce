/*
 * Runs set-up programs inside a directory of the test's own and turns the transcripts they write
 * into events a test can query. A Sandbox is made first, then BuildSetup produces the program from
 * a Product, and RunSetup runs it against the desktop that a DesktopFile describes. Underneath,
 * Start launches a process that gets its desktop and transcript paths through the environment, and
 * Wait ends it, collects its exit status and reads the transcript. Whoever calls StartSetup
 * directly has to call Wait with the same transcript name.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace scenario {

const char *SetupProgram() { return SCENARIO_SETUP; }
const char *ProbeProgram() { return SCENARIO_VERPROBE; }
const char *BuilderProgram() { return SCENARIO_MKSETUP; }

// ---- The transcript -------------------------------------------------------------

namespace {

void SkipBlanks(const std::string &s, size_t &i)
{
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
        ++i;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Three bytes are enough, since four hex digits reach no further than 0xFFFF. 0x20AC becomes E2 82
// AC.
void AppendUtf8(std::string &out, unsigned code)
{
    if (code < 0x80) {
        out += (char)code;
    } else if (code < 0x800) {
        out += (char)(0xC0 | (code >> 6));
        out += (char)(0x80 | (code & 0x3F));
    } else {
        out += (char)(0xE0 | (code >> 12));
        out += (char)(0x80 | ((code >> 6) & 0x3F));
        out += (char)(0x80 | (code & 0x3F));
    }
}

// A JSON string from the opening quote at i; \u00XX gives that byte (the
// transcript's texts are 8-bit ANSI), larger code points their UTF-8 form.
bool ParseString(const std::string &s, size_t &i, std::string *out)
{
    if (i >= s.size() || s[i] != '"')
        return false;
    ++i;
    while (i < s.size() && s[i] != '"') {
        char c = s[i++];
        if (c != '\\') {
            *out += c;
            continue;
        }
        if (i >= s.size())
            return false;
        char e = s[i++];
        switch (e) {
        case '"': *out += '"'; break;
        case '\\': *out += '\\'; break;
        case '/': *out += '/'; break;
        case 'b': *out += '\b'; break;
        case 'f': *out += '\f'; break;
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'u': {
            // All four digits must be there before any is read.
            if (i + 4 > s.size())
                return false;
            unsigned code = 0;
            for (int k = 0; k < 4; ++k) {
                int d = HexDigit(s[i + k]);
                if (d < 0)
                    return false;
                code = code * 16 + (unsigned)d;
            }
            i += 4;
            if (code < 0x100)
                *out += (char)code;
            else
                AppendUtf8(*out, code);
            break;
        }
        default:
            return false;
        }
    }
    if (i >= s.size())
        return false;
    ++i;
    return true;
}

// A number, true, false or null, kept as written.
bool ParseBare(const std::string &s, size_t &i, std::string *out)
{
    size_t start = i;
    while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ' ')
        ++i;
    *out = s.substr(start, i - start);
    if (*out == "true" || *out == "false" || *out == "null")
        return true;
    if (out->empty())
        return false;
    // The number must use up the whole token, so 12 passes and 12x does not.
    char *end = nullptr;
    strtod(out->c_str(), &end);
    return end != nullptr && *end == '\0';
}

}  // namespace

// Accepts one flat object: a nested object or an array as a value fails in ParseBare. The line is
// stored before parsing, so it is still there for messages and Dump when the result is false.
bool ParseEvent(const std::string &line, Event *event)
{
    event->line = line;
    event->fields.clear();
    size_t i = 0;
    SkipBlanks(line, i);
    if (i >= line.size() || line[i] != '{')
        return false;
    ++i;
    SkipBlanks(line, i);
    if (i < line.size() && line[i] == '}')
        return true;
    for (;;) {
        SkipBlanks(line, i);
        std::string key, value;
        if (!ParseString(line, i, &key))
            return false;
        SkipBlanks(line, i);
        if (i >= line.size() || line[i] != ':')
            return false;
        ++i;
        SkipBlanks(line, i);
        bool ok = (i < line.size() && line[i] == '"') ? ParseString(line, i, &value) : ParseBare(line, i, &value);
        if (!ok)
            return false;
        event->fields.emplace_back(key, value);
        SkipBlanks(line, i);
        if (i < line.size() && line[i] == ',') {
            // Another key has to follow, so a comma right before the closing brace makes the line
            // invalid.
            ++i;
            continue;
        }
        if (i < line.size() && line[i] == '}') {
            ++i;
            SkipBlanks(line, i);
            // Behind the closing brace nothing but blanks may follow, which catches two objects
            // run together on one line.
            return i == line.size();
        }
        return false;
    }
}

bool Event::Has(const std::string &key) const
{
    for (const auto &f : fields)
        if (f.first == key)
            return true;
    return false;
}

// The first field wins if a key occurs twice. A missing field and an empty one both give an empty
// text; Has tells them apart.
std::string Event::Text(const std::string &key) const
{
    for (const auto &f : fields)
        if (f.first == key)
            return f.second;
    return "";
}

// A missing field gives 0, and so does a text that does not begin with a number.
long long Event::Number(const std::string &key) const
{
    std::string text = Text(key);
    return text.empty() ? 0 : strtoll(text.c_str(), nullptr, 10);
}

bool Event::Flag(const std::string &key) const { return Text(key) == "true"; }

// The pointers lead into events and hold only as long as that vector is not changed. An empty proc
// takes the events of every process.
std::vector<const Event *> Transcript::All(const std::string &name, const std::string &proc) const
{
    std::vector<const Event *> found;
    for (const Event &e : events)
        if (e.Name() == name && (proc.empty() || e.Process() == proc))
            found.push_back(&e);
    return found;
}

// With an empty key the name alone decides. Null when nothing matches, so a test has to check
// before it reads a field.
const Event *Transcript::First(const std::string &name, const std::string &key, const std::string &value) const
{
    for (const Event &e : events)
        if (e.Name() == name && (key.empty() || e.Text(key) == value))
            return &e;
    return nullptr;
}

const Event *Transcript::FirstBox(const std::string &title) const { return First("box", "title", title); }

std::vector<std::string> Transcript::BoxTitles() const
{
    std::vector<std::string> titles;
    for (const Event *e : All("box"))
        titles.push_back(e->Text("title"));
    return titles;
}

// Takes the process's first exit event, or -1 when it recorded none.
int Transcript::ExitCode(const std::string &proc) const
{
    for (const Event &e : events)
        if (e.Name() == "exit" && e.Process() == proc)
            return (int)e.Number("code");
    return -1;
}

const Event *Transcript::Dialog(const std::string &templateName) const
{
    return First("dialog", "template", templateName);
}

// The handles of the window's controls with that id (a dialog made again gets
// new ones), or of the window itself for id 0.
static std::vector<long long> ControlHandles(const Transcript &t, long long hwnd, long long id)
{
    // The window itself needs no search, so its own handle is the whole answer.
    if (id == 0)
        return {hwnd};
    std::vector<long long> handles;
    for (const Event *e : t.All("window"))
        if (e->Number("parent") == hwnd && e->Number("id") == id)
            handles.push_back(e->Number("hwnd"));
    return handles;
}

// Collects text events in transcript order, over all the handles the control has had. The id is
// compared as well as the handle; for the window itself it must be 0, which is also what Number
// gives when the event has no id.
static std::vector<const Event *> TextEvents(const Transcript &t, long long hwnd, long long id)
{
    std::vector<long long> handles = ControlHandles(t, hwnd, id);
    std::vector<const Event *> texts;
    for (const Event *e : t.All("text"))
        if (std::find(handles.begin(), handles.end(), e->Number("hwnd")) != handles.end() && e->Number("id") == id)
            texts.push_back(e);
    return texts;
}

std::vector<std::string> Transcript::ControlTexts(long long hwnd, long long id) const
{
    std::vector<std::string> texts;
    for (const Event *e : TextEvents(*this, hwnd, id))
        texts.push_back(e->Text("text"));
    return texts;
}

// Gives the time at which the control first showed exactly this text. -1 stands for never, because
// 0 is a possible time.
long long Transcript::TimeOfText(long long hwnd, long long id, const std::string &text) const
{
    for (const Event *e : TextEvents(*this, hwnd, id))
        if (e->Text("text") == text)
            return e->Time();
    return -1;
}

std::string Transcript::Dump() const
{
    std::string all;
    for (const Event &e : events)
        all += e.line + "\n";
    return all;
}

// A file that cannot be opened gives an empty transcript and no failure here, so tests notice it
// by the events they miss.
Transcript ReadTranscript(const std::string &hostPath)
{
    Transcript transcript;
    std::ifstream in(hostPath);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        Event event;
        // EXPECT_TRUE marks the test as failed but goes on, and the bad line is stored too, so
        // Dump shows it in its place.
        EXPECT_TRUE(ParseEvent(line, &event)) << "not a transcript line: " << line;
        transcript.events.push_back(event);
    }
    return transcript;
}

// ---- The desktop file -----------------------------------------------------------

DesktopFile::DesktopFile()
{
    // Defaults for every test, which a later Set with the same key replaces. The two drives name
    // the directories c and d that the Sandbox constructor makes, relative to the root that Start
    // makes the working directory.
    Set("desktop", "screen", "1024x768");
    Set("desktop", "drive C", "c");
    Set("desktop", "drive D", "d");
    Set("desktop", "windows", "C:\\WINDOWS");
    Set("desktop", "system", "C:\\WINDOWS\\SYSTEM");
    Set("desktop", "temp", "C:\\TEMP");
    Set("desktop", "program", "D:\\SETUP.EXE");
    Set("desktop", "version setup", "0xC0000A04");
    Set("desktop", "version probe", "0xC0000A04");
}

// Adds the line without looking for an equal key, which suits sections whose lines may repeat,
// such as the user's rules. Sections keep the order in which they were first named.
DesktopFile &DesktopFile::Add(const std::string &section, const std::string &line)
{
    for (auto &s : sections_) {
        if (s.first == section) {
            s.second.push_back(line);
            return *this;
        }
    }
    sections_.push_back({section, {line}});
    return *this;
}

namespace {

std::string Lower(std::string text)
{
    for (char &c : text)
        c = (char)tolower((unsigned char)c);
    return text;
}

// "Drive C = c" gives "drive c". A line without an equals sign is its own key as a whole.
std::string KeyOf(const std::string &line)
{
    std::string key = line.substr(0, line.find('='));
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    return Lower(key);
}

}  // namespace

// Replaces the first line with the same key, compared without case, and keeps its place in the
// section. If there is none, the line goes to the section's end.
DesktopFile &DesktopFile::Set(const std::string &section, const std::string &key, const std::string &value)
{
    std::string line = key + " = " + value;
    for (auto &s : sections_) {
        if (s.first != section)
            continue;
        for (std::string &existing : s.second) {
            if (KeyOf(existing) == Lower(key)) {
                existing = line;
                return *this;
            }
        }
    }
    return Add(section, line);
}

std::string DesktopFile::Text() const
{
    std::string text;
    for (const auto &s : sections_) {
        text += "[" + s.first + "]\n";
        for (const std::string &line : s.second)
            text += line + "\n";
    }
    return text;
}

// ---- The product ----------------------------------------------------------------

Product SampleProduct()
{
    // Fields that are not set here keep the defaults of their types.
    Product product;
    ProductFile program;
    program.name = "SAMPLE.EXE";
    program.content = "MZ sample program\n";
    program.package = "32";
    program.title = "Sample Program";
    ProductFile help;
    help.name = "SAMPLE.HLP";
    help.content = "sample help\n";
    product.files = {program, help};
    return product;
}

// ---- The sandbox ----------------------------------------------------------------

namespace {

void RemoveTree(const std::string &path)
{
    // lstat looks at a link itself, so a link to a directory is unlinked and what it points to is
    // left alone.
    struct stat status;
    if (lstat(path.c_str(), &status) != 0)
        return;
    if (S_ISDIR(status.st_mode)) {
        if (DIR *dir = opendir(path.c_str())) {
            while (dirent *entry = readdir(dir)) {
                std::string name = entry->d_name;
                if (name != "." && name != "..")
                    RemoveTree(path + "/" + name);
            }
            closedir(dir);
        }
        // rmdir removes only empty directories, so the entries have to go first.
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

// Makes each missing level in turn: "/a//b" makes "/a" and then "/a/b". The result of mkdir is not
// checked, because for levels that already exist it fails as a matter of course.
void MakeDirs(const std::string &path)
{
    std::string partial;
    std::stringstream parts(path);
    std::string part;
    if (!path.empty() && path[0] == '/')
        partial = "/";
    while (std::getline(parts, part, '/')) {
        if (part.empty())
            continue;
        partial += part;
        mkdir(partial.c_str(), 0755);
        partial += "/";
    }
}

// A bare name gives ".", and a file directly under the root gives an empty path, for which
// MakeDirs does nothing.
std::string ParentOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string TestName()
{
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
    // The name becomes a single directory name. The slashes of parameterised tests would otherwise
    // make further levels: "All/Setup.Runs/0" becomes "All_Setup.Runs_0".
    for (char &c : name)
        if (!isalnum((unsigned char)c) && c != '.' && c != '-')
            c = '_';
    return name;
}

// Makes missing parent directories and replaces an existing file. Binary mode keeps the bytes as
// given.
void WriteFile(const std::string &path, const std::string &content)
{
    MakeDirs(ParentOf(path));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// A missing file reads as empty text, so Exists is needed to tell it from an empty one.
std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The manifest's [Files] field for a text that may hold commas.
std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

// Runs a tool to its end and gives its standard output and error together.
int RunTool(const std::vector<std::string> &argv, std::string *output)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        // execv finds the end of the arguments by this null.
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only if execv failed. _exit skips the exit handlers and the stream buffers
        // copied from the test process, which exit would run and flush a second time.
        _exit(127);
    }
    // As long as the parent holds a writing end itself, read would never report the end of the
    // output.
    close(pipeEnds[1]);
    char buffer[4096];
    ssize_t n;
    // Reads to the end before waiting. A tool that writes more than the pipe holds blocks until
    // someone reads, so waiting first could hang both sides.
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output->append(buffer, (size_t)n);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Starts from an empty tree by removing what an earlier run of the same test left. The directory
// is named after the test, so a second Sandbox in one test wipes the first one's files.
Sandbox::Sandbox() : root_(std::string(SCENARIO_SANDBOXES) + "/" + TestName())
{
    RemoveTree(root_);
    MakeDirs(root_ + "/c/WINDOWS/SYSTEM");
    MakeDirs(root_ + "/c/TEMP");
    MakeDirs(root_ + "/d");
}

std::string Sandbox::Host(const std::string &relative) const { return root_ + "/" + relative; }

// "C:\WINDOWS\A.INI" becomes c/WINDOWS/A.INI under the root. Only the drive letter is lowered; the
// rest keeps its case, which matters on a host whose file names are case-sensitive. A path without
// a drive gives an empty text.
std::string Sandbox::HostOfWindowsPath(const std::string &windowsPath) const
{
    if (windowsPath.size() < 2 || windowsPath[1] != ':')
        return "";
    std::string relative(1, (char)tolower((unsigned char)windowsPath[0]));
    for (size_t i = 2; i < windowsPath.size(); ++i)
        relative += windowsPath[i] == '\\' ? '/' : windowsPath[i];
    return Host(relative);
}

void Sandbox::Write(const std::string &relative, const std::string &content) const
{
    WriteFile(Host(relative), content);
}

void Sandbox::MakeDir(const std::string &relative) const { MakeDirs(Host(relative)); }

std::string Sandbox::Read(const std::string &relative) const { return ReadFile(Host(relative)); }

bool Sandbox::Exists(const std::string &relative) const
{
    struct stat status;
    return stat(Host(relative).c_str(), &status) == 0;
}

// A directory that cannot be opened gives an empty list.
std::vector<std::string> Sandbox::List(const std::string &relative) const
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(Host(relative).c_str())) {
        while (dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order, so sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Writes the product's files and a manifest to src and has the builder make one program of them at
// the given path. On failure the error holds the builder's exit status and all it printed.
bool Sandbox::BuildSetup(const Product &product, std::string *error, const std::string &relative) const
{
    std::string manifest = "[Setup]\n";
    manifest += "ProductName = " + product.productName + "\n";
    manifest += "GroupName = " + product.groupName + "\n";
    manifest += "IniFile = " + product.iniFile + "\n";
    manifest += "DefaultDir = " + product.defaultDir + "\n";
    if (!product.sound.empty()) {
        Write("src/SOUND.WAV", product.sound);
        manifest += "Sound = SOUND.WAV\n";
    }
    manifest += "[Files]\n";
    for (const ProductFile &file : product.files) {
        Write("src/" + file.name, file.content);
        // One line per file, its fields separated by commas in this fixed order. The title alone
        // is quoted, since it may hold commas itself.
        manifest += file.name + ", " + file.destination + ", " + file.package + ", " + file.role + ", " +
                    Quoted(file.title) + ", " + file.date + "\n";
    }
    Write("src/manifest.ini", manifest);
    std::string output;
    std::string target = Host(relative);
    MakeDirs(ParentOf(target));
    int status = RunTool({BuilderProgram(), Host("src/manifest.ini"), "--program", SetupProgram(), "--probe",
                          ProbeProgram(), "-o", target},
                         &output);
    if (status != 0) {
        *error = "mksetup exit " + std::to_string(status) + ": " + output;
        return false;
    }
    // Start runs the result directly, which needs the execute permission.
    chmod(target.c_str(), 0755);
    return true;
}

int Sandbox::Start(const std::string &program, const std::string *commandLine, const DesktopFile &desktop,
                   const std::string &transcript) const
{
    std::string desktopPath = Host("desktop.ini");
    WriteFile(desktopPath, desktop.Text());
    std::string transcriptPath = Host(transcript);
    // Removed beforehand, so that a program that writes nothing is not credited with the events of
    // an earlier run.
    unlink(transcriptPath.c_str());
    std::string errorsPath = transcriptPath + ".stderr";
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);  // one group with the programs it starts, ended together on a timeout
        // The exit codes 126 here and 127 below reach the test as the result's status when the
        // program could not be started.
        if (chdir(root_.c_str()) != 0)
            _exit(126);
        setenv("W32_DESKTOP", desktopPath.c_str(), 1);
        setenv("W32_TRANSCRIPT", transcriptPath.c_str(), 1);
        // Cleared so that values from the test's own environment do not leak into the program.
        unsetenv("W32_ROLE");
        unsetenv("W32_CLOCK_START_MS");
        if (commandLine != nullptr)
            setenv("W32_CMDLINE", commandLine->c_str(), 1);
        else
            unsetenv("W32_CMDLINE");
        // Standard output and error share this file, and Wait returns its content as the result's
        // errors.
        int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errors >= 0) {
            dup2(errors, 1);
            dup2(errors, 2);
            close(errors);
        }
        execl(program.c_str(), program.c_str(), (char *)nullptr);
        _exit(127);
    }
    return (int)pid;
}

// Looks every 5 ms whether the program has ended, so that the time limit can be kept, which a
// blocking waitpid would not allow. The status is set only after a normal exit in time; otherwise
// it keeps its default.
RunResult Sandbox::Wait(int pid, const std::string &transcript, int timeoutSeconds) const
{
    RunResult result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        // There is no such child to wait for. The -1 keeps the exit status below from being read.
        if (done < 0) {
            status = -1;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // A negative id addresses the whole process group, which carries the child's id
            // because of its setpgid call.
            kill(-pid, SIGKILL);
            // Collects the killed child, which would otherwise remain as a zombie.
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(-pid, SIGKILL);  // whatever it started and left running
    if (!result.timedOut && status >= 0 && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    // Read after the kill, since a program still running could add lines during the reading.
    std::string transcriptPath = Host(transcript);
    result.errors = ReadFile(transcriptPath + ".stderr");
    result.transcript = ReadTranscript(transcriptPath);
    return result;
}

RunResult Sandbox::RunSetup(const DesktopFile &desktop, int timeoutSeconds) const
{
    return Wait(StartSetup(desktop, "transcript.jsonl"), "transcript.jsonl", timeoutSeconds);
}

int Sandbox::StartSetup(const DesktopFile &desktop, const std::string &transcript) const
{
    return Start(Host("d/SETUP.EXE"), nullptr, desktop, transcript);
}

RunResult Sandbox::RunProgram(const std::string &hostProgram, const std::string &arguments,
                              const DesktopFile &desktop, int timeoutSeconds) const
{
    // A Windows command line begins with the program's own name, so the arguments come second:
    // "/S" gives "PROGRAM.EXE /S".
    std::string commandLine = "PROGRAM.EXE";
    if (!arguments.empty())
        commandLine += " " + arguments;
    return Wait(Start(hostProgram, &commandLine, desktop, "transcript.jsonl"), "transcript.jsonl", timeoutSeconds);
}

}  // namespace scenario
