// Text: fonts made from their description, text extents and metrics, and
// TextOutA, which draws the characters' 1-bit glyphs in the text colour over the
// cells filled with the background colour (in opaque mode). The reference point
// is placed by the text alignment (by default the cell's top-left corner); a
// font with an escapement turns the whole line, cells included, about it.
#include "desktop/desktop.h"
#include "gdi/graphics.h"
#include "gdi/typeface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace w32 {
namespace {

// Turns lines of characters into pixels and answers questions about their size. The context's font
// is realised first, and its advances are summed to the line width, which alignment and the
// background cell need before any glyph is placed. Drawing then goes from background to glyphs to
// underline and strike-out, each over the one before. Measuring and drawing use the same advances,
// so a reported extent matches how far the pen moves. Colours are converted once per line, and the
// pixel loops store the converted value directly.
constexpr double kPi = 3.14159265358979323846;

// The reference points into the font object, or to a shared default when the context's handle
// finds no font, so it must not outlive that object.
const FontSpec &SelectedFont(const DeviceContext &dc) {
    static const FontSpec system;  // the System font
    GdiObject *o = FindObject(dc.font, ObjectKind::Font);
    return o ? o->font : system;
}

int LineWidth(RealFont &font, const char *text, int length) {
    int width = 0;
    for (int i = 0; i < length; i++) width += AdvanceOf(font, (unsigned char)text[i]);
    return width;
}

// Plots a glyph image with its top-left corner at device (x, y).
void PlotGlyph(DrawTarget &t, const GlyphImage &g, int x, int y, COLORREF stored) {
    RECT box = RectOf(x, y, x + g.width, y + g.rows);
    Surface &s = *t.surface;
    for (const RECT &r : t.area.rects) {
        // Clipping to the region's rectangle, the glyph's box and the surface at once keeps both
        // row pointers in range. A glyph placed at x = -2 starts at px 0, which reads its column
        // 2.
        LONG left = std::max({r.left, box.left, (LONG)0}), right = std::min({r.right, box.right, (LONG)s.width});
        LONG top = std::max({r.top, box.top, (LONG)0}), bottom = std::min({r.bottom, box.bottom, (LONG)s.height});
        for (LONG py = top; py < bottom; py++) {
            const uint8_t *bits = &g.bits[(size_t)(py - y) * g.width];
            COLORREF *row = &s.pixels[(size_t)py * s.width];
            for (LONG px = left; px < right; px++)
                if (bits[px - x]) row[px] = stored;
        }
    }
}

// Fills the turned cell: the rectangle of width x height whose top-left corner is
// at (x, y) and whose top edge runs along (dx, dy).
void FillTurnedCell(DrawTarget &t, double x, double y, double dx, double dy, int width, int height, COLORREF stored) {
    // A quarter turn of the top edge, so (dx, dy) must have length 1. For an upright line, (1, 0)
    // gives (0, 1), straight down the screen.
    double nx = -dy, ny = dx;  // the downward edge
    double xs[4] = {x, x + dx * width, x + nx * height, x + dx * width + nx * height};
    double ys[4] = {y, y + dy * width, y + ny * height, y + dy * width + ny * height};
    // The upright box around the four corners limits the pixels to test. The extra 1 is there
    // because right and bottom are exclusive.
    RECT box =
        RectOf((LONG)std::floor(*std::min_element(xs, xs + 4)), (LONG)std::floor(*std::min_element(ys, ys + 4)),
               (LONG)std::ceil(*std::max_element(xs, xs + 4)) + 1, (LONG)std::ceil(*std::max_element(ys, ys + 4)) + 1);
    Surface &s = *t.surface;
    for (const RECT &r : Intersect(t.area, Region::FromRect(box)).rects)
        for (LONG py = std::max(r.top, (LONG)0); py < std::min(r.bottom, (LONG)s.height); py++)
            for (LONG px = std::max(r.left, (LONG)0); px < std::min(r.right, (LONG)s.width); px++) {
                // The pixel's centre is measured along the top edge (u) and down from it (v), and
                // the pixel is filled when both fall inside the cell. The lower limits are
                // included and the upper ones not, so cells side by side do not both claim a
                // centre on their common edge.
                double cx = px + 0.5 - x, cy = py + 0.5 - y;
                double u = cx * dx + cy * dy, v = cx * nx + cy * ny;
                if (u >= 0 && u < width && v >= 0 && v < height) s.pixels[(size_t)py * s.width + px] = stored;
            }
}

void DrawLine(HDC handle, DeviceContext &dc, int x, int y, const char *text, int length) {
    DrawTarget t;
    // With no target there is nothing to draw on, and TextOutA still reports success.
    if (!TargetOf(handle, t)) return;
    RealFont &font = RealizeFont(SelectedFont(dc));
    const FontMetrics &m = MetricsOf(font);
    const FontSpec &wanted = SelectedFont(dc);
    int width = LineWidth(font, text, length);
    // Escapement is in tenths of a degree, counter-clockwise, while y grows downward, hence the
    // minus for dy. 900 gives dx 0 and dy -1, a line running up the screen whose downward
    // direction (nx, ny) is (1, 0), to the right.
    double angle = EscapementOf(font) * kPi / 1800.0;
    double dx = std::cos(angle), dy = -std::sin(angle);  // along the baseline, on the screen
    double nx = -dy, ny = dx;                            // downward across it
    // The cell's top-left corner from the reference point and the alignment.
    double along = 0, down = 0;
    // TA_CENTER contains the bit of TA_RIGHT, so the whole value is compared first; otherwise
    // centred text would be treated as right-aligned. A width of 50 gives -25 when centred and -50
    // at the right.
    if ((dc.textAlign & TA_CENTER) == TA_CENTER)
        along = -width / 2.0;
    else if (dc.textAlign & TA_RIGHT)
        along = -width;
    // TA_BASELINE contains the bit of TA_BOTTOM in the same way, so it too has to be tested first.
    if ((dc.textAlign & TA_BASELINE) == TA_BASELINE)
        down = -m.ascent;
    else if (dc.textAlign & TA_BOTTOM)
        down = -m.height;
    double cellX = x + t.originX + along * dx + down * nx;
    double cellY = y + t.originY + along * dy + down * ny;
    if (dc.bkMode == OPAQUE) {
        COLORREF back = StoreColour(t, dc.bkColour);
        if (EscapementOf(font) == 0)
            FillStored(t, RectOf((LONG)cellX, (LONG)cellY, (LONG)cellX + width, (LONG)cellY + m.height), back);
        else
            FillTurnedCell(t, cellX, cellY, dx, dy, width, m.height, back);
    }
    COLORREF ink = StoreColour(t, dc.textColour);
    int pen = 0;
    for (int i = 0; i < length; i++) {
        unsigned char c = (unsigned char)text[i];
        // The glyph's origin lies on the baseline, an ascent below the cell's top. Each position
        // is worked out from the whole pen distance and rounded only when plotted, so rounding
        // errors do not add up along a turned line.
        double px = cellX + pen * dx + m.ascent * nx, py = cellY + pen * dy + m.ascent * ny;
        const GlyphImage &g = GlyphOf(font, c);
        // Blank characters such as the space have no image but still move the pen.
        if (g.width) PlotGlyph(t, g, (int)std::lround(px) + g.left, (int)std::lround(py) + g.top, ink);
        pen += AdvanceOf(font, c);
    }
    if ((wanted.underline || wanted.strikeOut) && EscapementOf(font) == 0) {
        int thickness = std::max(1, m.height / 16);
        if (wanted.underline) {
            int top = (int)cellY + m.ascent + std::max(1, m.descent / 2);
            FillStored(t, RectOf((LONG)cellX, top, (LONG)cellX + width, top + thickness), ink);
        }
        if (wanted.strikeOut) {
            int top = (int)cellY + m.ascent - m.ascent / 3;
            FillStored(t, RectOf((LONG)cellX, top, (LONG)cellX + width, top + thickness), ink);
        }
    }
}

}  // namespace

// The height is that of the cell even for an empty text, and escapement does not enter into the
// size.
bool TextExtent(HDC dc, const char *text, int length, SIZE &size) {
    DeviceContext *d = FindDC(dc);
    if (!d || !text || length < 0) return false;
    RealFont &font = RealizeFont(SelectedFont(*d));
    size.cx = LineWidth(font, text, length);
    size.cy = MetricsOf(font).height;
    return true;
}

}  // namespace w32

HFONT WINAPI CreateFontA(int height, int width, int escapement, int, int weight, DWORD italic, DWORD underline,
                         DWORD strikeOut, DWORD, DWORD, DWORD, DWORD, DWORD pitchAndFamily, LPCSTR face) {
    auto o = std::make_unique<w32::GdiObject>();
    o->kind = w32::ObjectKind::Font;
    w32::FontSpec &f = o->font;
    f.height = height;
    f.width = width;
    f.escapement = escapement;
    f.weight = weight == FW_DONTCARE ? FW_NORMAL : weight;
    f.italic = italic != 0;
    f.underline = underline != 0;
    f.strikeOut = strikeOut != 0;
    f.pitchAndFamily = (int)(pitchAndFamily & 0xFF);
    // At most LF_FACESIZE - 1 characters are read, so a longer name is cut.
    if (face) f.face.assign(face, strnlen(face, LF_FACESIZE - 1));
    return (HFONT)w32::AddObject(std::move(o));
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA *font) {
    if (!font) return nullptr;
    // The name is copied so that its last byte can be set to zero, as a caller may have filled the
    // whole array without a terminator.
    char face[LF_FACESIZE];
    memcpy(face, font->lfFaceName, LF_FACESIZE);
    face[LF_FACESIZE - 1] = 0;
    return CreateFontA(font->lfHeight, font->lfWidth, font->lfEscapement, font->lfOrientation, font->lfWeight,
                       font->lfItalic, font->lfUnderline, font->lfStrikeOut, font->lfCharSet, font->lfOutPrecision,
                       font->lfClipPrecision, font->lfQuality, font->lfPitchAndFamily, face);
}

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
    if (!size) return FALSE;
    return w32::TextExtent(dc, text, length, *size) ? TRUE : FALSE;
}

BOOL WINAPI GetTextExtentPointA(HDC dc, LPCSTR text, int length, LPSIZE size) {
    return GetTextExtentPoint32A(dc, text, length, size);
}

BOOL WINAPI GetTextMetricsA(HDC dc, LPTEXTMETRICA tm) {
    w32::DeviceContext *d = w32::FindDC(dc);
    if (!d || !tm) return FALSE;
    w32::RealFont &font = w32::RealizeFont(w32::SelectedFont(*d));
    const w32::FontMetrics &m = w32::MetricsOf(font);
    // Fields not set below, such as the external leading and the overhang, are reported as 0.
    memset(tm, 0, sizeof *tm);
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    tm->tmWeight = m.weight;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 32;
    tm->tmLastChar = 255;
    tm->tmDefaultChar = 31;
    tm->tmBreakChar = 32;
    tm->tmItalic = m.italic ? 255 : 0;
    tm->tmUnderlined = w32::SelectedFont(*d).underline ? 255 : 0;
    tm->tmStruckOut = w32::SelectedFont(*d).strikeOut ? 255 : 0;
    // Low bit set for a variable pitch; 4 for an outline (TrueType) face.
    tm->tmPitchAndFamily =
        (BYTE)((m.pitchAndFamily & 0xF0) | 0x04 | (m.family.find("Mono") == std::string::npos ? 1 : 0));
    tm->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

int WINAPI GetTextFaceA(HDC dc, int size, LPSTR face) {
    w32::DeviceContext *d = w32::FindDC(dc);
    if (!d) return 0;
    std::string name = w32::SelectedFont(*d).face.empty() ? "System" : w32::SelectedFont(*d).face;
    // Without a buffer the result is the size needed, terminator included; with one it is the
    // number of characters copied, terminator excluded. "System" gives 7 without a buffer, and a
    // buffer of 4 receives "Sys" and gives 3.
    if (!face) return (int)name.size() + 1;
    if (size <= 0) return 0;
    size_t n = std::min(name.size(), (size_t)size - 1);
    name.copy(face, n);
    face[n] = 0;
    return (int)n;
}

BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    w32::DeviceContext *d = w32::FindDC(dc);
    // A null text is accepted only with length 0, where no character is read.
    if (!d || (!text && length > 0) || length < 0) return FALSE;
    w32::DrawLine(dc, *d, x, y, text, length);
    return TRUE;
}

UINT WINAPI SetTextAlign(HDC dc, UINT align) {
    w32::DeviceContext *d = w32::FindDC(dc);
    if (!d) return GDI_ERROR;
    UINT old = d->textAlign;
    d->textAlign = align;
    return old;
}

UINT WINAPI GetTextAlign(HDC dc) {
    w32::DeviceContext *d = w32::FindDC(dc);
    return d ? d->textAlign : GDI_ERROR;
}
