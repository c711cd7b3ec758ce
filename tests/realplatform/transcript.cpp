/*
 * Appends events to the transcript as lines of JSON and builds their field values. Text and Number
 * turn a value into finished JSON, and Record joins those pieces unchanged, so a JsonField made by
 * hand must already hold valid JSON. OpenTranscript has to come before Record: it opens the file
 * and starts the clock that the times are counted from.
 */
#include "realplatform/transcript.h"

#include <windows.h>

namespace {

DWORD StartTicks() {
    static DWORD start = GetTickCount();
    return start;
}

// JSON text of an ANSI string: the code page's characters as \u escapes.
std::string Quoted(const std::string &text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        char escape[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x80) {
            WCHAR wide = c;
            if (c >= 0x80) MultiByteToWideChar(CP_ACP, 0, (const char *)&c, 1, &wide, 1);
            wsprintfA(escape, "\\u%04x", (unsigned)wide);
            out += escape;
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

}  // namespace

JsonField Text(const char *name, const std::string &value) { return JsonField(name, Quoted(value)); }

JsonField Number(const char *name, long long value) { return JsonField(name, std::to_string(value)); }

bool OpenTranscript(Transcript *t, const char *path) {
    StartTicks();
    t->file = fopen(path, "ab");
    std::string p = path;
    size_t cut = p.find_last_of("\\/");
    // A path without a separator puts the snapshots in the current directory.
    t->directory = cut == std::string::npos ? "." : p.substr(0, cut);
    return t->file != nullptr;
}

void Record(Transcript *t, const char *event, const std::vector<JsonField> &fields) {
    std::string line = "{\"t\":" + std::to_string((long long)(GetTickCount() - StartTicks())) +
                       ",\"proc\":\"setup\",\"ev\":" + Quoted(event);
    for (const JsonField &f : fields) line += "," + Quoted(f.first) + ":" + f.second;
    line += "}\n";
    fputs(line.c_str(), t->file);
    // Flushed per line, so a crash later loses no recorded event.
    fflush(t->file);
}
