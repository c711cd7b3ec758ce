// The registry's tree, its REGEDIT4 text and its files on the host.
#include "advapi32/registry_store.h"

#include "desktop/desktop.h"
#include "desktop/text.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace w32 {

const char *const RegistryRootNames[kRegistryRoots] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                                       "HKEY_LOCAL_MACHINE", "HKEY_USERS"};

RegKey *FindSubkey(RegKey &key, const std::string &name) {
    for (RegKey &k : key.subkeys)
        if (SameTextNoCase(k.name, name)) return &k;
    return nullptr;
}

RegValue *FindValue(RegKey &key, const std::string &name) {
    for (RegValue &v : key.values)
        if (SameTextNoCase(v.name, name)) return &v;
    return nullptr;
}

namespace {

// The key of a [ROOT\PATH] line, made with every missing level; null when the
// root is none of the four.
RegKey *MakeKeyPath(Registry &registry, const std::string &path) {
    std::vector<std::string> parts;
    std::stringstream in(path);
    for (std::string part; std::getline(in, part, '\\');)
        if (!part.empty()) parts.push_back(part);
    if (parts.empty()) return nullptr;
    RegKey *key = nullptr;
    for (int i = 0; i < kRegistryRoots; i++)
        if (SameTextNoCase(parts[0], RegistryRootNames[i])) key = &registry.roots[i];
    for (size_t i = 1; key && i < parts.size(); i++) {
        RegKey *next = FindSubkey(*key, parts[i]);
        if (!next) {
            key->subkeys.push_back(RegKey{parts[i], {}, {}});
            next = &key->subkeys.back();
        }
        key = next;
    }
    return key;
}

// A quoted text from at (just after its opening quote); at ends after the
// closing quote. False when it is not closed.
bool ReadQuoted(const std::string &line, size_t &at, std::string &text) {
    for (; at < line.size(); at++) {
        if (line[at] == '\\' && at + 1 < line.size()) {
            text += line[++at];
        } else if (line[at] == '"') {
            at++;
            return true;
        } else {
            text += line[at];
        }
    }
    return false;
}

bool HexBytes(const std::string &text, std::string &bytes) {
    for (const std::string &item : SplitList(text)) {
        uint64_t byte = 0;
        if (item.empty() && text.empty()) break;
        if (item.size() > 2 || !ParseUnsigned("0x" + item, byte)) return false;
        bytes += (char)byte;
    }
    return true;
}

// The data after "NAME"=; false when it is none of the forms.
bool ParseData(const std::string &text, RegValue &value) {
    if (!text.empty() && text[0] == '"') {
        size_t at = 1;
        std::string s;
        if (!ReadQuoted(text, at, s) || at != text.size()) return false;
        value.type = 1;  // REG_SZ
        value.data = s + '\0';
        return true;
    }
    if (text.compare(0, 6, "dword:") == 0) {
        uint64_t n = 0;
        if (text.size() != 14 || !ParseUnsigned("0x" + text.substr(6), n)) return false;
        value.type = 4;  // REG_DWORD
        value.data.clear();
        for (int i = 0; i < 4; i++) value.data += (char)((n >> (8 * i)) & 0xFF);
        return true;
    }
    size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    std::string kind = text.substr(0, colon);
    value.type = 3;  // REG_BINARY
    if (kind.compare(0, 4, "hex(") == 0 && kind.back() == ')') {
        uint64_t type = 0;
        if (!ParseUnsigned("0x" + kind.substr(4, kind.size() - 5), type)) return false;
        value.type = (uint32_t)type;
    } else if (kind != "hex") {
        return false;
    }
    value.data.clear();
    return HexBytes(text.substr(colon + 1), value.data);
}

// The text's lines, a line of hex data that goes on joined with the next.
std::vector<std::pair<int, std::string>> JoinedLines(const std::string &text) {
    std::vector<std::pair<int, std::string>> lines;
    std::stringstream in(text);
    std::string line;
    bool continued = false;
    for (int number = 1; std::getline(in, line); number++) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string trimmed = continued ? Trim(line) : line;
        if (continued)
            lines.back().second += trimmed;
        else
            lines.push_back({number, trimmed});
        // Only hex data goes on over lines: its line ends in a comma and a backslash.
        const std::string &joined = lines.back().second;
        continued = joined.size() >= 2 && joined.compare(joined.size() - 2, 2, ",\\") == 0;
        if (continued) lines.back().second.pop_back();
    }
    return lines;
}

std::string Escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

std::string FormatData(const RegValue &v) {
    bool plainText = v.type == 1 && !v.data.empty() && v.data.back() == '\0' &&
                     v.data.find('\0') == v.data.size() - 1;
    if (plainText) return "\"" + Escaped(v.data.substr(0, v.data.size() - 1)) + "\"";
    char buffer[16];
    if (v.type == 4 && v.data.size() == 4) {
        uint32_t n = 0;
        for (int i = 3; i >= 0; i--) n = (n << 8) | (unsigned char)v.data[i];
        snprintf(buffer, sizeof buffer, "dword:%08x", n);
        return buffer;
    }
    snprintf(buffer, sizeof buffer, "hex(%x):", v.type);
    std::string out = v.type == 3 ? "hex:" : buffer;
    for (size_t i = 0; i < v.data.size(); i++) {
        snprintf(buffer, sizeof buffer, "%s%02x", i ? "," : "", (unsigned char)v.data[i]);
        out += buffer;
    }
    return out;
}

void FormatKey(const RegKey &key, const std::string &path, bool root, std::string &out) {
    if (!root || !key.values.empty()) {
        out += "[" + path + "]\r\n";
        for (const RegValue &v : key.values)
            out += (v.name.empty() ? std::string("@") : "\"" + Escaped(v.name) + "\"") + "=" + FormatData(v) + "\r\n";
        out += "\r\n";
    }
    std::vector<const RegKey *> sorted;
    for (const RegKey &k : key.subkeys) sorted.push_back(&k);
    std::sort(sorted.begin(), sorted.end(), [](const RegKey *a, const RegKey *b) {
        return ToUpperAnsi(a->name) < ToUpperAnsi(b->name);
    });
    for (const RegKey *k : sorted) FormatKey(*k, path + "\\" + k->name, false, out);
}

std::string StateFile() { return DesktopStateDirectory() + "/registry.reg"; }

bool ReadHostFile(const std::string &path, std::string &text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

void WriteHostFile(const std::string &path, const std::string &text) {
    std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) DesktopError("cannot write the registry " + path);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) DesktopError("cannot write the registry " + path);
}

}  // namespace

bool ParseRegedit(const std::string &text, Registry &registry, std::string *error) {
    registry = Registry{};
    for (int i = 0; i < kRegistryRoots; i++) registry.roots[i].name = RegistryRootNames[i];
    RegKey *key = nullptr;
    bool header = false;
    for (const auto &numbered : JoinedLines(text)) {
        std::string line = Trim(numbered.second);
        auto fail = [&](const std::string &why) {
            *error = "line " + std::to_string(numbered.first) + ": " + why;
            return false;
        };
        if (line.empty() || line[0] == ';') continue;
        if (!header) {
            if (line != "REGEDIT4") return fail("the text does not begin with REGEDIT4");
            header = true;
        } else if (line[0] == '[') {
            if (line.back() != ']') return fail("a key line without its closing bracket");
            key = MakeKeyPath(registry, line.substr(1, line.size() - 2));
            if (!key) return fail("a key outside the four roots: " + line);
        } else {
            if (!key) return fail("a value before the first key");
            RegValue value{"", 0, ""};
            size_t at = 1;
            if (line[0] == '@') {
                at = 1;
            } else if (line[0] != '"' || !ReadQuoted(line, at, value.name)) {
                return fail("a value line that is not \"NAME\"=DATA: " + line);
            }
            if (at >= line.size() || line[at] != '=' || !ParseData(line.substr(at + 1), value))
                return fail("a value whose data is none of the forms: " + line);
            if (RegValue *existing = FindValue(*key, value.name))
                *existing = value;
            else
                key->values.push_back(value);
        }
    }
    if (!header) {
        *error = "the text does not begin with REGEDIT4";
        return false;
    }
    return true;
}

std::string FormatRegedit(const Registry &registry) {
    std::string out = "REGEDIT4\r\n\r\n";
    for (const RegKey &root : registry.roots) FormatKey(root, root.name, true, out);
    return out;
}

Registry LoadRegistry() {
    std::string text;
    std::string source = StateFile();
    if (!ReadHostFile(source, text)) {
        source = TheDesktop().registryFile;
        if (source.empty()) text = "REGEDIT4\r\n";
        else if (!ReadHostFile(source, text)) DesktopError("cannot read the registry " + source);
    }
    Registry registry;
    std::string error;
    if (!ParseRegedit(text, registry, &error)) DesktopError("registry " + source + ", " + error);
    return registry;
}

void SaveRegistry(const Registry &registry) {
    std::string text = FormatRegedit(registry);
    WriteHostFile(StateFile(), text);
    const std::string &transcript = TheDesktop().transcript;
    if (transcript.empty()) return;
    size_t slash = transcript.rfind('/');
    WriteHostFile((slash == std::string::npos ? std::string(".") : transcript.substr(0, slash)) + "/registry.reg", text);
}

}  // namespace w32
