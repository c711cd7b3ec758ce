// The brand of the program images: the manifest's [Brand] keys, the .ico file
// taken apart into the icon images and group of the resource format, the version
// resource (VS_VERSIONINFO with an English string table in Windows-1252), the
// logo lines in setup's string table, and all written into an image's resources
// or read back from them.
#include "tools/mksetup/brand.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "resources/resource.h"
#include "tools/mksetup/pe_resources.h"

namespace mksetup {

namespace {

const uint32_t EnglishUs = 0x0409, Windows1252 = 1252;
const size_t IcoHeaderSize = 6, IcoEntrySize = 16, GroupEntrySize = 14;
const size_t BrandTextMax = 127;
const uint32_t LogoLineIds[2] = { IDS_LOGO_LINE_ONE, IDS_LOGO_LINE_TWO };
const char *const LogoLineKeys[2] = { "LogoLine1", "LogoLine2" };
// A block of the string table holds 16 strings: string n is entry n % 16 of
// block n / 16 + 1.
const uint32_t StringsPerBlock = 16;

void Append16(std::string *bytes, uint32_t value)
{
    *bytes += (char)(value & 0xFF);
    *bytes += (char)((value >> 8) & 0xFF);
}

void Append32(std::string *bytes, uint32_t value)
{
    Append16(bytes, value & 0xFFFF);
    Append16(bytes, value >> 16);
}

bool ReadWholeFile(const std::string &path, std::string *bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// One image of an .ico file: its directory entry's first 12 bytes and its bytes.
struct IconImage {
    std::string entry;
    std::string data;
};

bool ReadIcon(const std::string &path, std::vector<IconImage> *images, std::string *problem)
{
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) {
        *problem = "cannot read the icon '" + path + "'";
        return false;
    }
    *problem = "'" + path + "' is not an icon file (.ico)";
    if (bytes.size() < IcoHeaderSize || Read16(bytes, 0) != 0 || Read16(bytes, 2) != 1 || Read16(bytes, 4) == 0)
        return false;
    uint32_t count = Read16(bytes, 4);
    if (bytes.size() < IcoHeaderSize + IcoEntrySize * count)
        return false;
    for (uint32_t i = 0; i < count; i++) {
        size_t entry = IcoHeaderSize + IcoEntrySize * i;
        uint32_t size = Read32(bytes, entry + 8), offset = Read32(bytes, entry + 12);
        if (size == 0 || offset > bytes.size() || bytes.size() - offset < size)
            return false;
        images->push_back({ bytes.substr(entry, 12), bytes.substr(offset, size) });
    }
    problem->clear();
    return true;
}

// A version of one to four numbers of 0 to 65535, with dots between.
bool ParseVersion(const std::string &text, uint16_t parts[4])
{
    size_t at = 0;
    for (int part = 0; part < 4; part++) {
        size_t end = text.find('.', at);
        std::string digits = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(digits) > 0xFFFF)
            return false;
        parts[part] = (uint16_t)std::stoul(digits);
        if (end == std::string::npos)
            return true;
        at = end + 1;
    }
    return false;
}

std::string BrandTextProblem(const std::string &key, const std::string &value)
{
    std::u16string wide;
    if (!Utf8ToUtf16(value, &wide))
        return key + " is not UTF-8 (save the manifest as UTF-8)";
    if (value.size() > BrandTextMax)
        return key + " is longer than " + std::to_string(BrandTextMax) + " bytes";
    for (char c : value) {
        if ((unsigned char)c < 0x20 || c == 0x7F)
            return key + " holds a control character";
    }
    return "";
}

// A logo line is drawn in the logo's font from setup's ANSI string, and must fit
// the logo's layout.
std::string LogoLineProblem(const std::string &key, const std::string &value)
{
    if (value.empty())
        return key + " is empty (leave it out for the maker's line)";
    if (value.size() > LOGO_LINE_MAX)
        return key + " '" + value + "' is longer than " + std::to_string(LOGO_LINE_MAX) +
               " characters, which the logo has room for";
    for (char c : value) {
        if ((unsigned char)c < 0x20 || (unsigned char)c > 0x7E)
            return key + " holds a character that the logo cannot draw (letters, digits, spaces and ASCII "
                         "punctuation only)";
    }
    return "";
}

// ---- The version resource ----------------------------------------------------------

void PadTo4(std::string *bytes)
{
    while (bytes->size() % 4 != 0)
        *bytes += '\0';
}

// One block of the version resource: length, value length, type, key, then the
// value and the children, each on a 4-byte boundary.
std::string VersionBlock(const std::u16string &key, const std::string &value, uint32_t valueLength, bool text,
                         const std::string &children)
{
    std::string block;
    Append16(&block, 0);
    Append16(&block, valueLength);
    Append16(&block, text ? 1 : 0);
    for (char16_t unit : key)
        Append16(&block, unit);
    Append16(&block, 0);
    PadTo4(&block);
    block += value;
    if (!children.empty()) {
        PadTo4(&block);
        block += children;
    }
    block[0] = (char)(block.size() & 0xFF);
    block[1] = (char)((block.size() >> 8) & 0xFF);
    return block;
}

std::string StringBlock(const char16_t *key, const std::string &utf8)
{
    std::u16string wide;
    Utf8ToUtf16(utf8, &wide);
    std::string value;
    for (char16_t unit : wide)
        Append16(&value, unit);
    Append16(&value, 0);
    std::string block = VersionBlock(key, value, (uint32_t)wide.size() + 1, true, "");
    PadTo4(&block);
    return block;
}

std::string FixedFileInfo(const Brand &brand)
{
    std::string info;
    uint32_t high = (uint32_t)brand.versionParts[0] << 16 | brand.versionParts[1];
    uint32_t low = (uint32_t)brand.versionParts[2] << 16 | brand.versionParts[3];
    for (uint32_t word : { 0xFEEF04BDu, 0x00010000u, high, low, high, low, 0x3Fu, 0u, 0x4u, 0x1u, 0u, 0u, 0u })
        Append32(&info, word);
    return info;
}

std::string VersionResource(const Manifest &manifest, bool uninstaller)
{
    const Brand &brand = manifest.brand;
    std::string product = AnsiToUtf8(manifest.productName);
    std::string description = uninstaller ? "Removes " + product
                                          : brand.description.empty() ? product + " Setup" : brand.description;
    std::string strings;
    const std::pair<const char16_t *, std::string> texts[] = {
        { u"CompanyName", brand.company },   { u"FileDescription", description },
        { u"FileVersion", brand.version },   { u"LegalCopyright", brand.copyright },
        { u"OriginalFilename", uninstaller ? "UNSETUP.EXE" : "SETUP.EXE" },
        { u"ProductName", product },          { u"ProductVersion", brand.version },
    };
    for (const auto &text : texts) {
        if (!text.second.empty())
            strings += StringBlock(text.first, text.second);
    }
    std::string table = VersionBlock(u"040904E4", "", 0, true, strings);
    PadTo4(&table);
    std::string stringInfo = VersionBlock(u"StringFileInfo", "", 0, true, table);
    PadTo4(&stringInfo);
    std::string translation;
    Append16(&translation, EnglishUs);
    Append16(&translation, Windows1252);
    std::string var = VersionBlock(u"Translation", translation, 4, false, "");
    std::string varInfo = VersionBlock(u"VarFileInfo", "", 0, true, var);
    PadTo4(&varInfo);
    return VersionBlock(u"VS_VERSION_INFO", FixedFileInfo(brand), 52, false, stringInfo + varInfo);
}

// The strings of a version resource's string tables, by walking its blocks.
void ReadVersionStrings(const std::string &bytes, size_t at, size_t end, int depth,
                        std::vector<std::pair<std::string, std::string>> *texts)
{
    while (depth < 4 && at + 6 <= end) {
        size_t length = Read16(bytes, at), valueLength = Read16(bytes, at + 2);
        bool text = Read16(bytes, at + 4) == 1;
        if (length < 6 || at + length > end)
            return;
        std::u16string key;
        size_t cursor = at + 6;
        for (; cursor + 2 <= at + length && Read16(bytes, cursor) != 0; cursor += 2)
            key += (char16_t)Read16(bytes, cursor);
        cursor = (cursor + 2 + 3) / 4 * 4;
        size_t valueBytes = text ? valueLength * 2 : valueLength;
        if (depth == 3 && text && cursor + valueBytes <= at + length) {
            std::u16string value;
            for (size_t i = 0; i + 1 < valueLength; i++)
                value += (char16_t)Read16(bytes, cursor + 2 * i);
            texts->push_back({ Utf16ToUtf8(key), Utf16ToUtf8(value) });
        } else if (depth < 3) {
            size_t children = (cursor + (depth == 0 ? valueBytes : 0) + 3) / 4 * 4;
            bool strings = depth != 1 || key == u"StringFileInfo";
            if (strings)
                ReadVersionStrings(bytes, children, at + length, depth + 1, texts);
        }
        at = (at + length + 3) / 4 * 4;
    }
}

// ---- Icons in the resources ------------------------------------------------------------

bool IsGroupIcon(const ResourceLeaf &leaf)
{
    return leaf.type.text.empty() && leaf.type.id == RESOURCE_GROUP_ICON;
}

bool IsIconImage(const ResourceLeaf &leaf)
{
    return leaf.type.text.empty() && leaf.type.id == RESOURCE_ICON;
}

// The program's icon is the first group in the resources' order: named groups
// come before numbered ones, numbers rising.
std::vector<ResourceLeaf>::iterator FirstGroupIcon(std::vector<ResourceLeaf> &leaves)
{
    auto first = leaves.end();
    for (auto leaf = leaves.begin(); leaf != leaves.end(); ++leaf) {
        if (!IsGroupIcon(*leaf))
            continue;
        if (first == leaves.end() ||
            (leaf->name.text.empty() == first->name.text.empty()
                 ? (leaf->name.text.empty() ? leaf->name.id < first->name.id : leaf->name.text < first->name.text)
                 : !leaf->name.text.empty()))
            first = leaf;
    }
    return first;
}

std::vector<uint32_t> GroupMembers(const std::string &group)
{
    std::vector<uint32_t> members;
    if (group.size() < IcoHeaderSize)
        return members;
    uint32_t count = Read16(group, 4);
    for (uint32_t i = 0; i < count && IcoHeaderSize + GroupEntrySize * (i + 1) <= group.size(); i++)
        members.push_back(Read16(group, IcoHeaderSize + GroupEntrySize * i + 12));
    return members;
}

void ReplaceIcon(std::vector<ResourceLeaf> *leaves, const std::vector<IconImage> &images)
{
    ResourceLeaf group;
    group.type.id = RESOURCE_GROUP_ICON;
    group.name.id = 1;
    group.language = EnglishUs;
    auto old = FirstGroupIcon(*leaves);
    if (old != leaves->end()) {
        group.name = old->name;
        group.language = old->language;
        std::vector<uint32_t> members = GroupMembers(old->data);
        leaves->erase(old);
        leaves->erase(std::remove_if(leaves->begin(), leaves->end(),
                                     [&](const ResourceLeaf &leaf) {
                                         return IsIconImage(leaf) && leaf.name.text.empty() &&
                                                std::find(members.begin(), members.end(), leaf.name.id) !=
                                                    members.end();
                                     }),
                      leaves->end());
    }
    uint32_t nextId = 1;
    for (const ResourceLeaf &leaf : *leaves) {
        if (IsIconImage(leaf) && leaf.name.text.empty())
            nextId = std::max(nextId, leaf.name.id + 1);
    }
    Append16(&group.data, 0);
    Append16(&group.data, 1);
    Append16(&group.data, (uint32_t)images.size());
    for (const IconImage &image : images) {
        ResourceLeaf icon;
        icon.type.id = RESOURCE_ICON;
        icon.name.id = nextId++;
        icon.language = group.language;
        icon.data = image.data;
        leaves->push_back(icon);
        group.data += image.entry;
        Append16(&group.data, icon.name.id);
    }
    leaves->push_back(group);
}

void ReplaceVersion(std::vector<ResourceLeaf> *leaves, const std::string &version)
{
    leaves->erase(std::remove_if(leaves->begin(), leaves->end(),
                                 [](const ResourceLeaf &leaf) {
                                     return leaf.type.text.empty() && leaf.type.id == RESOURCE_VERSION;
                                 }),
                  leaves->end());
    ResourceLeaf leaf;
    leaf.type.id = RESOURCE_VERSION;
    leaf.name.id = 1;
    leaf.language = EnglishUs;
    leaf.data = version;
    leaves->push_back(leaf);
}

// ---- The logo lines in the string table --------------------------------------------

bool IsStringBlock(const ResourceLeaf &leaf, uint32_t block)
{
    return leaf.type.text.empty() && leaf.type.id == RESOURCE_STRING && leaf.name.text.empty() &&
           leaf.name.id == block;
}

uint32_t BlockOf(uint32_t id)
{
    return id / StringsPerBlock + 1;
}

// A block's 16 strings, each a count of UTF-16 units and the units; an entry that
// the data does not hold is empty.
std::vector<std::u16string> BlockStrings(const std::string &data)
{
    std::vector<std::u16string> strings(StringsPerBlock);
    size_t at = 0;
    for (std::u16string &text : strings) {
        if (at + 2 > data.size())
            break;
        size_t length = Read16(data, at);
        at += 2;
        for (size_t i = 0; i < length && at + 2 <= data.size(); i++, at += 2)
            text += (char16_t)Read16(data, at);
    }
    return strings;
}

std::string BlockData(const std::vector<std::u16string> &strings)
{
    std::string data;
    for (const std::u16string &text : strings) {
        Append16(&data, (uint32_t)text.size());
        for (char16_t unit : text)
            Append16(&data, unit);
    }
    return data;
}

// Puts each line that the brand gives into its entry of the string table, in the
// block's own language when the image has the block.
void ReplaceLogoLines(std::vector<ResourceLeaf> *leaves, const Brand &brand)
{
    for (int i = 0; i < 2; i++) {
        if (brand.logoLines[i].empty())
            continue;
        uint32_t block = BlockOf(LogoLineIds[i]);
        auto leaf = std::find_if(leaves->begin(), leaves->end(),
                                 [&](const ResourceLeaf &each) { return IsStringBlock(each, block); });
        if (leaf == leaves->end()) {
            ResourceLeaf added;
            added.type.id = RESOURCE_STRING;
            added.name.id = block;
            added.language = EnglishUs;
            leaf = leaves->insert(leaves->end(), added);
        }
        std::vector<std::u16string> strings = BlockStrings(leaf->data);
        std::u16string &entry = strings[LogoLineIds[i] % StringsPerBlock];
        entry.clear();
        for (char c : brand.logoLines[i])
            entry += (char16_t)(unsigned char)c;
        leaf->data = BlockData(strings);
    }
}

void ReadLogoLines(const std::vector<ResourceLeaf> &leaves, std::string lines[2])
{
    for (int i = 0; i < 2; i++) {
        for (const ResourceLeaf &leaf : leaves) {
            if (IsStringBlock(leaf, BlockOf(LogoLineIds[i])))
                lines[i] = Utf16ToUtf8(BlockStrings(leaf.data)[LogoLineIds[i] % StringsPerBlock]);
        }
    }
}

}  // namespace

std::string ReadBrandLine(const std::string &key, const std::string &value, int line, Brand *brand)
{
    if (key == "icon") {
        std::vector<IconImage> images;
        std::string problem;
        if (value.empty() || !ReadIcon(value, &images, &problem))
            return value.empty() ? "Icon is empty" : problem;
        brand->icon = value;
        brand->iconLine = line;
        return "";
    }
    if (key == "version") {
        brand->version = value;
        return ParseVersion(value, brand->versionParts)
                   ? ""
                   : "Version '" + value + "' is not 1 to 4 numbers of 0 to 65535 with dots between (2.1, 2.1.0.7)";
    }
    for (int i = 0; i < 2; i++) {
        if (key == "logoline" + std::to_string(i + 1)) {
            brand->logoLines[i] = value;
            return LogoLineProblem(LogoLineKeys[i], value);
        }
    }
    std::string *text = key == "company" ? &brand->company
                        : key == "description" ? &brand->description
                        : key == "copyright" ? &brand->copyright
                                             : nullptr;
    if (text == nullptr)
        return "unknown key " + key + " in [Brand] (Icon, Version, Company, Description, Copyright, LogoLine1, "
                                      "LogoLine2)";
    *text = value;
    return BrandTextProblem(key, value);
}

bool BrandImage(const std::string &image, const Manifest &manifest, bool uninstaller, std::string *branded,
                std::string *problem)
{
    std::vector<ResourceLeaf> leaves;
    if (!ReadResources(image, &leaves, problem))
        return false;
    if (!manifest.brand.icon.empty()) {
        std::vector<IconImage> images;
        if (!ReadIcon(manifest.brand.icon, &images, problem))
            return false;
        ReplaceIcon(&leaves, images);
    }
    if (manifest.brand.HasVersion())
        ReplaceVersion(&leaves, VersionResource(manifest, uninstaller));
    if (!uninstaller)
        ReplaceLogoLines(&leaves, manifest.brand);
    return WriteResources(image, leaves, branded, problem);
}

bool WriteBrandedImage(const std::string &imagePath, const Manifest &manifest, bool uninstaller,
                       const std::string &path, std::string *error)
{
    std::string image, branded, problem;
    std::string what = uninstaller ? "the uninstaller's image '" : "the program image '";
    if (!ReadWholeFile(imagePath, &image)) {
        *error = imagePath + ": cannot read " + what.substr(0, what.size() - 2);
        return false;
    }
    if (!BrandImage(image, manifest, uninstaller, &branded, &problem)) {
        *error = manifest.path + ":" + std::to_string(manifest.brand.line) + ": " + what + imagePath +
                 "' cannot carry the brand: " + problem + " (the brand needs the Windows stubs)";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(branded.data(), (std::streamsize)branded.size());
    out.close();
    // The copy keeps the image's time, which the uninstaller entry takes.
    std::error_code timed;
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(imagePath, timed), timed);
    if (!out || timed) {
        *error = path + ": cannot write the branded image";
        std::remove(path.c_str());
        return false;
    }
    return true;
}

bool ReadBrand(const std::string &image, BrandInfo *info)
{
    std::vector<ResourceLeaf> leaves;
    std::string problem;
    if (!ReadResources(image, &leaves, &problem))
        return false;
    for (const ResourceLeaf &leaf : leaves) {
        if (leaf.type.text.empty() && leaf.type.id == RESOURCE_VERSION)
            ReadVersionStrings(leaf.data, 0, leaf.data.size(), 0, &info->versionTexts);
    }
    ReadLogoLines(leaves, info->logoLines);
    auto group = FirstGroupIcon(leaves);
    if (group == leaves.end())
        return true;
    for (size_t i = 0; i < GroupMembers(group->data).size(); i++) {
        size_t entry = IcoHeaderSize + GroupEntrySize * i;
        uint32_t width = (unsigned char)group->data[entry], height = (unsigned char)group->data[entry + 1];
        info->iconImages.push_back(std::to_string(width == 0 ? 256 : width) + "x" +
                                   std::to_string(height == 0 ? 256 : height) + ", " +
                                   std::to_string(Read16(group->data, entry + 6)) + "-bit");
    }
    return true;
}

}  // namespace mksetup
