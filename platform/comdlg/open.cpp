// The file-open dialog as a directory picker: modal, it takes the actions of the
// script's picker rule at once; the user picks a directory of the desktop and
// presses OK with the file name that the buffer held on entry (see ChosenPath).
#include <commdlg.h>

#include "desktop/desktop.h"
#include "desktop/text.h"
#include "user/resources.h"
#include "user/window_state.h"

#include <cstring>
#include <sys/stat.h>

namespace w32 {
namespace {

DWORD &LastError() {
    static DWORD error;
    return error;
}

void Forget() { LastError() = 0; }

const bool registered = (RegisterReset(Forget), true);

bool IsDirectory(const std::string &winPath) {
    std::string host;
    struct stat st;
    return HostPath(winPath, host) && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What OK returns for the name in the file-name field, which starts out as what
// the file buffer holds: a plain name is a file in the directory shown; a name
// with a drive or a leading backslash is taken as the path it names, whatever
// directory is shown; another name with a directory part is below the one shown.
std::string ChosenPath(const char *buffer, DWORD size, const std::string &dir) {
    std::string name(buffer, strnlen(buffer, size));
    bool rooted = (name.size() >= 2 && name[1] == ':') || (!name.empty() && name[0] == '\\');
    if (rooted) return FullWinPath(name);
    std::string path = dir;
    if (path.empty() || path.back() != '\\') path += '\\';
    return path + name;
}

void RecordPicker(const std::string &title, const std::string &initial, const std::string &result) {
    Record("picker", {Field("title", title), Field("initialdir", initial), Field("result", result)});
}

// Writes the chosen path into the caller's buffers; false when they are too small.
bool Answer(OPENFILENAMEA &ofn, const std::string &path) {
    if (path.size() + 1 > ofn.nMaxFile) {
        // The platform leaves the size the buffer needs in its first two bytes.
        if (ofn.nMaxFile >= 2) {
            WORD needed = (WORD)(path.size() + 1);
            memcpy(ofn.lpstrFile, &needed, sizeof needed);
        }
        LastError() = FNERR_BUFFERTOOSMALL;
        return false;
    }
    memcpy(ofn.lpstrFile, path.c_str(), path.size() + 1);
    size_t offset = path.find_last_of('\\') + 1;
    std::string name = path.substr(offset);
    ofn.nFileOffset = (WORD)offset;
    size_t dot = name.find_last_of('.');
    ofn.nFileExtension = (WORD)(dot == std::string::npos ? path.size() : offset + dot + 1);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle) CopyText(ofn.lpstrFileTitle, (int)ofn.nMaxFileTitle, name);
    return true;
}

}  // namespace
}  // namespace w32

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn) {
    (void)w32::registered;
    w32::LastError() = 0;
    if (!ofn || (ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400A && ofn->lStructSize != sizeof(OPENFILENAMEA))) {
        w32::LastError() = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        w32::LastError() = FNERR_INVALIDFILENAME;
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLETEMPLATE) && !w32::FindDialogTemplate(ofn->lpTemplateName)) {
        w32::LastError() = CDERR_FINDRESFAILURE;
        return FALSE;
    }
    std::string title = ofn->lpstrTitle ? ofn->lpstrTitle : "Open";
    std::string initial = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
    // A pending quit request ends the picker's modal loop at once, as if cancelled.
    if (w32::QuitPending() && w32::UserModalWait(0)) {
        w32::RecordPicker(title, initial, "");
        return FALSE;
    }
    const w32::UserRule *rule = w32::MatchUserRule("picker", {title});
    if (!rule) {
        w32::RecordPicker(title, initial, "");
        w32::DesktopError("the directory picker \"" + title + "\" is open (initial directory \"" + initial +
                          "\") and the script gives no answer");
    }
    for (const w32::UserAction &a : rule->actions) {
        std::string where = "desktop file line " + std::to_string(a.line) + ": ";
        if (a.verb == "wait") {
            uint64_t ms = 0;
            if (!w32::ParseUnsigned(a.args[0], ms)) w32::DesktopError(where + "not a number of ms: " + a.args[0]);
            w32::AdvanceClock(ms);
        } else if (a.verb == "snapshot") {
            w32::TakeSnapshot(a.args[0]);
        } else if (a.verb == "cancel") {
            w32::Record("user", {w32::Field("action", "cancel"), w32::Field("result", "cancelled")});
            w32::RecordPicker(title, initial, "");
            return FALSE;
        } else if (a.verb == "pick") {
            std::string dir = w32::FullWinPath(a.args[0]);
            if (!w32::IsDirectory(dir)) w32::DesktopError(where + "pick: the desktop has no directory " + a.args[0]);
            std::string path = w32::ChosenPath(ofn->lpstrFile, ofn->nMaxFile, dir);
            bool fits = w32::Answer(*ofn, path);
            w32::Record("user", {w32::Field("action", "pick"), w32::Field("dir", dir),
                                 w32::Field("result", fits ? "picked" : "buffer too small")});
            w32::RecordPicker(title, initial, fits ? path : "");
            return fits ? TRUE : FALSE;
        } else {
            w32::DesktopError(where + "a picker rule cannot " + a.verb);
        }
    }
    w32::DesktopError("desktop file line " + std::to_string(rule->line) +
                      ": the picker rule neither picks a directory nor cancels");
}

DWORD WINAPI CommDlgExtendedError(void) { return w32::LastError(); }
