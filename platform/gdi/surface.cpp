// Pixel surfaces: the desktop's one screen and the bitmaps, and filling them.
#include "desktop/desktop.h"
#include "gdi/graphics.h"

#include <algorithm>

namespace w32 {

// Negative sizes become 0, which leaves `pixels` empty; Put then rejects every point.
Surface::Surface(int w, int h, int bpp, COLORREF fill)
    : width(w > 0 ? w : 0), height(h > 0 ? h : 0), bitsPerPixel(bpp) {
    pixels.assign((size_t)width * height, Representable(fill));
}

COLORREF Surface::Representable(COLORREF c) const {
    // Dropping the top byte turns PALETTEINDEX(5), 0x01000005, into 5, which an indexed surface
    // then keeps as its palette entry.
    c &= 0x00FFFFFF;
    if (indexed) return c & 0xFF;
    if (bitsPerPixel != 1) return c;
    // A monochrome surface keeps white for light colours and black for the rest.
    unsigned sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
    // The test asks for a mean of 128: RGB(128, 128, 128) sums to 384 and turns white, while pure
    // red sums to 255 and turns black.
    return sum >= 3 * 128 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

void Surface::Put(int x, int y, COLORREF c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[(size_t)y * width + x] = Representable(c);
}

namespace {

std::unique_ptr<Surface> &ScreenSlot() {
    static std::unique_ptr<Surface> screen;
    return screen;
}

// References handed out by Screen() dangle after this; the next call builds a new black screen
// from the desktop's settings of that moment.
void ForgetScreen() { ScreenSlot().reset(); }

const bool registered = (RegisterReset(ForgetScreen), true);

}  // namespace

Surface &Screen() {
    (void)registered;
    std::unique_ptr<Surface> &screen = ScreenSlot();
    if (!screen) {
        const Desktop &d = TheDesktop();
        screen = std::make_unique<Surface>(d.screenWidth, d.screenHeight, d.paletteDevice ? 8 : 24, RGB(0, 0, 0));
        // Set after construction, so the fill went through Representable before this; black is
        // stored as 0 either way.
        screen->indexed = d.paletteDevice;
    }
    return *screen;
}

// Writes `stored` without Representable, so the caller must already have converted the colour, as
// FillArea does with StoreColour.
void FillStored(DrawTarget &target, const RECT &deviceRect, COLORREF stored) {
    Region wanted = Intersect(target.area, Region::FromRect(deviceRect));
    Surface &s = *target.surface;
    for (const RECT &r : wanted.rects) {
        int left = std::max<LONG>(r.left, 0), right = std::min<LONG>(r.right, s.width);
        int top = std::max<LONG>(r.top, 0), bottom = std::min<LONG>(r.bottom, s.height);
        // An inverted range would make std::fill run past its end; an empty range of rows needs no
        // test, since the loop then does nothing.
        if (left >= right) continue;
        for (int y = top; y < bottom; y++) {
            COLORREF *row = &s.pixels[(size_t)y * s.width];
            std::fill(row + left, row + right, stored);
        }
    }
}

// The platform's ordered dither, aligned to the device's origin.
constexpr int kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

void FillArea(DrawTarget &target, const RECT &deviceRect, COLORREF colour) {
    COLORREF first = 0, second = 0;
    int share = 0;
    if (!DitherOf(*target.surface, colour, first, second, share)) {
        FillStored(target, deviceRect, StoreColour(target, colour));
        return;
    }
    Region wanted = Intersect(target.area, Region::FromRect(deviceRect));
    Surface &s = *target.surface;
    for (const RECT &r : wanted.rects) {
        int left = std::max<LONG>(r.left, 0), right = std::min<LONG>(r.right, s.width);
        int top = std::max<LONG>(r.top, 0), bottom = std::min<LONG>(r.bottom, s.height);
        // `share` is how many cells in 16 take `second`: with 4, the thresholds 0 to 3 pass, one
        // pixel in four.
        for (int y = top; y < bottom; y++)
            for (int x = left; x < right; x++)
                s.pixels[(size_t)y * s.width + x] = kBayer4[y & 3][x & 3] < share ? second : first;
    }
}

}  // namespace w32
