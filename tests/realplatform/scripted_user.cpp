// The scripted user on the real platform: starts a program (setup), watches its
// dialogs and message boxes as top-level windows of its process, plays the rules
// of a desktop file's [user] section against them and writes the transcript.
//
// usage: scripted_user [--second TRANSCRIPT2 | --follow] [--in DIR] DESKTOP_FILE TRANSCRIPT PROGRAM [ARGUMENTS]
// The program starts in its own directory, or in DIR.
// With --second, the program is started a second time, under the same rules, once
// the first has shown its first dialog. With --follow, a program that ends while a
// program it started runs on (the uninstaller's copy of itself) is followed into it.
#include "realplatform/run.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A program that shows nothing new and gets no input for this long waits for
// input that the script does not give.
#define STALL_MS 45000
#define POLL_MS 2
// Input comes one action at a time: the next action at the same dialog waits until
// the program has had time to take the last one, and every action waits while its
// dialog is disabled (a modal window it owns, such as the picker, is appearing).
#define SETTLE_MS 300
// A followed program's first window comes this soon after the run's start.
#define FOLLOW_FIRST_MS 2000

bool StartRun(Run *run, const std::vector<UserRule> *rules, const char *transcript, const char *program,
              const char *arguments, const char *currentDir) {
    *run = Run();
    run->rules = rules;
    if (!OpenTranscript(&run->transcript, transcript)) {
        fprintf(stderr, "scripted_user: cannot write %s\n", transcript);
        return false;
    }
    std::string directory = program;
    size_t cut = directory.find_last_of('\\');
    directory = cut == std::string::npos ? "." : directory.substr(0, cut + 1);
    if (currentDir) directory = currentDir;
    std::string commandLine = std::string("\"") + program + "\"";
    if (*arguments) commandLine += std::string(" ") + arguments;
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    if (!CreateProcessA(program, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(), &start,
                        &run->process)) {
        fprintf(stderr, "scripted_user: cannot start %s (error %lu)\n", program, GetLastError());
        return false;
    }
    run->lastChange = run->lastAction = run->started = GetTickCount();
    return true;
}

// A running program that the ended one started; false when there is none.
bool StartedProgram(DWORD parent, PROCESS_INFORMATION *child) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID != parent || entry.th32ProcessID == parent) continue;
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE,
                                     entry.th32ProcessID);
        if (!process) continue;
        *child = PROCESS_INFORMATION{process, nullptr, entry.th32ProcessID, 0};
        found = true;
    }
    CloseHandle(snapshot);
    return found;
}

bool IsModal(const SeenWindow &w) { return w.kind == KIND_BOX || w.kind == KIND_PICKER; }

bool Disabled(HWND dialog) { return IsWindow(dialog) && !IsWindowEnabled(dialog); }

// What the run shows for the stall message: its visible dialogs, front first.
std::string ScreenSummary(Run *run) {
    std::string summary;
    for (HWND hwnd : VisibleDialogs(run->process.dwProcessId)) {
        SeenWindow w = Identify(hwnd);
        summary += (summary.empty() ? "" : ", ") + std::string(w.kind == KIND_BOX ? "box" : "dialog ") + w.name +
                   " \"" + w.caption + "\"";
    }
    return summary.empty() ? "nothing on the screen" : summary;
}

// Reports the windows that have become visible since the last look and answers
// them; forgets those that went away, so a dialog shown again counts again.
// Returns true while a message box or the picker is up.
bool Survey(Run *run) {
    std::vector<HWND> visible = VisibleDialogs(run->process.dwProcessId);
    size_t before = run->shown.size();
    run->shown.erase(
        std::remove_if(run->shown.begin(), run->shown.end(),
                       [&](HWND h) { return std::find(visible.begin(), visible.end(), h) == visible.end(); }),
        run->shown.end());
    if (run->shown.size() != before) run->lastChange = GetTickCount();
    bool modal = false;
    // Back to front: the window shown first is found behind those it opened.
    for (size_t i = visible.size(); i-- > 0;) {
        HWND hwnd = visible[i];
        bool known = std::find(run->shown.begin(), run->shown.end(), hwnd) != run->shown.end();
        SeenWindow w = Identify(hwnd);
        if (IsModal(w)) modal = true;
        if (known) continue;
        run->shown.push_back(hwnd);
        run->lastChange = GetTickCount();
        if (run->followed && run->shown.size() == 1 && run->lastChange - run->started > FOLLOW_FIRST_MS) {
            Record(&run->transcript, "error",
                   {Text("message", "the followed program's first window came after " +
                                        std::to_string(run->lastChange - run->started) + " ms")});
            run->followed = false;  // said once
            run->follow = false;
        }
        if (w.kind == KIND_BOX) {
            if (!AnswerBox(run, w)) return true;
        } else if (w.kind == KIND_PICKER) {
            if (!AnswerPicker(run, w)) return true;
        } else if (w.kind == KIND_DIALOG) {
            Record(&run->transcript, "dialog",
                   {Number("hwnd", (long long)(DWORD_PTR)hwnd), Text("template", w.name), Text("caption", w.caption)});
            run->lastDialog = hwnd;
            run->lastDialogName = w.name;
            const UserRule *rule = AnsweringRule(*run->rules, &run->seen, "dialog", {w.name});
            if (rule) QueueActions(run, rule->actions, 0, hwnd, w.name);
        } else {
            Record(&run->transcript, "window", {Number("hwnd", (long long)(DWORD_PTR)hwnd), Text("title", w.caption)});
        }
    }
    return modal;
}

// One look at the run: its end, its windows, then the next due input, which
// waits while a message box or the picker is up.
void Step(Run *run) {
    if (WaitForSingleObject(run->process.hProcess, 0) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(run->process.hProcess, &code);
        Record(&run->transcript, "exit", {Number("code", (long long)code)});
        PROCESS_INFORMATION child;
        if (run->follow && !run->followed && StartedProgram(run->process.dwProcessId, &child)) {
            run->process = child;
            run->followed = true;
            run->lastChange = GetTickCount();
            return;
        }
        run->ended = true;
        return;
    }
    bool modal = Survey(run);
    DWORD now = GetTickCount();
    if (!modal && !run->pending.empty() && (int)(now - run->pending.front().due) >= 0 &&
        (run->pending.front().dialog != run->lastActionDialog || now - run->lastAction >= SETTLE_MS) &&
        !Disabled(run->pending.front().dialog)) {
        PendingAction p = run->pending.front();
        run->pending.erase(run->pending.begin());
        Perform(run, p);
        run->lastChange = run->lastAction = GetTickCount();
        run->lastActionDialog = p.dialog;
    } else if (run->pending.empty() && now - run->lastChange > STALL_MS) {
        EndWithError(run, "the program waits for input that the script does not give (" + ScreenSummary(run) + ")");
        run->lastChange = now;
    }
}

}  // namespace

int main(int argc, char **argv) {
    const char *second = nullptr;
    bool follow = false;
    int first = 1;
    if (argc > 2 && strcmp(argv[1], "--second") == 0) {
        second = argv[2];
        first = 3;
    } else if (argc > 1 && strcmp(argv[1], "--follow") == 0) {
        follow = true;
        first = 2;
    }
    const char *currentDir = nullptr;
    if (argc > first + 1 && strcmp(argv[first], "--in") == 0) {
        currentDir = argv[first + 1];
        first += 2;
    }
    if (argc - first != 3 && argc - first != 4) {
        fprintf(stderr,
                "usage: scripted_user [--second TRANSCRIPT2 | --follow] [--in DIR] DESKTOP_FILE TRANSCRIPT PROGRAM "
                "[ARGUMENTS]\n");
        return 2;
    }
    std::vector<UserRule> rules;
    std::string error;
    if (!ReadUserRules(argv[first], &rules, &error)) {
        // As on the simulated desktop, an error in the file ends the run at once.
        Transcript transcript;
        fprintf(stderr, "scripted_user: %s\n", error.c_str());
        if (OpenTranscript(&transcript, argv[first + 1])) {
            Record(&transcript, "error", {Text("message", error)});
            Record(&transcript, "exit", {Number("code", DESKTOP_ERROR_EXIT)});
        }
        return 2;
    }
    const char *program = argv[first + 2];
    const char *arguments = argc - first == 4 ? argv[first + 3] : "";
    Run runs[2];
    int count = 1;
    if (!StartRun(&runs[0], &rules, argv[first + 1], program, arguments, currentDir)) return 1;
    runs[0].follow = follow;
    for (;;) {
        bool running = false;
        for (int i = 0; i < count; ++i) {
            if (runs[i].ended) continue;
            Step(&runs[i]);
            running = running || !runs[i].ended;
        }
        if (second && count == 1 && runs[0].lastDialog) {
            if (!StartRun(&runs[1], &rules, second, program, arguments, currentDir)) return 1;
            count = 2;
            running = true;
        }
        if (!running) break;
        Sleep(POLL_MS);
    }
    return 0;
}
