/*
 * Decodes a PNG file with libpng's simplified interface into 24-bit RGB and packs each pixel's
 * three bytes into one number. The picture is filled in only after decoding succeeds.
 */
#include "tests/support/picture.h"

#include <png.h>

#include <cstdio>

namespace support {

Picture ReadPicture(const std::string &path) {
    Picture picture;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    // Read before the format is overwritten, because PNG_FORMAT_RGB carries no palette flag.
    bool indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return picture;
    picture.width = (int)image.width;
    picture.height = (int)image.height;
    picture.indexed = indexed;
    picture.pixels.resize((size_t)picture.width * picture.height);
    for (size_t i = 0; i < picture.pixels.size(); i++)
        picture.pixels[i] = (uint32_t)rgb[i * 3] << 16 | (uint32_t)rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
    return picture;
}

}  // namespace support
