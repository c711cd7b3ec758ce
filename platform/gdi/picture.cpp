// Pictures of surfaces as PNG files (libpng): a palette screen as an 8-bit
// indexed image whose palette is the system palette at that moment, any other
// surface as 24-bit colour. Pictures favour speed over size (fast compression),
// as a run may take many.
#include "desktop/desktop.h"
#include "gdi/graphics.h"

#include <png.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace w32 {
namespace {

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE *file = nullptr;
    ~PngWriter() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file) fclose(file);
    }
};

}  // namespace

bool WritePngFile(const Surface &surface, const std::string &hostPath) {
    if (surface.width <= 0 || surface.height <= 0) return false;
    PngWriter w;
    // Opened with the host's own calls: the runtime's fopen takes Windows paths.
    int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    w.file = fdopen(fd, "wb");
    if (!w.file) {
        close(fd);
        return false;
    }
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!w.png) return false;
    w.info = png_create_info_struct(w.png);
    if (!w.info) return false;
    std::vector<png_byte> row((size_t)surface.width * 3);
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_init_io(w.png, w.file);
    png_set_compression_level(w.png, 1);
    png_set_filter(w.png, 0, PNG_FILTER_SUB);
    bool indexed = surface.indexed;
    png_set_IHDR(w.png, w.info, (png_uint_32)surface.width, (png_uint_32)surface.height, 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed) {
        png_color colours[256];
        for (int i = 0; i < 256; i++) {
            COLORREF c = ShownColour(surface, (COLORREF)i);
            colours[i] = png_color{GetRValue(c), GetGValue(c), GetBValue(c)};
        }
        png_set_PLTE(w.png, w.info, colours, 256);
    }
    png_write_info(w.png, w.info);
    for (int y = 0; y < surface.height; y++) {
        const COLORREF *p = &surface.pixels[(size_t)y * surface.width];
        for (int x = 0; x < surface.width; x++) {
            if (indexed) {
                row[x] = (png_byte)(p[x] & 0xFF);
            } else {
                row[(size_t)x * 3] = GetRValue(p[x]);
                row[(size_t)x * 3 + 1] = GetGValue(p[x]);
                row[(size_t)x * 3 + 2] = GetBValue(p[x]);
            }
        }
        png_write_row(w.png, row.data());
    }
    png_write_end(w.png, nullptr);
    bool ok = fflush(w.file) == 0 && !ferror(w.file);
    ok = fclose(w.file) == 0 && ok;
    w.file = nullptr;
    return ok;
}

}  // namespace w32
