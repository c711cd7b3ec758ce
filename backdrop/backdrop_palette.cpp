// The backdrop's palette: the shades of the field and the twinkle's entry, built
// on a palette device and realized again when the palette changes.
#include "backdrop/backdrop.h"

#include "archive/setup_context.h"

#define PALETTE_ENTRIES 256
#define WIDTH_CLASSES 5

// By width class, (HORZRES - 640) / 160: the shade entries and the step of
// their darkening in ten-thousandths of a blue level. Class 3 gets no palette.
static const DWORD ShadeSteps[WIDTH_CLASSES] = { 16000, 16842, 16000, 0, 15000 };
static const int ShadeCounts[WIDTH_CLASSES] = { 120, 114, 120, 0, 128 };

// A logical palette record with room for all its entries.
struct BackdropPaletteRecord {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY entries[PALETTE_ENTRIES];
};

static void FillShades(BackdropPaletteRecord *record, DWORD step)
{
    // Counting in ten-thousandths keeps fractional steps in integers. With 120 shades and a step
    // of 16000 the first blue is 255 - 1 = 254 and the last is 255 - 1914000 / 10000 = 64.
    DWORD darkening = 10000;
    for (int i = 0; i < ctx.shadeCount; i++) {
        PALETTEENTRY *entry = &record->entries[FIRST_SHADE_ENTRY + i];
        entry->peRed = 0;
        entry->peGreen = 0;
        entry->peBlue = (BYTE)(255 - darkening / 10000);
        entry->peFlags = PC_RESERVED;
        darkening += step;
    }
    PALETTEENTRY *twinkle = &record->entries[TWINKLE_ENTRY];
    twinkle->peRed = twinkle->peGreen = twinkle->peBlue = 250;
    twinkle->peFlags = PC_RESERVED;
}

// The shades for this screen's width class into the record; FALSE when the
// class has none.
static BOOL BuildPalette(HDC dc, BackdropPaletteRecord *record)
{
    GetSystemPaletteEntries(dc, 0, PALETTE_ENTRIES, record->entries);
    int widthClass = (GetDeviceCaps(dc, HORZRES) - 640) / 160;
    // A width of 1024 gives class 2 and 1280 gives class 4. A negative class becomes a huge
    // unsigned value, so this one test also turns away screens that are too narrow.
    if ((unsigned)widthClass >= WIDTH_CLASSES)
        return FALSE;
    ctx.shadeCount = ShadeCounts[widthClass];
    if (ctx.shadeCount == 0)
        return FALSE;
    record->palVersion = 0x300;
    record->palNumEntries = PALETTE_ENTRIES;
    FillShades(record, ShadeSteps[widthClass]);
    return TRUE;
}

int CreateBackdropPalette(HDC dc)
{
    ctx.isPaletteDevice = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
    if (ctx.isPaletteDevice && GetDeviceCaps(dc, SIZEPALETTE) < PALETTE_ENTRIES)
        return 0;
    HGLOBAL memory = GlobalAlloc(GMEM_ZEROINIT, sizeof(BackdropPaletteRecord));
    if (memory == NULL)
        return 0;
    BackdropPaletteRecord *record = (BackdropPaletteRecord *)GlobalLock(memory);
    if (record == NULL) {
        GlobalFree(memory);
        return 0;
    }
    BOOL built = BuildPalette(dc, record);
    if (built)
        ctx.backdropPalette = CreatePalette((const LOGPALETTE *)record);
    GlobalUnlock(memory);
    GlobalFree(memory);
    return built ? 1 : 0;
}

LRESULT RealizeBackdropPalette(UINT message, WPARAM wParam)
{
    // Realising the palette sends WM_PALETTECHANGED to this window too; answering its own message
    // would start another round without end.
    if (message == WM_PALETTECHANGED && (HWND)wParam == ctx.mainWindow)
        return 0;
    if (ctx.backdropPalette == NULL)
        return 0;
    HDC dc = GetDC(ctx.mainWindow);
    HPALETTE previousPalette = SelectPalette(dc, ctx.backdropPalette, FALSE);
    UINT changed = RealizePalette(dc);
    SelectPalette(dc, previousPalette, FALSE);
    ReleaseDC(ctx.mainWindow, dc);
    if (changed > 0)
        InvalidateRect(ctx.mainWindow, NULL, TRUE);
    return changed;
}
