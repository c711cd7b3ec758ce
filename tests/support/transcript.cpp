/*
 * Turns the JSON lines of a transcript into events and answers queries by scanning them from the
 * front. ReadTranscript splits a file into lines and ParseTranscript gives each nonempty one to
 * ParseEvent, whose helpers share one index and move it past what they consume. The box, dialog,
 * DDE and control queries rest on All and First. These return pointers into the transcript's own
 * events, so the transcript must outlive them and its list must not change meanwhile.
 */
#include "tests/support/transcript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace support {

namespace {

void SkipBlanks(const std::string &s, size_t &i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
}

// Gives -1 for a character that is no hex digit, which keeps it apart from the digit 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Three bytes are enough, because the code comes from four hex digits and is at most 0xFFFF. For
// example, 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string &out, unsigned code) {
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
bool ParseString(const std::string &s, size_t &i, std::string *out) {
    // On success i stands just past the closing quote. On failure i and *out may be partly
    // advanced, and ParseEvent gives up on the line.
    if (i >= s.size() || s[i] != '"') return false;
    ++i;
    while (i < s.size() && s[i] != '"') {
        char c = s[i++];
        if (c != '\\') {
            *out += c;
            continue;
        }
        if (i >= s.size()) return false;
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
            // i is past the u here, so the four digits are s[i] to s[i + 3].
            if (i + 4 > s.size()) return false;
            unsigned code = 0;
            for (int k = 0; k < 4; ++k) {
                int d = HexDigit(s[i + k]);
                if (d < 0) return false;
                code = code * 16 + (unsigned)d;
            }
            i += 4;
            if (code < 0x100)
                *out += (char)code;
            else
                AppendUtf8(*out, code);
            break;
        }
        default: return false;
        }
    }
    if (i >= s.size()) return false;
    ++i;
    return true;
}

// A number, true, false or null, kept as written.
bool ParseBare(const std::string &s, size_t &i, std::string *out) {
    size_t start = i;
    while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ' ') ++i;
    *out = s.substr(start, i - start);
    if (*out == "true" || *out == "false" || *out == "null") return true;
    // This must come before strtod, which would leave end at the terminator of an empty text and
    // let it pass as a number.
    if (out->empty()) return false;
    char *end = nullptr;
    strtod(out->c_str(), &end);
    // The whole text must be a number: for 12x, end stops at the x and the value is refused.
    return end != nullptr && *end == '\0';
}

}  // namespace

bool ParseEvent(const std::string &line, Event *event) {
    // Stored before parsing, so that a line that fails to parse still shows up in Dump.
    event->line = line;
    event->fields.clear();
    size_t i = 0;
    SkipBlanks(line, i);
    if (i >= line.size() || line[i] != '{') return false;
    ++i;
    SkipBlanks(line, i);
    if (i < line.size() && line[i] == '}') return true;
    for (;;) {
        SkipBlanks(line, i);
        std::string key, value;
        if (!ParseString(line, i, &key)) return false;
        SkipBlanks(line, i);
        if (i >= line.size() || line[i] != ':') return false;
        ++i;
        SkipBlanks(line, i);
        // The opening quote alone picks the parser. Once stored, the string "5" and the number 5
        // look the same.
        bool ok = (i < line.size() && line[i] == '"') ? ParseString(line, i, &value) : ParseBare(line, i, &value);
        if (!ok) return false;
        event->fields.emplace_back(key, value);
        SkipBlanks(line, i);
        // A comma demands another key, so {"a":1,} fails at the next ParseString.
        if (i < line.size() && line[i] == ',') {
            ++i;
            continue;
        }
        if (i < line.size() && line[i] == '}') {
            ++i;
            SkipBlanks(line, i);
            // Only blanks may follow the closing brace.
            return i == line.size();
        }
        return false;
    }
}

std::string FieldOf(const std::string &line, const std::string &key) {
    Event event;
    // The result is ignored: on a malformed line the fields read before the error can still be
    // found.
    ParseEvent(line, &event);
    return event.Text(key);
}

bool Event::Has(const std::string &key) const {
    for (const auto &f : fields)
        if (f.first == key) return true;
    return false;
}

// The first field wins when a key occurs twice. An absent field and an empty one both give "", and
// Has tells them apart.
std::string Event::Text(const std::string &key) const {
    for (const auto &f : fields)
        if (f.first == key) return f.second;
    return "";
}

long long Event::Number(const std::string &key) const {
    std::string text = Text(key);
    // strtoll stops at the first character that is no digit, so 2.7 gives 2 and true gives 0.
    return text.empty() ? 0 : strtoll(text.c_str(), nullptr, 10);
}

bool Event::Flag(const std::string &key) const { return Text(key) == "true"; }

std::vector<const Event *> Transcript::All(const std::string &name, const std::string &proc) const {
    std::vector<const Event *> found;
    for (const Event &e : events)
        if (e.Name() == name && (proc.empty() || e.Process() == proc)) found.push_back(&e);
    return found;
}

// An empty key matches on the name alone. With a key and an empty value, events that lack the
// field match too.
const Event *Transcript::First(const std::string &name, const std::string &key, const std::string &value) const {
    for (const Event &e : events)
        if (e.Name() == name && (key.empty() || e.Text(key) == value)) return &e;
    return nullptr;
}

const Event *Transcript::FirstBox(const std::string &title) const { return First("box", "title", title); }

std::vector<std::string> Transcript::BoxTitles() const {
    std::vector<std::string> titles;
    for (const Event *e : All("box")) titles.push_back(e->Text("title"));
    return titles;
}

// Takes the first exit event of that process; a later one is not looked at.
int Transcript::ExitCode(const std::string &proc) const {
    for (const Event &e : events)
        if (e.Name() == "exit" && e.Process() == proc) return (int)e.Number("code");
    return -1;
}

const Event *Transcript::Dialog(const std::string &templateName) const {
    return First("dialog", "template", templateName);
}

// The handles of the window's controls with that id (a dialog made again gets
// new ones), or of the window itself for id 0.
static std::vector<long long> ControlHandles(const Transcript &t, long long hwnd, long long id) {
    if (id == 0) return {hwnd};
    std::vector<long long> handles;
    // Only direct children of hwnd count, and the handles come in the order in which the windows
    // were recorded.
    for (const Event *e : t.All("window"))
        if (e->Number("parent") == hwnd && e->Number("id") == id) handles.push_back(e->Number("hwnd"));
    return handles;
}

// Both the handle and the id must match. If control 5 was made as handle 12 and again as 19, the
// texts of both are found, in transcript order. For id 0 the handle is hwnd itself, and an event
// without an id matches because Number gives 0.
static std::vector<const Event *> TextEvents(const Transcript &t, long long hwnd, long long id) {
    std::vector<long long> handles = ControlHandles(t, hwnd, id);
    std::vector<const Event *> texts;
    for (const Event *e : t.All("text"))
        if (std::find(handles.begin(), handles.end(), e->Number("hwnd")) != handles.end() && e->Number("id") == id)
            texts.push_back(e);
    return texts;
}

std::vector<std::string> Transcript::ControlTexts(long long hwnd, long long id) const {
    std::vector<std::string> texts;
    for (const Event *e : TextEvents(*this, hwnd, id)) texts.push_back(e->Text("text"));
    return texts;
}

// The whole text must be equal, not just a part of it.
long long Transcript::TimeOfText(long long hwnd, long long id, const std::string &text) const {
    for (const Event *e : TextEvents(*this, hwnd, id))
        if (e->Text("text") == text) return e->Time();
    return -1;
}

std::string Transcript::Dump() const {
    std::string all;
    for (const Event &e : events) all += e.line + "\n";
    return all;
}

std::vector<std::string> Transcript::BoxLines() const {
    std::vector<std::string> boxes;
    for (const Event *box : All("box")) boxes.push_back(box->Text("title") + "|" + box->Text("text"));
    return boxes;
}

std::string Transcript::LastBoxLine() const {
    std::vector<std::string> boxes = BoxLines();
    return boxes.empty() ? "(no message box)" : boxes.back();
}

std::vector<const Event *> Transcript::Dde(const std::string &type) const {
    std::vector<const Event *> found;
    for (const Event *e : All("dde"))
        if (e->Text("type") == type) found.push_back(e);
    return found;
}

std::vector<std::string> Transcript::ShellCommands() const {
    std::vector<std::string> commands;
    for (const Event *e : Dde("execute")) commands.push_back(e->Text("command"));
    return commands;
}

long long Transcript::MainWindow() const {
    // The window class marks the main window; the first one recorded is taken.
    const Event *window = First("window", "class", "MYSETUP");
    return window ? window->Number("hwnd") : -1;
}

Transcript ParseTranscript(const std::vector<std::string> &lines) {
    Transcript transcript;
    for (const std::string &line : lines) {
        if (line.empty()) continue;
        Event event;
        // EXPECT lets the reading go on after a bad line, and the event is kept with whatever
        // fields were read.
        EXPECT_TRUE(ParseEvent(line, &event)) << "not a transcript line: " << line;
        transcript.events.push_back(event);
    }
    return transcript;
}

// A file that cannot be opened gives no lines, and so an empty transcript without a test failure
// here.
Transcript ReadTranscript(const std::string &path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return ParseTranscript(lines);
}

}  // namespace support
