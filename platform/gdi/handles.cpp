// The handle tables of the graphics part: every object and device context has a
// small number of its own; freed numbers are used again, as the platform reuses
// its table slots. Stock objects live at fixed numbers.
#include "desktop/desktop.h"
#include "gdi/graphics.h"

#include <map>
#include <set>

namespace w32 {
namespace {

// Hands out the numbers that serve as handles and owns what stands behind them. NewNumber supplies
// both objects and device contexts, taking a freed number before a fresh one, and the Remove
// functions give numbers back. Stock objects bypass it: FindObject builds them on first lookup at
// kStockBase plus their index. That range ends below kFirstNumber, so the two kinds of handle
// cannot collide.
constexpr uintptr_t kFirstNumber = 0x10000;
constexpr uintptr_t kStockBase = 0xF000;

// Both maps draw on one counter and one free set, so a number is live in at most one of them.
// GetObjectType relies on this when it tries a handle as a device context first.
struct HandleTables {
    std::map<uintptr_t, std::unique_ptr<GdiObject>> objects;
    std::map<uintptr_t, std::unique_ptr<DeviceContext>> dcs;
    std::set<uintptr_t> freeNumbers;
    uintptr_t next = kFirstNumber;
};

HandleTables &Tables() {
    static HandleTables tables;
    return tables;
}

// Assigning fresh tables destroys every object and device context, so pointers from FindObject and
// FindDC dangle afterwards. Numbering restarts at 0x10000, and stock objects are rebuilt when next
// looked up.
void Forget() { Tables() = HandleTables(); }

const bool registered = (RegisterReset(Forget), true);

uintptr_t NewNumber() {
    (void)registered;
    HandleTables &t = Tables();
    if (!t.freeNumbers.empty()) {
        // The set is ordered, so the lowest number goes first: with 0x10003 and 0x10001 free,
        // 0x10001 is taken.
        uintptr_t n = *t.freeNumbers.begin();
        t.freeNumbers.erase(t.freeNumbers.begin());
        return n;
    }
    return t.next++;
}

// A new GdiObject is already a black, solid brush, so the cases set only what differs from that.
// An index without a stock object gives null.
std::unique_ptr<GdiObject> MakeStock(int index) {
    auto o = std::make_unique<GdiObject>();
    o->stock = true;
    switch (index) {
    case WHITE_BRUSH: o->colour = RGB(255, 255, 255); break;
    case LTGRAY_BRUSH: o->colour = RGB(192, 192, 192); break;
    case GRAY_BRUSH: o->colour = RGB(128, 128, 128); break;
    case DKGRAY_BRUSH: o->colour = RGB(64, 64, 64); break;
    case BLACK_BRUSH: o->colour = RGB(0, 0, 0); break;
    case NULL_BRUSH: o->hollow = true; break;
    case WHITE_PEN:
        o->kind = ObjectKind::Pen;
        o->colour = RGB(255, 255, 255);
        break;
    case BLACK_PEN: o->kind = ObjectKind::Pen; break;
    case NULL_PEN:
        o->kind = ObjectKind::Pen;
        o->hollow = true;
        break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        o->kind = ObjectKind::Font;
        o->font.height = 16;
        o->font.face = "Fixedsys";
        break;
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT:
        o->kind = ObjectKind::Font;
        // The same height that PixelHeight in font.cpp computes for 8 points.
        o->font.height = -11;
        o->font.face = "MS Sans Serif";
        break;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
        o->kind = ObjectKind::Font;
        o->font.height = 16;
        o->font.weight = 700;
        o->font.face = "System";
        break;
    case DEFAULT_PALETTE: {
        o->kind = ObjectKind::Palette;
        // The twenty static colours of the platform's default palette.
        static const BYTE colours[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                            {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                            {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                            {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                            {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
        for (const auto &c : colours) o->palette.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
        break;
    }
    default: return nullptr;
    }
    return o;
}

}  // namespace

GdiObject *FindObject(HGDIOBJ handle) {
    uintptr_t n = (uintptr_t)handle;
    HandleTables &t = Tables();
    auto it = t.objects.find(n);
    if (it != t.objects.end()) return it->second.get();
    // SYSTEM_FONT, index 13, is found at 0xF00D. Only numbers in this range are built on demand;
    // other unknown handles give null.
    if (n >= kStockBase && n <= kStockBase + DEFAULT_GUI_FONT) {
        std::unique_ptr<GdiObject> stock = MakeStock((int)(n - kStockBase));
        if (!stock) return nullptr;
        GdiObject *raw = stock.get();
        // Once stored, later lookups return this same object, so its pointer and state last until
        // the tables are reset.
        t.objects[n] = std::move(stock);
        return raw;
    }
    return nullptr;
}

GdiObject *FindObject(HGDIOBJ handle, ObjectKind kind) {
    GdiObject *o = FindObject(handle);
    return o && o->kind == kind ? o : nullptr;
}

HGDIOBJ AddObject(std::unique_ptr<GdiObject> object) {
    uintptr_t n = NewNumber();
    Tables().objects[n] = std::move(object);
    return (HGDIOBJ)n;
}

bool RemoveObject(HGDIOBJ handle) {
    HandleTables &t = Tables();
    auto it = t.objects.find((uintptr_t)handle);
    // A stock number must not reach freeNumbers, or NewNumber would give it to an ordinary object.
    // Whether the object is still selected is left to the caller, as DeleteObject does.
    if (it == t.objects.end() || it->second->stock) return false;
    t.objects.erase(it);
    t.freeNumbers.insert((uintptr_t)handle);
    return true;
}

HGDIOBJ StockHandle(int index) {
    if (!FindObject((HGDIOBJ)(kStockBase + (uintptr_t)index))) return nullptr;
    return (HGDIOBJ)(kStockBase + (uintptr_t)index);
}

DeviceContext *FindDC(HDC dc) {
    HandleTables &t = Tables();
    auto it = t.dcs.find((uintptr_t)dc);
    return it == t.dcs.end() ? nullptr : it->second.get();
}

HDC AddDC(std::unique_ptr<DeviceContext> dc) {
    uintptr_t n = NewNumber();
    Tables().dcs[n] = std::move(dc);
    return (HDC)n;
}

void RemoveDC(HDC dc) {
    HandleTables &t = Tables();
    // The number is freed only if a device context was really erased. Otherwise passing a brush's
    // handle here would release a number still in use.
    if (t.dcs.erase((uintptr_t)dc)) t.freeNumbers.insert((uintptr_t)dc);
}

bool SelectedAnywhere(HGDIOBJ handle) {
    for (const auto &entry : Tables().dcs) {
        const DeviceContext &dc = *entry.second;
        // Regions need no test, since a device context holds its clip as a Region of its own and
        // not as a handle.
        if (dc.brush == handle || dc.pen == handle || dc.font == handle || dc.bitmap == handle || dc.palette == handle)
            return true;
    }
    return false;
}

}  // namespace w32
