// The running program's resources: its embedded .rc script, read once, and the
// files it names.
#include "desktop/desktop.h"
#include "user/resources.h"

#include <w32resource.h>

#include <cstring>

// A program without resources does not define the table; its lookups then fail
// as they do on the platform for a module without them.
extern "C" const W32EmbeddedFile w32_embedded_resources[] __attribute__((weak));

namespace w32 {
namespace {

// Null when the program defines no table, because an undefined weak symbol has address zero. Test
// the result before reading an entry, as both callers here do.
const W32EmbeddedFile *Table() { return w32_embedded_resources; }

// A stored name matches if it is identical to the wanted one, or if the parts after the last slash
// or backslash agree, ignoring case. So "res\Main.ico" finds an entry stored as "app/main.ico".
// The first match in table order wins, and an entry with a null name ends the table.
const W32EmbeddedFile *FindEmbedded(const std::string &name) {
    const W32EmbeddedFile *table = Table();
    if (!table) return nullptr;
    for (const W32EmbeddedFile *f = table; f->name; f++) {
        std::string stored = f->name;
        size_t slash = stored.find_last_of("/\\");
        std::string base = slash == std::string::npos ? stored : stored.substr(slash + 1);
        size_t wantedSlash = name.find_last_of("/\\");
        std::string wanted = wantedSlash == std::string::npos ? name : name.substr(wantedSlash + 1);
        if (stored == name || SameTextNoCase(base, wanted)) return f;
    }
    return nullptr;
}

bool OpenEmbedded(const std::string &name, std::string &text) {
    const W32EmbeddedFile *f = FindEmbedded(name);
    if (!f) return false;
    // The size is passed along because image data can contain zero bytes.
    text.assign((const char *)f->data, f->size);
    return true;
}

}  // namespace

// Entry 0 of the table is the script itself; it is parsed on the first call and kept until the
// process ends. That is why the lookups below can hand out pointers into it.
const ResourceScript &ProgramResources() {
    static const ResourceScript script = [] {
        const W32EmbeddedFile *table = Table();
        if (!table || !table[0].name) return ResourceScript();
        std::string text((const char *)table[0].data, table[0].size);
        return ParseResourceScript(table[0].name, text, OpenEmbedded);
    }();
    return script;
}

const DialogTemplate *FindDialogTemplate(LPCSTR name) {
    if (!name) return nullptr;
    for (const DialogTemplate &d : ProgramResources().dialogs)
        if (d.name.Matches(name)) return &d;
    return nullptr;
}

const std::string *FindStringResource(unsigned id) {
    for (const StringResource &s : ProgramResources().strings)
        if (s.id == id) return &s.text;
    return nullptr;
}

// The file is opened only here, so a script may name a file that is not embedded: it still parses,
// and the lookup returns false.
bool FileResourceData(const char *type, LPCSTR name, std::string &data) {
    if (!name) return false;
    for (const FileResource &f : ProgramResources().files)
        if (f.type == type && f.name.Matches(name)) return OpenEmbedded(f.file, data);
    return false;
}

}  // namespace w32
