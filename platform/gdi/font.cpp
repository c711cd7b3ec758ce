// Fonts as objects, and the dialog base units that dialog layout takes from them.
#include "desktop/desktop.h"
#include "gdi/graphics.h"
#include "gdi/typeface.h"

namespace w32 {
namespace {

// Turns font descriptions into the average letter width and cell height that dialog layout
// measures in. Both FontBaseUnits overloads end in BaseUnitsOf, which realises the font and sums
// its 52 letter advances. The height conversion assumes 96 dots per inch and returns a negative
// value, the platform's sign for character height without internal leading: 8 points give -804 /
// 72 = -11.
int PixelHeight(int pointSize) { return -(pointSize * 96 + 36) / 72; }

void BaseUnitsOf(const FontSpec &wanted, int &x, int &y) {
    RealFont &font = RealizeFont(wanted);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int width = 0;
    for (const char *p = kLetters; *p; p++) width += AdvanceOf(font, (unsigned char)*p);
    // Adding half of 52 rounds to nearest: a sum of 318 gives 344 / 52 = 6.
    x = (width + 26) / 52;
    y = MetricsOf(font).height;
}

}  // namespace

void FontBaseUnits(const std::string &face, int pointSize, int &x, int &y) {
    FontSpec wanted;
    wanted.face = face;
    wanted.height = PixelHeight(pointSize > 0 ? pointSize : 8);
    BaseUnitsOf(wanted, x, y);
}

void FontBaseUnits(HFONT font, int &x, int &y) {
    GdiObject *o = FindObject(font, ObjectKind::Font);
    if (!o) {
        // A null handle or one of another kind is measured as System 10.
        FontBaseUnits("System", 10, x, y);
        return;
    }
    BaseUnitsOf(o->font, x, y);
}

HFONT CreateTemplateFont(const std::string &face, int pointSize) {
    auto o = std::make_unique<GdiObject>();
    o->kind = ObjectKind::Font;
    o->font.face = face;
    o->font.pointSize = pointSize;
    o->font.height = PixelHeight(pointSize);
    return (HFONT)AddObject(std::move(o));
}

}  // namespace w32
