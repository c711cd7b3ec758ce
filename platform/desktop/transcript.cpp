// The transcript: one JSON object per line, appended with one write so that the
// processes of a desktop can share the file; and the desktop's fatal errors.
#include "desktop/desktop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace w32 {

// Writes events as JSON lines to the desktop's transcript and ends the process on a fatal desktop
// error. Record builds a line and WriteLine appends it, opening the file on first use and keeping
// the descriptor until a reset. A desktop that was not loaded from a file also has its lines kept
// in memory. DesktopError records its message along the same path before it exits.
void KeepTestTranscriptLine(const std::string &line);  // testing.cpp

namespace {

// A descriptor of -1 means not opened yet. The two flags stop a failed open from being retried and
// an error from recording itself again.
struct TranscriptState {
    int fd = -1;
    bool failed = false;
    bool inError = false;
};

TranscriptState &State() {
    static TranscriptState state;
    return state;
}

void Forget() {
    TranscriptState &t = State();
    // Closing here avoids a leaked descriptor and makes the next line open the transcript path of
    // the desktop then loaded.
    if (t.fd >= 0) close(t.fd);
    t = TranscriptState();
}

const bool registered = (RegisterReset(Forget), true);

// Code page 1252's characters 0x80 to 0x9F; the rest of the page is Latin-1.
const uint16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendQuoted(std::string &out, const std::string &text) {
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c >= 0x20 && c < 0x7F) {
                out += (char)c;
            } else {
                unsigned code = c >= 0x80 && c < 0xA0 ? kWindows1252High[c - 0x80] : c;
                char buf[8];
                snprintf(buf, sizeof buf, "\\u%04x", code);
                out += buf;
            }
        }
    }
    out += '"';
}

void WriteLine(const std::string &line) {
    TranscriptState &t = State();
    (void)registered;
    const Desktop &d = TheDesktop();
    if (d.file.empty()) KeepTestTranscriptLine(line);
    if (d.transcript.empty() || t.failed) return;
    if (t.fd < 0) {
        // O_APPEND puts each write at the current end of the file, even when another process has
        // written meanwhile.
        t.fd = open(d.transcript.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (t.fd < 0) {
            // This must be set before DesktopError, whose own Record call comes back into
            // WriteLine.
            t.failed = true;
            DesktopError("cannot write the transcript " + d.transcript + ": " + strerror(errno));
        }
    }
    std::string full = line + "\n";
    const char *p = full.data();
    size_t left = full.size();
    while (left > 0) {
        ssize_t n = write(t.fd, p, left);
        // An interrupted write is repeated and a partial one continued; on other errors the rest
        // of the line is dropped.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= (size_t)n;
    }
}

}  // namespace

void Record(const char *event, std::initializer_list<Field> fields) {
    std::string line = "{\"t\":" + std::to_string(VirtualNow()) + ",\"proc\":";
    AppendQuoted(line, IsStartedProcess() ? "probe" : "setup");
    line += ",\"ev\":";
    AppendQuoted(line, event);
    for (const Field &f : fields) {
        line += ',';
        AppendQuoted(line, f.key);
        line += ':';
        // Unquoted text goes in as it is, so the caller must supply valid JSON, such as a number.
        if (f.quoted)
            AppendQuoted(line, f.text);
        else
            line += f.text;
    }
    line += '}';
    WriteLine(line);
}

void DesktopError(const std::string &message) {
    TranscriptState &t = State();
    // Without a loaded desktop, or for an error raised while recording one, the message goes to
    // stderr only.
    if (!t.inError && DesktopLoaded()) {
        t.inError = true;
        Record("error", {Field("message", message)});
    }
    fprintf(stderr, "desktop: %s\n", message.c_str());
    fflush(stderr);
    exit(70);
}

}  // namespace w32
