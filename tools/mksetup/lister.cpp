// mksetup --list: authenticates a setup file with the reader's own steps and
// prints where its blocks lie, its signers, its header and its entry table, as
// text or JSON.
#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <fstream>
#include <vector>

#include <zlib.h>

#include "archive/format.h"
#include "archive/format2.h"
#include "archive/install_records.h"
#include "tools/mksetup/brand.h"
#include "tools/mksetup/mksetup.h"

namespace mksetup {

namespace {

// Program images larger than this are not read for their brand.
const uint32_t LargestListedImage = 16 * 1024 * 1024;

// The file is read through a stream, whose offsets are 64-bit on every host.
int64_t SeekStream(void *file, int64_t offset, int origin)
{
    // The source hands back the pointer it was given, so it must be a std::ifstream; ListSetupFile
    // sets up that pairing. The clear comes first because a stream left in a failed state by an
    // earlier call would ignore the seek. An origin of 2 counts from the end of the file, any
    // other from its start.
    std::ifstream *in = (std::ifstream *)file;
    in->clear();
    in->seekg((std::streamoff)offset, origin == 2 ? std::ios::end : std::ios::beg);
    std::streamoff position = in->fail() ? -1 : (std::streamoff)in->tellg();
    return position < 0 ? -1 : (int64_t)position;
}

int32_t ReadStream(void *file, void *buffer, uint32_t count)
{
    // A read that meets the end of the file is no error: it returns the bytes it got, perhaps 0,
    // and the caller compares that with what it asked for. Only a broken stream gives -1.
    std::ifstream *in = (std::ifstream *)file;
    in->read((char *)buffer, (std::streamsize)count);
    int32_t got = (int32_t)in->gcount();
    if (in->bad())
        return -1;
    // A short read sets the end and fail states; without this they would outlast the call.
    in->clear();
    return got;
}

// Text fields need not hold their zero: at most their width, as UTF-8.
std::string FieldText(const char *field, uint32_t width)
{
    // FieldLength bounds the text by the width, so a field filled to its last byte is not read
    // past its end.
    return AnsiToUtf8(std::string(field, FieldLength(field, width)));
}

// A value outside the table is shown as its number, 7 as "7", so that an entry of an unknown kind
// can still be listed. The range test also keeps a negative value from indexing the names.
std::string KindName(int value, const char *const names[3])
{
    return value >= 0 && value <= 2 ? names[value] : std::to_string(value);
}

// The order of the names is the meaning of the numbers: 2 is the application directory, which
// ReadIdentity also tests for by number.
std::string DestinationName(const ArchiveEntry &entry)
{
    static const char *const destinations[3] = { "windows", "system", "app" };
    return KindName(entry.destination, destinations);
}

std::string PackageName(const ArchiveEntry &entry)
{
    static const char *const packages[3] = { "common", "16", "32" };
    return KindName(entry.package, packages);
}

// Like KindName, an unknown role comes out as its number, so 5 gives "5".
std::string RoleName(int32_t role)
{
    if (role == 1)
        return "readme";
    if (role == 2)
        return "license";
    return role == 0 ? "file" : std::to_string(role);
}

// Unpacks the DOS date and time: the date holds the years since 1980, the month in 4 bits and the
// day in 5; the time holds the hour, the minute in 6 bits and the second halved in 5, so seconds
// come out even. A date of 0x5921 and a time of 0x6C8F give 2024-09-01 13:36:30. Nothing is
// checked, so a zero date prints as 1980-00-00.
std::string DateTimeText(const ArchiveEntry &entry)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", (entry.dosDate >> 9) + 1980,
                  (entry.dosDate >> 5) & 15, entry.dosDate & 31, entry.dosTime >> 11, (entry.dosTime >> 5) & 63,
                  (entry.dosTime & 31) * 2);
    return text;
}

// The product's registry identity from the record behind the uninstaller entry's
// image; empty fields when the setup file carries no uninstaller or no record.
struct Identity {
    // Taken from the record's KEY, VERSION and PUBLISHER lines. An empty key is what PrintIdentity
    // takes as no identity at all.
    std::string key, version, publisher;
};

// An inflated image that the archive code can read as if it were a file. It only borrows the
// bytes, so the string must outlive it and keep its size. The position stays between 0 and that
// size.
struct MemoryImage {
    const std::string *bytes;
    int32_t position;
};

// Follows the contract of SeekStream: origin 2 counts from the end, and failure is -1. A target
// outside the image is refused and the position left alone; the very end is allowed, so seeking to
// the end with offset 0 returns the size.
int64_t SeekMemory(void *file, int64_t offset, int origin)
{
    MemoryImage *image = (MemoryImage *)file;
    int64_t target = origin == 2 ? (int64_t)image->bytes->size() + offset : offset;
    if (target < 0 || target > (int64_t)image->bytes->size())
        return -1;
    return image->position = (int32_t)target;
}

// The subtraction cannot wrap, because SeekMemory refuses positions past the end. A request for
// more than is left is cut short: with 10 bytes left, asking for 64 returns 10, and the next call
// returns 0.
int32_t ReadMemory(void *file, void *buffer, uint32_t count)
{
    MemoryImage *image = (MemoryImage *)file;
    uint32_t left = (uint32_t)image->bytes->size() - (uint32_t)image->position;
    uint32_t got = count < left ? count : left;
    std::memcpy(buffer, image->bytes->data() + image->position, got);
    image->position += (int32_t)got;
    return (int32_t)got;
}

// One entry's bytes, inflated; false when the stream does not give its size.
bool InflateEntry(std::ifstream &file, const ArchiveEntry &entry, std::string *bytes)
{
    // The whole compressed stream is held in memory, so the caller limits compressedSize before it
    // calls.
    std::string stream(entry.compressedSize, '\0');
    // The test for a negative size has to come before the assign below, where the conversion to
    // size_t would turn it into an enormous length.
    if (SeekStream(&file, (int64_t)entry.dataOffset, 0) < 0 ||
        ReadStream(&file, &stream[0], (uint32_t)stream.size()) != (int32_t)stream.size() || entry.size < 0)
        return false;
    bytes->assign((size_t)entry.size, '\0');
    // Goes in as the room available and comes back as the bytes written. A stream that holds more
    // than entry.size makes uncompress fail; one that holds less succeeds with a smaller length,
    // which the comparison catches.
    uLongf length = (uLongf)bytes->size();
    return uncompress((Bytef *)&(*bytes)[0], &length, (const Bytef *)stream.data(), (uLong)stream.size()) == Z_OK &&
           length == bytes->size();
}

// Finds the line that begins with the keyword and returns the rest of it, or empty text when there
// is none. The space belongs to the search, so KEY does not match a line that starts with KEYS.
std::string RecordField(const std::string &text, const std::string &keyword)
{
    size_t at = text.compare(0, keyword.size() + 1, keyword + " ") == 0 ? 0 : text.find("\n" + keyword + " ");
    if (at == std::string::npos)
        return "";
    // Steps over the keyword and its space, and over the line break too when the match began with
    // one. In "KEY Foo\nVERSION 1.2\n" the match for VERSION is at 7, and 7 + 7 + 2 = 16 is where
    // 1.2 starts.
    at += at == 0 ? keyword.size() + 1 : keyword.size() + 2;
    // On a last line without a line break, find gives npos and substr stops at the end of the
    // text.
    return AnsiToUtf8(text.substr(at, text.find('\n', at) - at));
}

// The uninstaller's image is far smaller than the largest listed image.
Identity ReadIdentity(std::ifstream &file, const ArchiveContents &contents)
{
    // Stays empty unless a record is found, and the callers print it either way. The entries must
    // still be there, so this runs before ReleaseArchiveContents.
    Identity identity;
    for (int32_t i = 0; i < contents.header.entryCount; i++) {
        const ArchiveEntry &entry = contents.entries[i];
        // The size is tested here because InflateEntry allocates the compressed stream in full.
        // The name is compared exactly, case included.
        bool uninstaller = entry.destination == 2 && entry.compressedSize <= LargestListedImage &&
                           FieldText(entry.fileName, ENTRY_PATH_CHARS) == UNINSTALLER_FILE_NAME;
        std::string image;
        if (uninstaller && InflateEntry(file, entry, &image)) {
            // The record is looked for in the inflated image, so the offset and length found count
            // from the start of that image and not from the setup file.
            MemoryImage memory = { &image, 0 };
            ArchiveSource source = { &memory, SeekMemory, ReadMemory, nullptr, nullptr };
            std::vector<unsigned char> head(WORK_CHUNK);
            uint32_t textOffset = 0, textLength = 0;
            if (FindEntryRecord(&source, head.data(), &textOffset, &textLength)) {
                std::string text = image.substr(textOffset, textLength);
                identity = { RecordField(text, "KEY"), RecordField(text, "VERSION"), RecordField(text, "PUBLISHER") };
            }
            // The first uninstaller entry that inflates settles it, with or without a record. One
            // that does not inflate is passed over and the search goes on.
            return identity;
        }
    }
    return identity;
}

// The key decides for all three lines. Once there is a key, version and publisher are printed even
// when they are empty.
void PrintIdentity(std::FILE *out, const Identity &identity)
{
    if (identity.key.empty()) {
        std::fprintf(out, "product key:   none (no uninstaller)\n");
        return;
    }
    std::fprintf(out, "product key:   %s\n", identity.key.c_str());
    std::fprintf(out, "version:       %s\n", identity.version.c_str());
    std::fprintf(out, "publisher:     %s\n", identity.publisher.c_str());
}

// Having a table and having signers are separate cases: a table in which no signer's certificate
// was found still gets its place and size printed, followed by a line that says so.
void PrintSignature(std::FILE *out, const SignatureLayout &signature, const std::vector<Signer> &signers)
{
    if (!signature.hasTable) {
        std::fprintf(out, "signature:     none\n");
        return;
    }
    std::fprintf(out, "signature:     certificate table at %" PRIu32 ", %" PRIu32 " bytes\n", signature.tableOffset,
                 signature.tableSize);
    if (signers.empty())
        std::fprintf(out, "signed by:     no signer's certificate in the table\n");
    for (const Signer &signer : signers) {
        std::fprintf(out, "signed by:     %s\n", signer.subject.c_str());
        std::fprintf(out, "issued by:     %s\n", signer.issuer.c_str());
    }
}

// Prints a line only for what the image really has, so a default BrandInfo, as ReadImageBrand
// leaves it on failure, prints nothing here.
void PrintBrand(std::FILE *out, const BrandInfo &brand)
{
    for (const auto &text : brand.versionTexts)
        std::fprintf(out, "version info:  %s: %s\n", text.first.c_str(), text.second.c_str());
    std::string icon;
    // All icon images share one line, separated by "; ".
    for (const std::string &image : brand.iconImages)
        icon += (icon.empty() ? "" : "; ") + image;
    if (!icon.empty())
        std::fprintf(out, "icon:          %s\n", icon.c_str());
    for (int i = 0; i < 2; i++) {
        if (!brand.logoLines[i].empty())
            std::fprintf(out, "logo line %d:   %s\n", i + 1, brand.logoLines[i].c_str());
    }
}

void PrintHeader(std::FILE *out, const std::string &path, const ArchiveContents &contents,
                 const std::vector<Signer> &signers, const Identity &identity, const BrandInfo &brand)
{
    const ArchiveHeader &header = contents.header;
    std::fprintf(out, "setup file:    %s\n", path.c_str());
    std::fprintf(out, "format:        %d\n", contents.format);
    std::fprintf(out, "length:        %" PRIu64 " bytes, CRC-32 %08" PRIx32 "\n", contents.fileLength,
                 contents.fileCrc);
    // The program image starts at 0 and the probe image follows it directly, so the probe's offset
    // is also the program image's size.
    std::fprintf(out, "program image: 0, %" PRIu64 " bytes\n", contents.probeOffset);
    std::fprintf(out, "probe image:   %" PRIu64 ", %" PRIu64 " bytes\n", contents.probeOffset, contents.probeSize);
    std::fprintf(out, "header:        %" PRIu64 "\n", contents.directoryOffset);
    std::fprintf(out, "sound:         %" PRIu64 ", %" PRIu32 " bytes\n", contents.soundOffset, header.soundSize);
    PrintSignature(out, contents.signature, signers);
    PrintBrand(out, brand);
    // Header fields go through FieldText with their own width, since they may lack a closing zero.
    std::fprintf(out, "product name:  %s\n", FieldText(header.productName, HEADER_NAME_WIDTH).c_str());
    std::fprintf(out, "group name:    %s\n", FieldText(header.groupName, HEADER_NAME_WIDTH).c_str());
    std::fprintf(out, "INI file:      %s\n", FieldText(header.iniFileName, HEADER_NAME_WIDTH).c_str());
    std::fprintf(out, "default dir:   %s\n", FieldText(header.defaultAppDir, HEADER_DIR_WIDTH).c_str());
    PrintIdentity(out, identity);
    std::fprintf(out, "entries:       %" PRId32 "\n", header.entryCount);
}

// Columns on a terminal: UTF-8 continuation bytes take no column of their own.
size_t DisplayWidth(const std::string &text)
{
    // Counts the bytes that start a character: é is the two bytes C3 A9 and counts as 1. Each
    // character is taken as one column.
    size_t width = 0;
    for (char c : text)
        width += ((unsigned char)c & 0xC0) != 0x80;
    return width;
}

// Does the padding that printf cannot do here, because its field width counts bytes and would
// leave names with accented letters short. A text already wide enough is returned whole, never
// cut.
std::string PaddedTo(const std::string &text, size_t width)
{
    size_t shown = DisplayWidth(text);
    return shown >= width ? text : text + std::string(width - shown, ' ');
}

// The index and name columns widen to the longest of their kind, so that long
// paths keep the other columns in line; a first-format table fits the minimums.
void PrintTable(std::FILE *out, const ArchiveContents &contents)
{
    int32_t count = contents.header.entryCount;
    // An empty archive prints no table, not even the heading.
    if (count == 0)
        return;
    // The names are converted once and kept, because the width of the column must be known before
    // the first row is printed.
    std::vector<std::string> names((size_t)count);
    size_t nameWidth = 12;
    for (int32_t i = 0; i < count; i++) {
        names[(size_t)i] = FieldText(contents.entries[i].fileName, ENTRY_PATH_CHARS);
        nameWidth = std::max(nameWidth, DisplayWidth(names[(size_t)i]));
    }
    // The widest index is the last one, count - 1: 150 entries end at 149 and take 3 columns,
    // while 100 end at 99 and still fit in 2.
    int indexWidth = std::max(2, (int)std::to_string(count - 1).size());
    // The heading and the rows below repeat the same widths, so a change to one needs the same
    // change in the other. The title comes last and is not padded, so its length disturbs nothing.
    std::fprintf(out, "\n%-*s  %s  %-7s  %-7s  %-7s  %10s  %10s  %-8s  %-19s  %s\n", indexWidth, "#",
                 PaddedTo("name", nameWidth).c_str(), "dest", "package", "role", "size", "compressed", "crc",
                 "date/time", "title");
    for (int32_t i = 0; i < count; i++) {
        const ArchiveEntry &entry = contents.entries[i];
        std::fprintf(out, "%-*d  %s  %-7s  %-7s  %-7s  %10" PRId64 "  %10" PRIu64 "  %08" PRIx32 "  %s  %s\n",
                     indexWidth, (int)i, PaddedTo(names[(size_t)i], nameWidth).c_str(),
                     DestinationName(entry).c_str(), PackageName(entry).c_str(), RoleName(entry.role).c_str(),
                     entry.size, entry.compressedSize, entry.crc, DateTimeText(entry).c_str(),
                     FieldText(entry.itemTitle, ENTRY_ITEM_TITLE_WIDTH).c_str());
    }
}

// A JSON string: quotes, backslashes and control characters escaped.
std::string Json(const std::string &text)
{
    // Bytes from 0x80 up are passed through, so the text must already be UTF-8, which FieldText
    // and PathAsUtf8 see to for the fields and the path.
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if ((unsigned char)c < 0x20) {
            // The escape takes 6 characters and the closing zero, which fits in 8. Without the
            // cast to unsigned char in the test, bytes from 0x80 up could be negative and be
            // escaped as control characters.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", (unsigned)(unsigned char)c);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// A checksum goes into the JSON as a string of 8 digits, which keeps leading zeros: 0x1A2B becomes
// "00001a2b", quotes included.
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08" PRIx32, value);
    return Json(text);
}

std::string JsonSignature(const SignatureLayout &signature, const std::vector<Signer> &signers)
{
    // No certificate table gives null; a table without signers gives an object whose signers array
    // is empty, so a reader can tell the two apart.
    if (!signature.hasTable)
        return "null";
    std::string text = "{\"offset\": " + std::to_string(signature.tableOffset) +
                       ", \"size\": " + std::to_string(signature.tableSize) + ", \"signers\": [";
    for (size_t i = 0; i < signers.size(); i++)
        text += std::string(i == 0 ? "" : ", ") + "{\"subject\": " + Json(signers[i].subject) +
                ", \"issuer\": " + Json(signers[i].issuer) + "}";
    return text + "]}";
}

// A JSON string, or null for an empty text.
std::string JsonOrNull(const std::string &text)
{
    // The bare word null, not the string "null", so this must not be passed through Json again.
    return text.empty() ? "null" : Json(text);
}

// The listing's fields as one JSON object, the entries as an array.
std::string JsonBrand(const BrandInfo &brand)
{
    // Builds bare members without braces around them, for PrintJson to set into its object. The
    // text ends without a comma, which PrintJson adds.
    std::string text = "\"versionInfo\": {";
    for (size_t i = 0; i < brand.versionTexts.size(); i++)
        text += (i == 0 ? "" : ", ") + Json(brand.versionTexts[i].first) + ": " + Json(brand.versionTexts[i].second);
    text += "}, \"icon\": [";
    for (size_t i = 0; i < brand.iconImages.size(); i++)
        text += (i == 0 ? "" : ", ") + Json(brand.iconImages[i]);
    text += "], ";
    // Both logo lines are written, a missing one as null, so the members are the same for every
    // setup file; only the first is followed by a comma.
    for (int i = 0; i < 2; i++)
        text += "\"logoLine" + std::to_string(i + 1) + "\": " + JsonOrNull(brand.logoLines[i]) + (i == 0 ? ", " : "");
    return text;
}

void PrintJson(std::FILE *out, const std::string &path, const ArchiveContents &contents,
               const std::vector<Signer> &signers, const Identity &identity,
               const BrandInfo &brand)
{
    const ArchiveHeader &header = contents.header;
    // The path comes from the command line and need not be UTF-8, so PathAsUtf8 converts it when
    // it is not; PrintHeader prints it as given.
    std::fprintf(out, "{\n  \"setupFile\": %s,\n", Json(PathAsUtf8(path)).c_str());
    std::fprintf(out, "  \"format\": %d,\n", contents.format);
    std::fprintf(out, "  \"length\": %" PRIu64 ",\n  \"crc32\": %s,\n", contents.fileLength,
                 Hex(contents.fileCrc).c_str());
    std::fprintf(out, "  \"programImage\": {\"offset\": 0, \"size\": %" PRIu64 "},\n", contents.probeOffset);
    std::fprintf(out, "  \"probeImage\": {\"offset\": %" PRIu64 ", \"size\": %" PRIu64 "},\n", contents.probeOffset,
                 contents.probeSize);
    std::fprintf(out, "  \"headerOffset\": %" PRIu64 ",\n", contents.directoryOffset);
    std::fprintf(out, "  \"sound\": {\"offset\": %" PRIu64 ", \"size\": %" PRIu32 "},\n", contents.soundOffset,
                 header.soundSize);
    std::fprintf(out, "  \"signature\": %s,\n", JsonSignature(contents.signature, signers).c_str());
    std::fprintf(out, "  %s,\n", JsonBrand(brand).c_str());
    std::fprintf(out, "  \"productName\": %s,\n", Json(FieldText(header.productName, HEADER_NAME_WIDTH)).c_str());
    std::fprintf(out, "  \"groupName\": %s,\n", Json(FieldText(header.groupName, HEADER_NAME_WIDTH)).c_str());
    std::fprintf(out, "  \"iniFile\": %s,\n", Json(FieldText(header.iniFileName, HEADER_NAME_WIDTH)).c_str());
    std::fprintf(out, "  \"defaultDir\": %s,\n", Json(FieldText(header.defaultAppDir, HEADER_DIR_WIDTH)).c_str());
    std::fprintf(out, "  \"productKey\": %s,\n  \"version\": %s,\n  \"publisher\": %s,\n",
                 JsonOrNull(identity.key).c_str(), JsonOrNull(identity.version).c_str(),
                 JsonOrNull(identity.publisher).c_str());
    std::fprintf(out, "  \"entryCount\": %" PRId32 ",\n  \"entries\": [", header.entryCount);
    // Each entry but the first is preceded by its comma, so none trails after the last. Sizes are
    // numbers; destination, package and role are strings even when KindName or RoleName falls back
    // to a number. The temporary strings live until the call returns, so their c_str pointers
    // hold.
    for (int32_t i = 0; i < header.entryCount; i++) {
        const ArchiveEntry &entry = contents.entries[i];
        std::fprintf(
            out,
            "%s\n    {\"index\": %d, \"name\": %s, \"destination\": %s, \"package\": %s, \"role\": %s, "
            "\"size\": %" PRId64 ", \"compressedSize\": %" PRIu64 ", \"crc32\": %s, \"dateTime\": %s, \"title\": %s}",
            i == 0 ? "" : ",", (int)i, Json(FieldText(entry.fileName, ENTRY_PATH_CHARS)).c_str(),
            Json(DestinationName(entry)).c_str(), Json(PackageName(entry)).c_str(), Json(RoleName(entry.role)).c_str(),
            entry.size, entry.compressedSize, Hex(entry.crc).c_str(), Json(DateTimeText(entry)).c_str(),
            Json(FieldText(entry.itemTitle, ENTRY_ITEM_TITLE_WIDTH)).c_str());
    }
    // With no entries the array closes at once as [], otherwise on a line of its own.
    std::fprintf(out, "%s]\n}\n", header.entryCount == 0 ? "" : "\n  ");
}

// The brand of the program image, the file's first size bytes; none when it is
// larger than any stub or not a program image whose resources can be read.
void ReadImageBrand(const std::string &path, uint32_t size, BrandInfo *brand)
{
    // The size is tested before the buffer is made, so a large image costs no memory. On this path
    // and on a short read the caller's brand stays as it was passed in, which is empty.
    std::string image;
    if (size > LargestListedImage)
        return;
    std::ifstream in(path, std::ios::binary);
    image.resize(size);
    if (!in.read(&image[0], (std::streamsize)size))
        return;
    // Whatever ReadBrand filled in before it failed is dropped, so that no half-read brand is
    // listed.
    if (!ReadBrand(image, brand))
        *brand = BrandInfo();
}

}  // namespace

// Returns false with the reason in error and nothing printed when the file cannot be opened or
// does not authenticate. Missing identity, signers or brand are not errors: those parts are listed
// as absent.
bool ListSetupFile(const std::string &path, ListingFormat format, std::FILE *out, std::string *error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = ArchiveCheckText(ARCHIVE_UNREADABLE);
        return false;
    }
    // The work buffer for the authentication; it must hold WORK_CHUNK bytes, as the one in
    // ReadIdentity does.
    std::vector<unsigned char> buffer(WORK_CHUNK);
    ArchiveContents contents;
    ArchiveSource source = { &file, SeekStream, ReadStream, nullptr, nullptr };
    // Everything below relies on the contents this fills in, so no entry is read and nothing is
    // printed unless it reports ARCHIVE_AUTHENTIC.
    int check = AuthenticateArchive(&source, buffer.data(), &contents);
    Identity identity;
    if (check == ARCHIVE_AUTHENTIC)
        identity = ReadIdentity(file, contents);
    if (check != ARCHIVE_AUTHENTIC) {
        // A failed check may come after part of the contents was allocated, so they are released
        // on this path too.
        ReleaseArchiveContents(&contents);
        *error = check == ARCHIVE_NO_MEMORY ? "not enough memory for the entry table" : ArchiveCheckText(check);
        return false;
    }
    std::vector<unsigned char> table;
    std::vector<Signer> signers;
    // When the table cannot be read the signers stay empty, and the listing goes on.
    if (ReadCertificateTable(path, contents.signature, &table))
        signers = TableSigners(table);
    BrandInfo brand;
    ReadImageBrand(path, contents.probeOffset, &brand);
    if (format == LISTING_JSON) {
        PrintJson(out, path, contents, signers, identity, brand);
    } else {
        PrintHeader(out, path, contents, signers, identity, brand);
        PrintTable(out, contents);
    }
    // Only now, since both listings still read the entry table.
    ReleaseArchiveContents(&contents);
    return true;
}

}  // namespace mksetup
