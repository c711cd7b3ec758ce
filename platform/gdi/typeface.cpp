// Outline faces with FreeType, found by fontconfig. The platform's faces are
// stood in for by metric-compatible free faces, so that every advance width is
// the one the platform's face has: Liberation Serif for "Times New Roman",
// Liberation Sans for "Arial", "MS Sans Serif", "Helv" and "MS Shell Dlg",
// Liberation Mono for "Courier New" and "Fixedsys". The System font is Liberation
// Sans Bold with a 13-pixel em in a 16-pixel cell (ascent 13, descent 3), which
// gives the platform's 8 x 16 dialog base units. Glyphs are rendered 1 bit deep,
// as the era's screens showed text.
#include "gdi/typeface.h"

#include "desktop/desktop.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <array>
#include <cmath>
#include <map>
#include <memory>

namespace w32 {

// Turns a font description into a sized face with its metrics, advances and glyph images. The
// description is mapped to a free family and style, then to a font file, then to a FreeType face;
// files, faces and finished fonts are each cached in the one engine until the program ends. Fonts
// with the same file and size share a face they do not own, so its transform is set before each
// glyph load. Advances and images are made on first request and kept, which is why those functions
// need a font they can change. Advances ignore escapement, while images are rendered already
// turned.
struct RealFont {
    FT_Face face = nullptr;
    FontMetrics metrics;
    int ppem = 0;
    int escapement = 0;
    std::array<int, 256> advance;
    std::array<std::unique_ptr<GlyphImage>, 256> glyphs;
    FT_Matrix turn = {0x10000, 0, 0, 0x10000};
};

namespace {

constexpr double kPi = 3.14159265358979323846;

struct FaceChoice {
    const char *family;
    bool bold;
    bool italic;
};

struct Engine {
    FT_Library library = nullptr;
    std::map<std::string, std::string> files;  // "family|bold|italic" -> font file
    std::map<std::string, FT_Face> faces;      // "file|ppem" -> face at that size
    std::map<std::string, std::unique_ptr<RealFont>> fonts;
    ~Engine() {
        // The order matters: fonts point to faces, and closing the library also frees the faces
        // still open in it, so they must be released before it.
        fonts.clear();
        for (auto &f : faces) FT_Done_Face(f.second);
        if (library) FT_Done_FreeType(library);
        // fontconfig's own caches go with the program.
        FcFini();
    }
};

Engine &TheEngine() {
    static Engine engine;
    if (!engine.library && FT_Init_FreeType(&engine.library) != 0)
        DesktopError("the font engine (FreeType) cannot start");
    return engine;
}

bool IsSystemFace(const std::string &face) { return face.empty() || SameTextNoCase(face, "System"); }

const char *FreeFamily(const FontSpec &wanted) {
    static const struct {
        const char *face;
        const char *family;
    } kFaces[] = {
        {"Times New Roman", "Liberation Serif"}, {"Tms Rmn", "Liberation Serif"},
        {"Times", "Liberation Serif"},           {"Arial", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},    {"Helv", "Liberation Sans"},
        {"MS Shell Dlg", "Liberation Sans"},     {"Helvetica", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},      {"Courier", "Liberation Mono"},
        {"Fixedsys", "Liberation Mono"},         {"Terminal", "Liberation Mono"},
    };
    // Names are compared without regard to case, and a name in the table wins over the family
    // bits.
    for (const auto &f : kFaces)
        if (SameTextNoCase(wanted.face, f.face)) return f.family;
    // A face the desktop does not have: the platform picks by family.
    switch (wanted.pitchAndFamily & 0xF0) {
    case FF_ROMAN: return "Liberation Serif";
    case FF_MODERN: return "Liberation Mono";
    // The low two bits hold the pitch, so an unknown face with FF_SWISS becomes Liberation Mono if
    // fixed pitch is asked for and Liberation Sans otherwise.
    default: return (wanted.pitchAndFamily & 3) == FIXED_PITCH ? "Liberation Mono" : "Liberation Sans";
    }
}

std::string FontFile(const FaceChoice &choice) {
    Engine &e = TheEngine();
    std::string key = std::string(choice.family) + (choice.bold ? "|b" : "|") + (choice.italic ? "i" : "");
    auto it = e.files.find(key);
    if (it != e.files.end()) return it->second;
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, (const FcChar8 *)choice.family);
    FcPatternAddInteger(pattern, FC_WEIGHT, choice.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, choice.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions have to come before the match, as fontconfig expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8 *file = nullptr, *family = nullptr;
    std::string path, found;
    // The strings belong to the match, so they are copied before it is destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = (const char *)file;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) found = (const char *)family;
    if (match) FcPatternDestroy(match);
    // fontconfig answers with the nearest font it has, even from another family. The name is
    // therefore compared, since other advance widths would change text layout.
    if (path.empty() || !SameTextNoCase(found, choice.family))
        DesktopError(std::string("the font ") + choice.family + " is not installed (Debian package fonts-liberation)");
    e.files[key] = path;
    return path;
}

// A FreeType face has one current size, so each size gets a face of its own; resizing a shared one
// would alter the fonts already using it.
FT_Face FaceAt(const std::string &file, int ppem) {
    Engine &e = TheEngine();
    std::string key = file + "|" + std::to_string(ppem);
    auto it = e.faces.find(key);
    if (it != e.faces.end()) return it->second;
    FT_Face face;
    if (FT_New_Face(e.library, file.c_str(), 0, &face) != 0) DesktopError("the font file " + file + " cannot be read");
    FT_Set_Pixel_Sizes(face, 0, (FT_UInt)ppem);
    e.faces[key] = face;
    return face;
}

// The vertical extent that the platform's metrics take from a face: the OS/2
// table's Windows ascent and descent, in font units.
void WinExtent(FT_Face face, int &ascent, int &descent) {
    const TT_OS2 *os2 = (const TT_OS2 *)FT_Get_Sfnt_Table(face, FT_SFNT_OS2);
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    } else {
        // FreeType gives the descender as negative below the baseline, while the table's Windows
        // descent is positive, hence the change of sign.
        ascent = face->ascender;
        descent = -face->descender;
    }
}

// The Unicode character of an ANSI (code page 1252) character.
FT_ULong Unicode(unsigned char c) {
    // Only 0x80 to 0x9F differ from Unicode: 0x80 becomes 0x20AC, for example. The five codes
    // without a character, such as 0x81, stand for themselves.
    static const uint16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    return c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : c;
}

// Needs the face, the em size and the cell height to be set already, as it loads glyphs and
// subtracts the em from the height.
void Measure(RealFont &f, const FontSpec &wanted, const FaceChoice &choice) {
    FontMetrics &m = f.metrics;
    m.family = std::string(choice.family) + (choice.bold ? " Bold" : "") + (choice.italic ? " Italic" : "");
    m.weight = choice.bold ? FW_BOLD : FW_NORMAL;
    m.italic = choice.italic;
    m.pitchAndFamily = wanted.pitchAndFamily;
    // -1 marks a width not measured yet. The array has no initial values, so this must come before
    // the first AdvanceOf.
    f.advance.fill(-1);
    int maxWidth = 0;
    for (int c = 32; c < 256; c++) maxWidth = std::max(maxWidth, AdvanceOf(f, (unsigned char)c));
    m.maxCharWidth = maxWidth;
    m.aveCharWidth = AdvanceOf(f, 'x');
    // The part of the cell beyond the em: 16 - 13 = 3 for the System font.
    m.internalLeading = m.height - f.ppem;
}

}  // namespace

RealFont &RealizeFont(const FontSpec &wanted) {
    Engine &e = TheEngine();
    // Underline and strike-out are left out of the key because the text code draws them as bars,
    // so fonts that differ only in these share one entry.
    std::string key = wanted.face + "|" + std::to_string(wanted.height) + "|" + std::to_string(wanted.weight) + "|" +
                      (wanted.italic ? "i" : "") + "|" + std::to_string(wanted.pitchAndFamily) + "|" +
                      std::to_string(wanted.escapement % 3600);
    auto it = e.fonts.find(key);
    if (it != e.fonts.end()) return *it->second;
    auto f = std::make_unique<RealFont>();
    // These values stand for the System face whatever height or weight is asked for.
    FaceChoice choice{"Liberation Sans", true, false};
    int ascent = 13, descent = 3;
    f->ppem = 13;
    if (!IsSystemFace(wanted.face)) {
        choice = FaceChoice{FreeFamily(wanted), wanted.weight >= 600, wanted.italic};
        std::string file = FontFile(choice);
        // Only values in font units are read from this face, so its size of 16 has no effect on
        // the result.
        FT_Face probe = FaceAt(file, 16);
        int winAscent, winDescent;
        WinExtent(probe, winAscent, winDescent);
        double upem = probe->units_per_EM;
        // A height of 0 means a 16-pixel cell, and a cell of 0 marks a negative height, handled in
        // the other branch.
        int cell = wanted.height > 0 ? wanted.height : wanted.height == 0 ? 16 : 0;
        // With 1000 units per em, Windows ascent 900 and descent 200, a height of 22 gives em 20,
        // ascent 18 and descent 4. A height of -15 gives em 15, ascent 14 (from 13.5) and descent
        // 3, a cell of 17.
        if (cell) {
            // A positive height is the cell's: the em is what fits the cell.
            f->ppem = std::max(1, (int)std::lround(cell * upem / (winAscent + winDescent)));
            ascent = (int)std::lround(cell * (double)winAscent / (winAscent + winDescent));
            // Taking the remainder, not a second rounding, keeps the cell exactly as high as
            // asked.
            descent = cell - ascent;
        } else {
            // A negative height is the em's; the cell's edges round outward.
            f->ppem = -wanted.height;
            ascent = (int)std::ceil(winAscent * f->ppem / upem);
            descent = (int)std::ceil(winDescent * f->ppem / upem);
        }
    }
    f->face = FaceAt(FontFile(choice), f->ppem);
    f->metrics.ascent = ascent;
    f->metrics.descent = descent;
    f->metrics.height = ascent + descent;
    // A full turn of 3600 becomes 0 and counts as upright. Negative angles stay negative, so -900
    // and 2700 look the same but are cached apart.
    f->escapement = wanted.escapement % 3600;
    double angle = f->escapement * kPi / 1800.0;
    // A rotation in 16.16 fixed point, where 0x10000 is 1. Font coordinates have y upward, so a
    // positive angle turns counter-clockwise: 900 gives xx 0, xy -0x10000 and yx 0x10000.
    f->turn.xx = (FT_Fixed)std::lround(std::cos(angle) * 0x10000);
    f->turn.xy = (FT_Fixed)std::lround(-std::sin(angle) * 0x10000);
    f->turn.yx = (FT_Fixed)std::lround(std::sin(angle) * 0x10000);
    f->turn.yy = f->turn.xx;
    Measure(*f, wanted, choice);
    // The reference is taken before the pointer moves into the map. It stays valid as other fonts
    // are added, because the map holds pointers and not the fonts themselves.
    RealFont &made = *f;
    e.fonts[key] = std::move(f);
    return made;
}

const FontMetrics &MetricsOf(const RealFont &font) { return font.metrics; }

int EscapementOf(const RealFont &font) { return font.escapement; }

int AdvanceOf(RealFont &font, unsigned char c) {
    if (font.advance[c] >= 0) return font.advance[c];
    FT_Set_Transform(font.face, nullptr, nullptr);
    int width = 0;
    FT_UInt index = FT_Get_Char_Index(font.face, Unicode(c));
    // The unhinted advance is in 16.16 pixels, and adding 0x8000 rounds it to the nearest: 7.5 is
    // 0x78000, which becomes 0x80000, or 8. A character the face lacks gets width 0, which is kept
    // as well.
    if (index && FT_Load_Glyph(font.face, index, FT_LOAD_NO_HINTING) == 0)
        width = (int)((font.face->glyph->linearHoriAdvance + 0x8000) >> 16);
    font.advance[c] = width;
    return width;
}

const GlyphImage &GlyphOf(RealFont &font, unsigned char c) {
    std::unique_ptr<GlyphImage> &slot = font.glyphs[c];
    if (slot) return *slot;
    // The slot is filled before loading, so a blank or failed character is remembered and not
    // loaded again.
    slot = std::make_unique<GlyphImage>();
    bool turned = font.escapement != 0;
    FT_Set_Transform(font.face, turned ? &font.turn : nullptr, nullptr);
    FT_UInt index = FT_Get_Char_Index(font.face, Unicode(c));
    // Hinting fits outlines to the upright pixel grid, so it is turned off for turned glyphs.
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO | (turned ? FT_LOAD_NO_HINTING : 0);
    if (c > 32 && index && FT_Load_Glyph(font.face, index, flags) == 0 &&
        font.face->glyph->format == FT_GLYPH_FORMAT_BITMAP) {
        // The face reuses its glyph slot at the next load, so the image is copied out here.
        const FT_GlyphSlot g = font.face->glyph;
        const FT_Bitmap &b = g->bitmap;
        slot->left = g->bitmap_left;
        // FreeType counts the top upward from the baseline and the screen counts downward, so a
        // glyph rising 9 pixels gets -9.
        slot->top = -g->bitmap_top;
        slot->width = (int)b.width;
        slot->rows = (int)b.rows;
        slot->bits.assign((size_t)slot->width * slot->rows, 0);
        for (int y = 0; y < slot->rows; y++) {
            const unsigned char *row = b.buffer + (ptrdiff_t)y * b.pitch;
            // Unpacks 8 pixels a byte, leftmost in the highest bit, to one byte a pixel. Column 10
            // is bit 5 of the row's byte 1.
            for (int x = 0; x < slot->width; x++)
                slot->bits[(size_t)y * slot->width + x] = (row[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    // The turn is taken off again because an upright font may share this face.
    FT_Set_Transform(font.face, nullptr, nullptr);
    return *slot;
}

}  // namespace w32
