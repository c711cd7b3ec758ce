// Fonts as objects, with the metrics that dialog layout needs.
#include "desktop/desktop.h"
#include "gdi/graphics.h"

namespace w32 {

void FontBaseUnits(const std::string &face, int pointSize, int &x, int &y) {
    if (face.empty() || SameTextNoCase(face, "System") || SameTextNoCase(face, "Fixedsys")) {
        x = 8;
        y = 16;
        return;
    }
    if (pointSize == 8) {
        x = 6;
        y = 13;
        return;
    }
    // Other faces and sizes scale the 8-point figures with the size.
    int size = pointSize > 0 ? pointSize : 8;
    y = (13 * size + 4) / 8;
    x = (6 * size + 4) / 8;
}

void FontBaseUnits(HFONT font, int &x, int &y) {
    GdiObject *o = FindObject(font, ObjectKind::Font);
    if (!o) {
        FontBaseUnits("System", 10, x, y);
        return;
    }
    int size = o->font.pointSize;
    if (!size && o->font.height) size = (o->font.height < 0 ? -o->font.height : o->font.height) * 72 / 96;
    FontBaseUnits(o->font.face, size, x, y);
}

HFONT CreateTemplateFont(const std::string &face, int pointSize) {
    auto o = std::make_unique<GdiObject>();
    o->kind = ObjectKind::Font;
    o->font.face = face;
    o->font.pointSize = pointSize;
    o->font.height = -(pointSize * 96 + 36) / 72;
    return (HFONT)AddObject(std::move(o));
}

}  // namespace w32
