// The test interface of the simulated desktop (w32test.h).
#include "w32test.h"
#include "desktop/desktop.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace w32 {

void ForgetDesktop();                                                                                // desktop.cpp
void LoadDesktopText(const std::string &text, const std::string &file, const std::string &baseDir);  // desktop.cpp

namespace {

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
    std::string text = ReadHostFile(path);
    size_t slash = path.rfind('/');
    std::string baseDir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    w32::LoadDesktopText(text, path, baseDir);
}

void ResetDesktop() { w32::ForgetDesktop(); }

std::vector<std::string> TranscriptLines() {
    if (!w32::DesktopLoaded()) return {};
    const w32::Desktop &d = w32::TheDesktop();
    if (d.transcript.empty()) return w32::MemoryTranscript();
    std::vector<std::string> lines;
    std::ifstream in(d.transcript);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> TranscriptEvents(const std::string &event) {
    std::vector<std::string> found;
    for (const std::string &line : TranscriptLines())
        if (JsonField(line, "ev") == event) found.push_back(line);
    return found;
}

std::string JsonField(const std::string &line, const std::string &key) {
    std::string pattern = "\"" + key + "\":";
    size_t at = 0;
    // Find the key outside strings: walk the line keeping track of quotes.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (quoted) {
            if (line[i] == '\\')
                ++i;
            else if (line[i] == '"')
                quoted = false;
            continue;
        }
        if (line.compare(i, pattern.size(), pattern) == 0 && (i == 0 || line[i - 1] == ',' || line[i - 1] == '{')) {
            at = i + pattern.size();
            break;
        }
        if (line[i] == '"') quoted = true;
    }
    if (at == 0) return "";
    if (line[at] != '"') {
        size_t end = line.find_first_of(",}", at);
        return line.substr(at, end - at);
    }
    std::string out;
    for (size_t i = at + 1; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] != '\\' || i + 1 >= line.size()) {
            out += line[i];
            continue;
        }
        char e = line[++i];
        if (e == 'n')
            out += '\n';
        else if (e == 'r')
            out += '\r';
        else if (e == 't')
            out += '\t';
        else if (e == 'u' && i + 4 < line.size()) {
            out += (char)strtoul(line.substr(i + 1, 4).c_str(), nullptr, 16);
            i += 4;
        } else
            out += e;
    }
    return out;
}

std::string NewSandbox(const std::string &tag) {
    const char *tmp = w32::HostEnvironment("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/w32test-" + tag + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        perror("mkdtemp");
        abort();
    }
    return buf.data();
}

std::string ReadHostFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteHostFile(const std::string &path, const std::string &content) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

}  // namespace w32test
