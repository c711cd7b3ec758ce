// Palettes. A palette screen holds 8-bit indices into the system palette, whose
// 20 static colours (entries 0-9 and 246-255) never change; the 236 entries
// between them go to the logical palette realised in the foreground: each of its
// entries takes the next free entry unless its colour is there already
// (PC_RESERVED and PC_NOCOLLAPSE entries always take one of their own). A
// palette realised in the background, or when no entry is left, is matched to
// the nearest colours already there. The program on the desktop is the
// foreground application, so a palette selected without forcing it to the
// background is realised in the foreground. AnimatePalette changes PC_RESERVED
// entries of a realised palette in the system palette itself, so that what is
// drawn in them changes colour at once.
#include "desktop/desktop.h"
#include "gdi/graphics.h"

#include <cstring>

namespace w32 {
namespace {

constexpr int kFirstFree = 10;
constexpr int kLastFree = 245;

const PALETTEENTRY kStatic[20] = {{0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
                                  {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
                                  {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
                                  {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
                                  {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};

struct SystemPalette {
    PALETTEENTRY entries[256];
    HGDIOBJ owner = nullptr;  // the palette realised in the foreground
    PaletteListener listener = nullptr;
    SystemPalette() {
        memset(entries, 0, sizeof entries);
        for (int i = 0; i < 10; i++) entries[i] = kStatic[i];
        for (int i = 0; i < 10; i++) entries[246 + i] = kStatic[10 + i];
    }
};

SystemPalette &System() {
    static SystemPalette palette;
    return palette;
}

void Forget() {
    PaletteListener listener = System().listener;
    System() = SystemPalette();
    System().listener = listener;
}

const bool registered = (RegisterReset(Forget), true);

bool IsStatic(int index) { return index < kFirstFree || index > kLastFree; }

COLORREF EntryColour(const PALETTEENTRY &e) { return RGB(e.peRed, e.peGreen, e.peBlue); }

long Distance(COLORREF a, COLORREF b) {
    long r = (long)GetRValue(a) - GetRValue(b), g = (long)GetGValue(a) - GetGValue(b),
         bl = (long)GetBValue(a) - GetBValue(b);
    return r * r + g * g + bl * bl;
}

int NearestIn(const PALETTEENTRY *entries, int count, COLORREF colour, bool staticOnly) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < count; i++) {
        if (staticOnly && !IsStatic(i)) continue;
        long d = Distance(EntryColour(entries[i]), colour);
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// The entries of a logical palette: its own, or the default palette's 20.
const std::vector<PALETTEENTRY> &EntriesOf(HGDIOBJ palette) {
    static const std::vector<PALETTEENTRY> defaults(kStatic, kStatic + 20);
    GdiObject *o = FindObject(palette, ObjectKind::Palette);
    return o && !o->stock && !o->palette.empty() ? o->palette : defaults;
}

int StaticEntry(int defaultIndex) { return defaultIndex < 10 ? defaultIndex : 236 + defaultIndex; }

// The system index that a logical palette's entry draws in.
int SystemIndexOf(HGDIOBJ palette, int entry) {
    GdiObject *o = FindObject(palette, ObjectKind::Palette);
    if (!o || o->stock || o->palette.empty()) return StaticEntry(entry < 20 ? entry : 0);
    if (entry >= (int)o->palette.size()) entry = 0;
    if ((int)o->mapping.size() == (int)o->palette.size()) return o->mapping[entry];
    return NearestIn(System().entries, 256, EntryColour(o->palette[entry]), false);
}

int NearestLogical(HGDIOBJ palette, COLORREF colour) {
    const std::vector<PALETTEENTRY> &entries = EntriesOf(palette);
    return NearestIn(entries.data(), (int)entries.size(), colour, false);
}

// Maps every entry of a logical palette to the system palette; returns the
// number of system entries that changed.
UINT Realise(GdiObject &palette, HGDIOBJ handle, bool foreground) {
    SystemPalette &sys = System();
    size_t n = palette.palette.size();
    palette.mapping.assign(n, 0);
    if (!foreground) {
        for (size_t i = 0; i < n; i++)
            palette.mapping[i] = NearestIn(sys.entries, 256, EntryColour(palette.palette[i]), false);
        return 0;
    }
    PALETTEENTRY before[256];
    memcpy(before, sys.entries, sizeof before);
    bool taken[256] = {};
    int next = kFirstFree;
    for (size_t i = 0; i < n; i++) {
        const PALETTEENTRY &e = palette.palette[i];
        COLORREF colour = EntryColour(e);
        if (e.peFlags & PC_EXPLICIT) {
            palette.mapping[i] = (e.peRed | e.peGreen << 8) & 0xFF;
            continue;
        }
        int found = -1;
        if (!(e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE)))
            for (int k = 0; k < 256 && found < 0; k++)
                if ((IsStatic(k) || taken[k]) && !(sys.entries[k].peFlags & PC_RESERVED) &&
                    EntryColour(sys.entries[k]) == colour)
                    found = k;
        if (found < 0 && next <= kLastFree) {
            found = next++;
            sys.entries[found] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, (BYTE)(e.peFlags & PC_RESERVED)};
            taken[found] = true;
        }
        if (found < 0) found = NearestIn(sys.entries, 256, colour, false);
        palette.mapping[i] = found;
    }
    sys.owner = handle;
    UINT changed = 0;
    for (int k = 0; k < 256; k++)
        if (memcmp(&before[k], &sys.entries[k], sizeof before[k]) != 0) changed++;
    return changed;
}

}  // namespace

COLORREF StoreColour(const Surface &surface, HGDIOBJ palette, COLORREF colour) {
    (void)registered;
    unsigned kind = colour >> 24;
    if (surface.indexed) {
        if (kind == 1) return (COLORREF)SystemIndexOf(palette, (int)(colour & 0xFFFF));
        if (kind == 2) return (COLORREF)SystemIndexOf(palette, NearestLogical(palette, colour & 0xFFFFFF));
        return (COLORREF)NearestIn(System().entries, 256, colour & 0xFFFFFF, true);
    }
    COLORREF rgb = colour & 0xFFFFFF;
    if (kind == 1) {
        const std::vector<PALETTEENTRY> &entries = EntriesOf(palette);
        size_t i = colour & 0xFFFF;
        rgb = EntryColour(entries[i < entries.size() ? i : 0]);
    }
    return surface.Representable(rgb);
}

bool DitherOf(const Surface &surface, COLORREF colour, COLORREF &first, COLORREF &second, int &share) {
    if (!surface.indexed || (colour >> 24) != 0) return false;
    const PALETTEENTRY *entries = System().entries;
    int a = NearestIn(entries, 256, colour, true);
    if (Distance(EntryColour(entries[a]), colour) == 0) return false;
    // The second entry whose mix with the first comes closest to the colour; of
    // equally close ones, the nearest to the first.
    long bestError = -1;
    double bestLength = 0;
    int b = a;
    double bestT = 0;
    COLORREF ca = EntryColour(entries[a]);
    for (int i = 0; i < 256; i++) {
        if (!IsStatic(i) || i == a) continue;
        COLORREF ci = EntryColour(entries[i]);
        double dr = (double)GetRValue(ci) - GetRValue(ca), dg = (double)GetGValue(ci) - GetGValue(ca),
               db = (double)GetBValue(ci) - GetBValue(ca);
        double length = dr * dr + dg * dg + db * db;
        if (length == 0) continue;
        double t = ((GetRValue(colour) - GetRValue(ca)) * dr + (GetGValue(colour) - GetGValue(ca)) * dg +
                    (GetBValue(colour) - GetBValue(ca)) * db) /
                   length;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        COLORREF mix = RGB((int)(GetRValue(ca) + t * dr + 0.5), (int)(GetGValue(ca) + t * dg + 0.5),
                           (int)(GetBValue(ca) + t * db + 0.5));
        long error = Distance(mix, colour);
        if (bestError < 0 || error < bestError || (error == bestError && length < bestLength)) {
            bestError = error;
            bestLength = length;
            b = i;
            bestT = t;
        }
    }
    // A colour within a sixteenth or so of a static one is drawn in that one.
    share = (int)(bestT * 16 + 0.5);
    if (b == a || share < 2 || share > 14) return false;
    first = (COLORREF)a;
    second = (COLORREF)b;
    return true;
}

COLORREF StoreColour(const DrawTarget &target, COLORREF colour) {
    return StoreColour(*target.surface, target.palette, colour);
}

COLORREF ShownColour(const Surface &surface, COLORREF stored) {
    return surface.indexed ? EntryColour(System().entries[stored & 0xFF]) : stored & 0xFFFFFF;
}

int NearestSystemIndex(COLORREF colour) { return NearestIn(System().entries, 256, colour & 0xFFFFFF, false); }

void MatchScreen(Surface &surface) {
    if (surface.bitsPerPixel == 1) return;
    bool palette = TheDesktop().paletteDevice;
    surface.bitsPerPixel = palette ? 8 : 24;
    if (!palette || surface.indexed) return;
    for (COLORREF &c : surface.pixels) c = (COLORREF)NearestSystemIndex(c);
    surface.indexed = true;
}

void SetPaletteListener(PaletteListener listener) { System().listener = listener; }

}  // namespace w32

HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
    w32::DeviceContext *d = w32::FindDC(dc);
    if (!d || !w32::FindObject(palette, w32::ObjectKind::Palette)) return nullptr;
    HPALETTE previous = (HPALETTE)d->palette;
    d->palette = palette;
    d->paletteBackground = forceBackground != FALSE;
    return previous;
}

UINT WINAPI RealizePalette(HDC dc) {
    w32::DeviceContext *d = w32::FindDC(dc);
    if (!d) return GDI_ERROR;
    w32::GdiObject *palette = w32::FindObject(d->palette, w32::ObjectKind::Palette);
    if (!w32::TheDesktop().paletteDevice || !palette || palette->stock) return 0;
    // A memory DC's palette is realised as the application's: in the foreground.
    bool foreground = d->memory || !d->paletteBackground;
    UINT changed = w32::Realise(*palette, d->palette, foreground);
    if (changed && w32::System().listener) w32::System().listener(d->window);
    return changed;
}

BOOL WINAPI AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY *entries) {
    w32::GdiObject *o = w32::FindObject(palette, w32::ObjectKind::Palette);
    if (!o || o->stock || !entries) return FALSE;
    w32::SystemPalette &sys = w32::System();
    bool realised = sys.owner == (HGDIOBJ)palette && o->mapping.size() == o->palette.size();
    for (UINT i = 0; i < count && start + i < o->palette.size(); i++) {
        PALETTEENTRY &e = o->palette[start + i];
        if (!(e.peFlags & PC_RESERVED)) continue;
        e.peRed = entries[i].peRed;
        e.peGreen = entries[i].peGreen;
        e.peBlue = entries[i].peBlue;
        if (!realised) continue;
        int k = o->mapping[start + i];
        if (!w32::IsStatic(k) && (sys.entries[k].peFlags & PC_RESERVED)) {
            sys.entries[k].peRed = e.peRed;
            sys.entries[k].peGreen = e.peGreen;
            sys.entries[k].peBlue = e.peBlue;
        }
    }
    return TRUE;
}

UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY *entries) {
    w32::GdiObject *o = w32::FindObject(palette, w32::ObjectKind::Palette);
    if (!o || o->stock || !entries || start >= o->palette.size()) return 0;
    UINT n = 0;
    for (; n < count && start + n < o->palette.size(); n++) o->palette[start + n] = entries[n];
    return n;
}

UINT WINAPI GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries) {
    if (!w32::FindDC(dc) || !w32::TheDesktop().paletteDevice) return 0;
    if (!entries) return 256;
    UINT n = 0;
    for (; n < count && start + n < 256; n++) entries[n] = w32::System().entries[start + n];
    return n;
}

UINT WINAPI GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
    if (!w32::FindObject(palette, w32::ObjectKind::Palette)) return CLR_INVALID;
    return (UINT)w32::NearestLogical(palette, colour & 0xFFFFFF);
}

BOOL WINAPI UnrealizeObject(HGDIOBJ object) {
    w32::GdiObject *o = w32::FindObject(object);
    if (!o) return FALSE;
    if (o->kind == w32::ObjectKind::Palette) o->mapping.clear();
    return TRUE;
}
