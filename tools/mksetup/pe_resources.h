// The resources of a Windows program image: read from its resource section as a
// list of leaves (type, name, language, bytes), and the image written again with
// a new resource section in the old one's place. Only an image whose resource
// section is its last section can be written again; everything before that
// section stays byte for byte.
#ifndef MKSETUP_PE_RESOURCES_H
#define MKSETUP_PE_RESOURCES_H

#include <cstdint>
#include <string>
#include <vector>

namespace mksetup {

// A resource type or name: a number, or a text (then id is 0).
struct ResourceName {
    uint32_t id = 0;
    std::u16string text;
};

struct ResourceLeaf {
    ResourceName type, name;
    uint32_t language = 0;
    uint32_t codePage = 0;
    std::string data;
};

const uint32_t RESOURCE_ICON = 3, RESOURCE_STRING = 6, RESOURCE_GROUP_ICON = 14, RESOURCE_VERSION = 16;

// The format's little-endian words at a byte offset that the caller has checked.
inline uint32_t Read16(const std::string &bytes, size_t at)
{
    return (uint32_t)(unsigned char)bytes[at] | (uint32_t)(unsigned char)bytes[at + 1] << 8;
}

inline uint32_t Read32(const std::string &bytes, size_t at)
{
    return Read16(bytes, at) | Read16(bytes, at + 2) << 16;
}

// The leaves of image's resources; false with *problem when image is not a
// 32-bit Windows program image or its resources are damaged. An image without
// resources has no leaves.
bool ReadResources(const std::string &image, std::vector<ResourceLeaf> *leaves, std::string *problem);

// image with its resources replaced by leaves; false with *problem when the image
// cannot take them (its resources are not its last section, or it has none).
bool WriteResources(const std::string &image, const std::vector<ResourceLeaf> &leaves, std::string *written,
                    std::string *problem);

}  // namespace mksetup

#endif
