// The outline faces behind the layer's fonts: which free face stands for a face
// name, the metrics of a font at its size, the advance widths of its characters
// and their 1-bit glyph images (turned by the font's escapement), all cached.
#ifndef W32_GDI_TYPEFACE_H
#define W32_GDI_TYPEFACE_H

#include "gdi/graphics.h"

#include <cstdint>
#include <string>
#include <vector>

namespace w32 {

struct FontMetrics {
    int height = 0;  // ascent + descent: the cell
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = 400;
    bool italic = false;
    int pitchAndFamily = 0;
    std::string family;  // the free face drawn, "Liberation Sans Bold" for example
};

// One character's image: `bits` holds width x rows bytes, 1 where the glyph
// covers the pixel; (left, top) is the image's top-left corner relative to the
// pen position on the baseline (y grows downward).
struct GlyphImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> bits;
};

// A font made ready for drawing; made once per face, size and escapement.
struct RealFont;

RealFont &RealizeFont(const FontSpec &wanted);
const FontMetrics &MetricsOf(const RealFont &font);
// The advance width of an ANSI character in whole pixels.
int AdvanceOf(RealFont &font, unsigned char c);
const GlyphImage &GlyphOf(RealFont &font, unsigned char c);
// The escapement that the glyph images are turned by, in tenths of a degree.
int EscapementOf(const RealFont &font);

}  // namespace w32

#endif
