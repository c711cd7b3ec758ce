// Icons, cursors, bitmaps and strings from the program's resources, and the
// platform's own icons and cursors for a null instance.
#include "desktop/desktop.h"
#include "user/resources.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace w32 {
namespace {

// Maps the text built by Key to the handle given out for it, so that loading the same icon or
// cursor again returns the same handle.
std::map<std::string, HGDIOBJ> &Loaded() {
    static std::map<std::string, HGDIOBJ> loaded;  // icons and cursors are shared
    return loaded;
}

void Forget() { Loaded().clear(); }

const bool registered = (RegisterReset(Forget), true);

std::string ToUpper(const char *text) {
    std::string out;
    for (const char *p = text; *p; p++) out += UpperAnsi(*p);
    return out;
}

// Names are upper-cased and numbers written with #, giving keys such as icon:#101 or, for a null
// instance, cursor:system:#32512. Only whether the instance is null enters the key, not its value.
std::string Key(const char *kind, HINSTANCE instance, LPCSTR name) {
    std::string n = IS_INTRESOURCE(name) ? "#" + std::to_string((uintptr_t)name) : ToUpper(name);
    return std::string(kind) + (instance ? ":" : ":system:") + n;
}

// The platform's own icons and cursors: a plain 32 x 32 image each.
HGDIOBJ SystemImage(ObjectKind kind, uintptr_t id) {
    // Ids outside this inclusive range give null, which LoadShared does not store.
    if (id < 32512 || id > 32517) return nullptr;
    auto o = std::make_unique<GdiObject>();
    o->kind = kind;
    o->stock = true;
    o->image = std::make_unique<Surface>(32, 32, 24, kind == ObjectKind::Icon ? RGB(0, 0, 128) : RGB(255, 255, 255));
    o->mask = std::make_unique<Surface>(32, 32, 1, RGB(0, 0, 0));
    return AddObject(std::move(o));
}

HGDIOBJ LoadShared(ObjectKind kind, HINSTANCE instance, LPCSTR name) {
    if (!name) return nullptr;
    (void)registered;
    std::string key = Key(kind == ObjectKind::Icon ? "icon" : "cursor", instance, name);
    auto it = Loaded().find(key);
    // A stored handle counts only while its object still exists; otherwise the image is loaded
    // anew and the entry overwritten.
    if (it != Loaded().end() && FindObject(it->second)) return it->second;
    HGDIOBJ handle = nullptr;
    if (!instance) {
        if (IS_INTRESOURCE(name)) handle = SystemImage(kind, (uintptr_t)name);
    } else {
        std::string data;
        if (!FileResourceData(kind == ObjectKind::Icon ? "ICON" : "CURSOR", name, data)) return nullptr;
        auto o = std::make_unique<GdiObject>();
        o->kind = kind;
        o->stock = true;
        // A failure returns before anything is stored, so the next call tries again.
        if (!DecodeIco(data, o->image, o->mask)) return nullptr;
        handle = AddObject(std::move(o));
    }
    if (handle) Loaded()[key] = handle;
    return handle;
}

}  // namespace
}  // namespace w32

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    return (HICON)w32::LoadShared(w32::ObjectKind::Icon, instance, name);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    return (HCURSOR)w32::LoadShared(w32::ObjectKind::Cursor, instance, name);
}

// Unlike icons and cursors, a bitmap is not shared: each successful call decodes the file again
// and adds a new object.
HBITMAP WINAPI LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    std::string data;
    if (!instance || w32::GdiCallFails("LoadBitmapA") || !w32::FileResourceData("BITMAP", name, data)) return nullptr;
    auto o = std::make_unique<w32::GdiObject>();
    o->kind = w32::ObjectKind::Bitmap;
    if (!w32::DecodeBmp(data, o->image)) return nullptr;
    // A colour bitmap is loaded as one of the screen's kind; a monochrome one stays monochrome.
    w32::MatchScreen(*o->image);
    return (HBITMAP)w32::AddObject(std::move(o));
}

// The strings of the program's own module; a null instance has none, as for the
// other resources. As on the platform: the length copied, the text cut to the
// buffer with a terminator, and 0 for a string that is not there (or an empty one).
int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) return 0;
    if (!instance) {
        buffer[0] = '\0';
        return 0;
    }
    const std::string *text = w32::FindStringResource(id & 0xFFFF);
    size_t length = text ? std::min(text->size(), (size_t)bufferMax - 1) : 0;
    if (length) memcpy(buffer, text->data(), length);
    buffer[length] = '\0';
    return (int)length;
}

// Only remembers the handle, so that the next call can return it; the first call returns null.
HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    static HCURSOR current;
    HCURSOR old = current;
    current = cursor;
    return old;
}
