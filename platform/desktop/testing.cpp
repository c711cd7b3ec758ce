// The test interface of the simulated desktop (w32test.h).
#include "w32test.h"
#include "desktop/desktop.h"

#include <fstream>
#include <sstream>

namespace w32 {

// Lets a test load a simulated desktop from text or a file, advance its clock, reset it and read
// back its transcript. Both ways of loading end in LoadDesktopText. Transcript lines come from the
// file the desktop names or, when it names none, from a list in memory that a registered reset
// routine empties.
void ForgetDesktop();                                                                                // desktop.cpp
void LoadDesktopText(const std::string &text, const std::string &file, const std::string &baseDir);  // desktop.cpp

namespace {

// Built on first call, so it is ready even for callers running during static initialisation.
std::vector<std::string> &MemoryTranscript() {
    static std::vector<std::string> lines;
    return lines;
}

void ForgetTranscript() { MemoryTranscript().clear(); }

const bool registered = (RegisterReset(ForgetTranscript), true);

}  // namespace

void KeepTestTranscriptLine(const std::string &line) {
    (void)registered;
    MemoryTranscript().push_back(line);
}

}  // namespace w32

namespace w32test {

void LoadDesktop(const std::string &text, const std::string &baseDir) { w32::LoadDesktopText(text, "", baseDir); }

void LoadDesktopFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::string text = content.str();
    size_t slash = path.rfind('/');
    // "a/b.ini" gives "a", "/b.ini" gives "/" and a bare "b.ini" gives ".".
    std::string baseDir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    w32::LoadDesktopText(text, path, baseDir);
}

void ResetDesktop() { w32::ForgetDesktop(); }

void AdvanceClock(unsigned ms) { w32::AdvanceClock(ms); }

std::vector<std::string> TranscriptLines() {
    if (!w32::DesktopLoaded()) return {};
    const w32::Desktop &d = w32::TheDesktop();
    if (d.transcript.empty()) return w32::MemoryTranscript();
    std::vector<std::string> lines;
    // Reopened on each call, so lines written to the file since the last call are included.
    std::ifstream in(d.transcript);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace w32test
