// The product's brand in the program images that a setup file carries: its icon
// and its version resource, written into setup's image and the uninstaller's,
// and the logo lines in setup's string table; all read back for the listing.
#ifndef MKSETUP_BRAND_H
#define MKSETUP_BRAND_H

#include <string>
#include <vector>

#include "tools/mksetup/mksetup.h"

namespace mksetup {

// Takes one KEY = VALUE of the manifest's [Brand] section (the key in lower
// case, the icon's path resolved) into *brand; the reason when it cannot, else "".
std::string ReadBrandLine(const std::string &key, const std::string &value, int line, Brand *brand);

// image with the manifest's brand written into its resources: the icon as the
// image's first icon group, a version resource whose description is the
// setup's or the uninstaller's, and (setup's only) the logo lines. false with *problem when the image cannot take it.
bool BrandImage(const std::string &image, const Manifest &manifest, bool uninstaller, std::string *branded,
                std::string *problem);

// Writes the branded copy of the image at imagePath to path; false with *error,
// which names the [Brand] line when the image cannot carry the brand.
bool WriteBrandedImage(const std::string &imagePath, const Manifest &manifest, bool uninstaller,
                       const std::string &path, std::string *error);

// The brand that an image carries, for the listing.
struct BrandInfo {
    std::vector<std::pair<std::string, std::string>> versionTexts;  // key, value (UTF-8)
    std::vector<std::string> iconImages;                            // "WxH, N-bit" of the first icon group
    std::string logoLines[2];                                       // "" when the string table has none
};

// The brand of image; false when the image is not a program image whose
// resources can be read (a host stub, say).
bool ReadBrand(const std::string &image, BrandInfo *info);

}  // namespace mksetup

#endif
