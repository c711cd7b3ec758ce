// Pixel surfaces: the desktop's one screen and the bitmaps, and pictures of them
// as .bmp files.
#include "desktop/desktop.h"
#include "gdi/graphics.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace w32 {

Surface::Surface(int w, int h, int bpp, COLORREF fill)
    : width(w > 0 ? w : 0), height(h > 0 ? h : 0), bitsPerPixel(bpp) {
    pixels.assign((size_t)width * height, Representable(fill));
}

COLORREF Surface::Representable(COLORREF c) const {
    c &= 0x00FFFFFF;
    if (indexed) return c & 0xFF;
    if (bitsPerPixel != 1) return c;
    // A monochrome surface keeps white for light colours and black for the rest.
    unsigned sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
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

void ForgetScreen() { ScreenSlot().reset(); }

const bool registered = (RegisterReset(ForgetScreen), true);

void PutLE(std::vector<unsigned char> &out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back((unsigned char)(value >> (8 * i)));
}

}  // namespace

Surface &Screen() {
    (void)registered;
    std::unique_ptr<Surface> &screen = ScreenSlot();
    if (!screen) {
        const Desktop &d = TheDesktop();
        screen = std::make_unique<Surface>(d.screenWidth, d.screenHeight, d.paletteDevice ? 8 : 24, RGB(0, 0, 0));
        screen->indexed = d.paletteDevice;
    }
    return *screen;
}

bool WriteBmpFile(const Surface &surface, const std::string &hostPath) {
    uint32_t rowBytes = ((uint32_t)surface.width * 3 + 3) & ~3u;
    uint32_t imageBytes = rowBytes * (uint32_t)surface.height;
    std::vector<unsigned char> out;
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    PutLE(out, 54 + imageBytes, 4);
    PutLE(out, 0, 4);
    PutLE(out, 54, 4);
    PutLE(out, 40, 4);
    PutLE(out, (uint32_t)surface.width, 4);
    PutLE(out, (uint32_t)surface.height, 4);
    PutLE(out, 1, 2);
    PutLE(out, 24, 2);
    PutLE(out, 0, 4);
    PutLE(out, imageBytes, 4);
    PutLE(out, 2835, 4);
    PutLE(out, 2835, 4);
    PutLE(out, 0, 4);
    PutLE(out, 0, 4);
    for (int y = surface.height - 1; y >= 0; y--) {
        size_t start = out.size();
        for (int x = 0; x < surface.width; x++) {
            COLORREF c = surface.At(x, y);
            out.push_back(GetBValue(c));
            out.push_back(GetGValue(c));
            out.push_back(GetRValue(c));
        }
        while (out.size() - start < rowBytes) out.push_back(0);
    }
    // Written with the host's own calls: the runtime's fopen takes Windows paths.
    int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = write(fd, out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += (size_t)n;
    }
    return close(fd) == 0 && done == out.size();
}

void FillStored(DrawTarget &target, const RECT &deviceRect, COLORREF stored) {
    Region wanted = Intersect(target.area, Region::FromRect(deviceRect));
    Surface &s = *target.surface;
    for (const RECT &r : wanted.rects) {
        int left = std::max<LONG>(r.left, 0), right = std::min<LONG>(r.right, s.width);
        int top = std::max<LONG>(r.top, 0), bottom = std::min<LONG>(r.bottom, s.height);
        if (left >= right) continue;
        for (int y = top; y < bottom; y++) {
            COLORREF *row = &s.pixels[(size_t)y * s.width];
            std::fill(row + left, row + right, stored);
        }
    }
}

void FillArea(DrawTarget &target, const RECT &deviceRect, COLORREF colour) {
    FillStored(target, deviceRect, StoreColour(target, colour));
}

}  // namespace w32
