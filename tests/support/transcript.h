// The transcript of a run, read back: one flat JSON object per line, parsed into
// events with their fields, and the questions the tests ask of them.
#ifndef TESTS_SUPPORT_TRANSCRIPT_H
#define TESTS_SUPPORT_TRANSCRIPT_H

#include <string>
#include <utility>
#include <vector>

namespace support {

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
// One field of one line, as Event::Text gives it.
std::string FieldOf(const std::string &line, const std::string &key);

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
    // The message boxes as "title|text" lines, for whole-sequence checks.
    std::vector<std::string> BoxLines() const;
    // The last of them, or "(no message box)" when the run showed none.
    std::string LastBoxLine() const;
    // The DDE transactions of one type ("connect", "request", "execute"...).
    std::vector<const Event *> Dde(const std::string &type) const;
    // The shell commands that went out in execute transactions, in order.
    std::vector<std::string> ShellCommands() const;
    // The handle number of setup's main window; -1 when it made none.
    long long MainWindow() const;
    // The whole transcript, for failure messages.
    std::string Dump() const;
};

// Reads a transcript file; every line must parse.
Transcript ReadTranscript(const std::string &path);
// The transcript of lines already read (a test desktop's, w32test::TranscriptLines()).
Transcript ParseTranscript(const std::vector<std::string> &lines);

}  // namespace support

#endif
