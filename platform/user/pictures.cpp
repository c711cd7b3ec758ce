// Pictures of the screen, written as PNG files next to the transcript: the
// snapshots that a script asks for, and what the desktop file's settings ask
// for: each dialog and message box as it first appears (once what waits to be
// painted is painted) and frames at a fixed virtual period.
#include "desktop/desktop.h"
#include "user/window_state.h"

#include <algorithm>
#include <map>
#include <set>

namespace w32 {
namespace {

struct PictureState {
    std::vector<std::string> pendingDialogs;  // names of dialogs shown but not yet pictured
    std::set<HWND> pictured;
    std::map<std::string, int> taken;  // pictures by name, for numbering repeats
    uint64_t nextFrame = 0;
};

PictureState &State() {
    static PictureState state;
    return state;
}

void Forget() { State() = PictureState(); }

const bool registered = (RegisterReset(Forget), true);

std::string PicturePath(const std::string &name) {
    const Desktop &d = TheDesktop();
    std::string base = !d.transcript.empty() ? d.transcript : d.file;
    std::string dir = ".";
    size_t slash = base.find_last_of('/');
    if (slash != std::string::npos)
        dir = base.substr(0, slash);
    else if (base.empty() && !d.baseDir.empty())
        dir = d.baseDir;
    std::string file;
    for (char c : name) file += (c == '/' || c == '\\' || c == ':' || c == '"' || c == '\n') ? '_' : c;
    return dir + "/" + file + ".png";
}

// A picture named for what it shows; a second one of the same name gets a number.
void TakePicture(const std::string &what) {
    int n = ++State().taken[what];
    std::string name = n == 1 ? what : what + "-" + std::to_string(n);
    std::string path = PicturePath(name);
    bool ok = WritePngFile(Screen(), path);
    Record("picture", {Field("name", name), Field("file", path), Field("result", ok ? "written" : "not written")});
}

}  // namespace

void TakeSnapshot(const std::string &name) {
    (void)registered;
    PaintEverything();
    std::string path = PicturePath(name);
    bool ok = WritePngFile(Screen(), path);
    Record("user", {Field("action", "snapshot"), Field("name", name), Field("file", path),
                    Field("result", ok ? "written" : "not written")});
}

void NoteDialogShown(HWND dialog) {
    if (!TheDesktop().pictureDialogs || State().pictured.count(dialog)) return;
    Window *w = FindWindowRecord(dialog);
    if (!w || !w->dialog) return;
    State().pictured.insert(dialog);
    State().pendingDialogs.push_back("dialog-" + w->dialog->templateName);
}

void PictureBox(const std::string &title) {
    if (TheDesktop().pictureDialogs) TakePicture("box-" + title);
}

void TakeDuePictures(bool settled) {
    PictureState &s = State();
    const Desktop &d = TheDesktop();
    uint64_t now = VirtualNow();
    // When the clock has jumped over several periods, nothing ran in between:
    // each of them shows the screen as it is now.
    if (d.frameEveryMs && now >= s.nextFrame && s.nextFrame <= d.framesUntilMs) PaintFrames();
    while (d.frameEveryMs && now >= s.nextFrame && s.nextFrame <= d.framesUntilMs) {
        char name[32];
        snprintf(name, sizeof name, "frame-%07llu", (unsigned long long)s.nextFrame);
        TakePicture(name);
        s.nextFrame += d.frameEveryMs;
    }
    // A dialog is pictured once nothing is posted, as it has been painted.
    if (!settled || s.pendingDialogs.empty()) return;
    PaintEverything();
    std::vector<std::string> names;
    names.swap(s.pendingDialogs);
    for (const std::string &name : names) TakePicture(name);
}

}  // namespace w32
