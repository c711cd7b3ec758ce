// Pictures that a run wrote (PNG files of the screen), read back as rows of
// 0xRRGGBB values from the top.
#ifndef TESTS_SUPPORT_PICTURE_H
#define TESTS_SUPPORT_PICTURE_H

#include <cstdint>
#include <string>
#include <vector>

namespace support {

struct Picture {
    int width = 0;
    int height = 0;
    bool indexed = false;  // written with a palette (a palette screen's picture)
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

// The picture in a PNG file; width 0 when the file is not a picture.
Picture ReadPicture(const std::string &path);

}  // namespace support

#endif
