// Reads and writes the resource section of a 32-bit Windows program image (the
// PE format's resource directory: type, name and language levels over data
// entries). Every offset read is checked against the bytes there, so that any
// image, damaged or not a program at all, gives an answer.
#include "tools/mksetup/pe_resources.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace mksetup {

namespace {

const uint32_t ResourceDirectoryIndex = 2;
const uint32_t SectionHeaderSize = 40;
const uint32_t DirectorySize = 16, DirectoryEntrySize = 8, DataEntrySize = 16;
const uint32_t NamedFlag = 0x80000000u;
// A damaged tree may point many entries at the same directory or data: reading
// stops at these totals, far above any program's.
const size_t MostEntries = 65536, MostLeafBytes = 64u * 1024 * 1024;

void Put16(std::string *bytes, size_t at, uint32_t value)
{
    (*bytes)[at] = (char)(value & 0xFF);
    (*bytes)[at + 1] = (char)((value >> 8) & 0xFF);
}

void Put32(std::string *bytes, size_t at, uint32_t value)
{
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
}

// Where the parts of a program image lie.
struct Layout {
    size_t optionalHeader = 0;  // file offset of the optional header
    uint32_t sectionCount = 0;
    size_t sections = 0;  // file offset of the section table
    uint32_t sectionAlignment = 0, fileAlignment = 0;
    uint32_t resourceRva = 0, resourceSize = 0;
    int resourceSection = -1;  // the section that holds the resource directory
};

size_t SectionAt(const Layout &layout, int index)
{
    return layout.sections + (size_t)index * SectionHeaderSize;
}

bool ReadLayout(const std::string &image, Layout *layout, std::string *problem)
{
    *problem = "not a 32-bit Windows program image";
    if (image.size() < 64 || image.compare(0, 2, "MZ") != 0)
        return false;
    size_t pe = Read32(image, 60);
    if (pe > image.size() || image.size() - pe < 24 + 96 + 8 * (ResourceDirectoryIndex + 1) ||
        image.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
        return false;
    layout->sectionCount = Read16(image, pe + 6);
    uint32_t optionalSize = Read16(image, pe + 20);
    layout->optionalHeader = pe + 24;
    if (Read16(image, layout->optionalHeader) != 0x10B || optionalSize < 96 + 8 * (ResourceDirectoryIndex + 1))
        return false;
    layout->sections = layout->optionalHeader + optionalSize;
    if (layout->sections + (size_t)layout->sectionCount * SectionHeaderSize > image.size())
        return false;
    layout->sectionAlignment = Read32(image, layout->optionalHeader + 32);
    layout->fileAlignment = Read32(image, layout->optionalHeader + 36);
    uint32_t directories = Read32(image, layout->optionalHeader + 92);
    if (directories > ResourceDirectoryIndex) {
        layout->resourceRva = Read32(image, layout->optionalHeader + 96 + 8 * ResourceDirectoryIndex);
        layout->resourceSize = Read32(image, layout->optionalHeader + 100 + 8 * ResourceDirectoryIndex);
    }
    for (uint32_t i = 0; layout->resourceRva != 0 && i < layout->sectionCount; i++) {
        size_t header = SectionAt(*layout, (int)i);
        uint32_t address = Read32(image, header + 12), size = std::max(Read32(image, header + 8), Read32(image, header + 16));
        if (layout->resourceRva >= address && layout->resourceRva - address < size)
            layout->resourceSection = (int)i;
    }
    problem->clear();
    return true;
}

// Reads the resource tree of one section's bytes, whose first byte has the RVA base.
class TreeReader {
public:
    TreeReader(std::string section, uint32_t base) : section_(std::move(section)), base_(base)
    {
    }
    bool Read(std::vector<ResourceLeaf> *leaves)
    {
        ResourceLeaf path;
        return Directory(0, 0, &path, leaves);
    }

private:
    bool Fits(uint32_t at, uint32_t size) const
    {
        return at <= section_.size() && section_.size() - at >= size;
    }
    bool Name(uint32_t field, ResourceName *name) const
    {
        *name = ResourceName();
        if ((field & NamedFlag) == 0) {
            name->id = field;
            return true;
        }
        uint32_t at = field & ~NamedFlag;
        if (!Fits(at, 2) || !Fits(at + 2, 2 * Read16(section_, at)))
            return false;
        for (uint32_t i = 0; i < Read16(section_, at); i++)
            name->text += (char16_t)Read16(section_, at + 2 + 2 * i);
        return true;
    }
    bool Directory(uint32_t at, int level, ResourceLeaf *path, std::vector<ResourceLeaf> *leaves)
    {
        if (!Fits(at, DirectorySize))
            return false;
        uint32_t count = Read16(section_, at + 12) + Read16(section_, at + 14);
        if (!Fits(at + DirectorySize, count * DirectoryEntrySize))
            return false;
        for (uint32_t i = 0; i < count; i++) {
            if (++entries_ > MostEntries)
                return false;
            uint32_t entry = at + DirectorySize + i * DirectoryEntrySize;
            uint32_t name = Read32(section_, entry), target = Read32(section_, entry + 4);
            bool subdirectory = (target & NamedFlag) != 0;
            if (subdirectory != (level < 2))
                return false;
            if (level == 0 && !Name(name, &path->type))
                return false;
            if (level == 1 && !Name(name, &path->name))
                return false;
            if (level == 2)
                path->language = name;
            if (subdirectory ? !Directory(target & ~NamedFlag, level + 1, path, leaves) : !Leaf(target, *path, leaves))
                return false;
        }
        return true;
    }
    bool Leaf(uint32_t at, ResourceLeaf leaf, std::vector<ResourceLeaf> *leaves)
    {
        if (!Fits(at, DataEntrySize))
            return false;
        uint32_t rva = Read32(section_, at), size = Read32(section_, at + 4);
        if (rva < base_ || !Fits(rva - base_, size) || (leafBytes_ += size) > MostLeafBytes)
            return false;
        leaf.data = section_.substr(rva - base_, size);
        leaf.codePage = Read32(section_, at + 8);
        leaves->push_back(leaf);
        return true;
    }

    std::string section_;
    uint32_t base_;
    size_t entries_ = 0, leafBytes_ = 0;
};

// Named entries come first, in the order of their texts; then numbers, rising.
bool NameBefore(const ResourceName &a, const ResourceName &b)
{
    bool aNamed = !a.text.empty(), bNamed = !b.text.empty();
    if (aNamed != bNamed)
        return aNamed;
    return aNamed ? a.text < b.text : a.id < b.id;
}

bool SameName(const ResourceName &a, const ResourceName &b)
{
    return a.id == b.id && a.text == b.text;
}

// The resource tree's bytes for a section at RVA base, in the order directories,
// name texts, data entries, data.
std::string TreeBytes(std::vector<ResourceLeaf> leaves, uint32_t base)
{
    std::stable_sort(leaves.begin(), leaves.end(), [](const ResourceLeaf &a, const ResourceLeaf &b) {
        if (!SameName(a.type, b.type))
            return NameBefore(a.type, b.type);
        if (!SameName(a.name, b.name))
            return NameBefore(a.name, b.name);
        return a.language < b.language;
    });
    // The groups: types, then (type, name) pairs, each a directory.
    std::vector<size_t> typeStarts, nameStarts;
    for (size_t i = 0; i < leaves.size(); i++) {
        if (i == 0 || !SameName(leaves[i].type, leaves[i - 1].type))
            typeStarts.push_back(i);
        if (i == 0 || !SameName(leaves[i].type, leaves[i - 1].type) || !SameName(leaves[i].name, leaves[i - 1].name))
            nameStarts.push_back(i);
    }
    uint32_t directories = DirectorySize * (uint32_t)(1 + typeStarts.size() + nameStarts.size()) +
                           DirectoryEntrySize * (uint32_t)(typeStarts.size() + nameStarts.size() + leaves.size());
    uint32_t texts = 0;
    for (size_t start : typeStarts)
        texts += leaves[start].type.text.empty() ? 0 : 2 + 2 * (uint32_t)leaves[start].type.text.size();
    for (size_t start : nameStarts)
        texts += leaves[start].name.text.empty() ? 0 : 2 + 2 * (uint32_t)leaves[start].name.text.size();
    uint32_t dataEntries = AlignUp(directories + texts, 4);
    uint32_t data = AlignUp(dataEntries + DataEntrySize * (uint32_t)leaves.size(), 8);
    uint32_t total = data;
    for (const ResourceLeaf &leaf : leaves)
        total = AlignUp(total + (uint32_t)leaf.data.size(), 8);
    std::string bytes(total, '\0');

    uint32_t nextDirectory = 0, nextText = directories, nextData = data;
    auto nameField = [&](const ResourceName &name) {
        if (name.text.empty())
            return name.id;
        uint32_t at = nextText;
        Put16(&bytes, at, (uint32_t)name.text.size());
        for (size_t i = 0; i < name.text.size(); i++)
            Put16(&bytes, at + 2 + 2 * i, name.text[i]);
        nextText += 2 + 2 * (uint32_t)name.text.size();
        return at | NamedFlag;
    };
    // A directory of count entries, the named ones first; its entries' offset.
    auto directory = [&](size_t count, size_t named) {
        uint32_t at = nextDirectory;
        Put16(&bytes, at + 12, (uint32_t)named);
        Put16(&bytes, at + 14, (uint32_t)(count - named));
        nextDirectory += DirectorySize + DirectoryEntrySize * (uint32_t)count;
        return at + DirectorySize;
    };
    auto namedCount = [&](const std::vector<size_t> &starts, size_t from, size_t to, bool types) {
        size_t named = 0;
        for (size_t s : starts) {
            if (s >= from && s < to && !(types ? leaves[s].type : leaves[s].name).text.empty())
                named++;
        }
        return named;
    };
    auto startsIn = [](const std::vector<size_t> &starts, size_t from, size_t to) {
        size_t count = 0;
        for (size_t s : starts)
            count += s >= from && s < to;
        return count;
    };
    uint32_t rootEntries = directory(typeStarts.size(), namedCount(typeStarts, 0, leaves.size(), true));
    for (size_t t = 0; t < typeStarts.size(); t++) {
        size_t typeEnd = t + 1 < typeStarts.size() ? typeStarts[t + 1] : leaves.size();
        uint32_t typeDirectory = nextDirectory;
        Put32(&bytes, rootEntries + DirectoryEntrySize * t, nameField(leaves[typeStarts[t]].type));
        Put32(&bytes, rootEntries + DirectoryEntrySize * t + 4, typeDirectory | NamedFlag);
        uint32_t typeEntries = directory(startsIn(nameStarts, typeStarts[t], typeEnd),
                                         namedCount(nameStarts, typeStarts[t], typeEnd, false));
        size_t n = 0;
        for (size_t k = 0; k < nameStarts.size(); k++) {
            size_t start = nameStarts[k];
            if (start < typeStarts[t] || start >= typeEnd)
                continue;
            size_t nameEnd = k + 1 < nameStarts.size() ? nameStarts[k + 1] : leaves.size();
            uint32_t nameDirectory = nextDirectory;
            Put32(&bytes, typeEntries + DirectoryEntrySize * n, nameField(leaves[start].name));
            Put32(&bytes, typeEntries + DirectoryEntrySize * n + 4, nameDirectory | NamedFlag);
            n++;
            uint32_t languageEntries = directory(nameEnd - start, 0);
            for (size_t l = start; l < nameEnd; l++) {
                uint32_t entry = dataEntries + DataEntrySize * (uint32_t)l;
                Put32(&bytes, languageEntries + DirectoryEntrySize * (l - start), leaves[l].language);
                Put32(&bytes, languageEntries + DirectoryEntrySize * (l - start) + 4, entry);
                Put32(&bytes, entry, base + nextData);
                Put32(&bytes, entry + 4, (uint32_t)leaves[l].data.size());
                Put32(&bytes, entry + 8, leaves[l].codePage);
                bytes.replace(nextData, leaves[l].data.size(), leaves[l].data);
                nextData = AlignUp(nextData + (uint32_t)leaves[l].data.size(), 8);
            }
        }
    }
    return bytes;
}

// The PE checksum: the image's 16-bit words summed with carries folded in, the
// checksum field itself left out, plus the image's length.
uint32_t ImageChecksum(const std::string &image, size_t checksumAt)
{
    uint64_t sum = 0;
    for (size_t at = 0; at < image.size(); at += 2) {
        if (at == checksumAt || at == checksumAt + 2)
            continue;
        uint32_t word = (unsigned char)image[at] | (at + 1 < image.size() ? (uint32_t)(unsigned char)image[at + 1] << 8 : 0);
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return (uint32_t)sum + (uint32_t)image.size();
}

}  // namespace

bool ReadResources(const std::string &image, std::vector<ResourceLeaf> *leaves, std::string *problem)
{
    leaves->clear();
    Layout layout;
    if (!ReadLayout(image, &layout, problem))
        return false;
    if (layout.resourceSection < 0)
        return true;
    size_t header = SectionAt(layout, layout.resourceSection);
    uint32_t address = Read32(image, header + 12), rawSize = Read32(image, header + 16);
    uint32_t raw = Read32(image, header + 20);
    if (raw > image.size())
        rawSize = 0;
    std::string section = image.substr(raw < image.size() ? raw : image.size(), rawSize);
    uint32_t offset = layout.resourceRva - address;
    if (offset > section.size()) {
        *problem = "its resources lie outside their section";
        return false;
    }
    TreeReader reader(section.substr(offset), layout.resourceRva);
    if (!reader.Read(leaves)) {
        *problem = "its resources are damaged";
        return false;
    }
    return true;
}

bool WriteResources(const std::string &image, const std::vector<ResourceLeaf> &leaves, std::string *written,
                    std::string *problem)
{
    Layout layout;
    if (!ReadLayout(image, &layout, problem))
        return false;
    if (layout.resourceSection < 0 || layout.resourceSection + 1 != (int)layout.sectionCount) {
        *problem = "its resources are not its last section, so they cannot grow";
        return false;
    }
    size_t header = SectionAt(layout, layout.resourceSection);
    uint32_t address = Read32(image, header + 12), raw = Read32(image, header + 20);
    if (layout.resourceRva != address || raw > image.size() || layout.fileAlignment == 0) {
        *problem = "its resources do not start their section";
        return false;
    }
    if (image.size() - raw > Read32(image, header + 16)) {
        *problem = "it holds data after its last section";
        return false;
    }
    std::string tree = TreeBytes(leaves, address);
    uint32_t rawSize = AlignUp((uint32_t)tree.size(), layout.fileAlignment);
    *written = image.substr(0, raw) + tree + std::string(rawSize - tree.size(), '\0');
    Put32(written, header + 8, (uint32_t)tree.size());
    Put32(written, header + 16, rawSize);
    Put32(written, layout.optionalHeader + 56, AlignUp(address + (uint32_t)tree.size(), layout.sectionAlignment));
    Put32(written, layout.optionalHeader + 100 + 8 * ResourceDirectoryIndex, (uint32_t)tree.size());
    size_t checksumAt = layout.optionalHeader + 64;
    if (Read32(image, checksumAt) != 0)
        Put32(written, checksumAt, ImageChecksum(*written, checksumAt));
    return true;
}

}  // namespace mksetup
