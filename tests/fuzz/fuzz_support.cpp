/*
 * Turns plain setup files into scrambled ones and back, runs the readers over them and compares
 * what setup extracts with zlib's own result. The usual path is Forge, then CheckReaders, then
 * CheckExtractions, with Require ending the process at the first property that fails. CheckReaders
 * leaves setup's global ctx and its open archive behind, and CheckExtractions depends on both, so
 * it must follow an authentic verdict on the same bytes. Files go to fixed names under
 * WorkDirectory, whose c and d directories serve as drives C: and D:, so one process can check
 * only one input at a time.
 */
#include "tests/fuzz/fuzz_support.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "archive/archive.h"
#include "archive/format2.h"
#include "archive/setup_context.h"
#include "tests/support/host_files.h"
#include "tests/support/transcript.h"
#include "tests/support/reader_desktop_text.h"
#include "tools/mksetup/mksetup.h"
#include "w32test.h"

namespace fuzz {

namespace {

// The largest entry whose extraction is checked; larger ones are authenticated only.
const int32_t LargestExtraction = 1 << 20;
// Size in bytes of the buffer for a text, its closing zero included: the longest entry tried as a
// text has 16379 bytes.
const UINT TextCapacity = 16380;

// An open file over a string that it does not own; the string must outlive it.
struct MemoryFile {
    const std::string *bytes;
    size_t position;
};

// Origin 2 counts from the end, any other from the start. A target before the start fails and
// leaves the position alone; one past the end is accepted, and reads there give 0 bytes.
int64_t SeekMemory(void *file, int64_t offset, int origin) {
    MemoryFile *memory = (MemoryFile *)file;
    int64_t target = (origin == 2 ? (int64_t)memory->bytes->size() : 0) + offset;
    if (target < 0) return -1;
    memory->position = (size_t)target;
    return target;
}

int32_t ReadMemory(void *file, void *buffer, uint32_t count) {
    MemoryFile *memory = (MemoryFile *)file;
    size_t size = memory->bytes->size();
    // Tested before subtracting, as the sizes are unsigned and a position past the end would wrap
    // to a huge count. With 10 bytes, position 8 and a count of 5, the read gives 2.
    size_t available = memory->position < size ? size - memory->position : 0;
    size_t got = count < available ? count : available;
    std::memcpy(buffer, memory->bytes->data() + memory->position, got);
    memory->position += got;
    return (int32_t)got;
}

std::string FieldText(const char *field, uint32_t width) { return std::string(field, FieldLength(field, width)); }

// The property itself, written apart from the reader's rules: one name that
// stays in its directory and names no device and none of setup's own files.
bool IsPlainName(const std::string &name) {
    // Two dots in a row are refused anywhere, so "a..b" fails as well as "..".
    if (name.empty() || name.find("..") != std::string::npos) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return false;
    // Windows drops dots and spaces at the end of a name, so such a name would open a different
    // file from the one it spells.
    if (name.back() == '.' || name.back() == ' ') return false;
    std::string upper;
    for (char c : name) upper += (char)std::toupper((unsigned char)c);
    // A device name keeps its meaning with an extension or with spaces before the dot: "con.txt"
    // and "NUL .txt" give the stems CON and NUL. A name without a dot is its own stem.
    std::string stem = upper.substr(0, upper.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (const char *device : {"CON", "PRN", "AUX", "NUL", "CLOCK$"})
        if (stem == device) return false;
    // COM1 to COM9 and LPT1 to LPT9 are refused; COM0 and COM10 pass.
    if (stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1' &&
        stem[3] <= '9')
        return false;
    if (upper == "ZLASK.INI" || upper == "ZLINSTAL.LOG") return false;
    // Matches ZLINSTAL.0 followed by two digits, such as ZLINSTAL.007: ten fixed characters and
    // two more make the 12.
    return !(upper.size() == 12 && upper.compare(0, 10, "ZLINSTAL.0") == 0 && std::isdigit((unsigned char)upper[10]) &&
             std::isdigit((unsigned char)upper[11]));
}

// A relative path: plain names with a backslash between them.
bool IsPathOfPlainNames(const std::string &path) {
    // "docs\License.txt" is tested as "docs" and "License.txt". A backslash at the start or end,
    // or two together, leaves an empty piece, which IsPlainName refuses.
    size_t start = 0;
    for (size_t end; (end = path.find('\\', start)) != std::string::npos; start = end + 1)
        if (!IsPlainName(path.substr(start, end - start))) return false;
    return IsPlainName(path.substr(start));
}

// The separator is added only when the directory lacks one, so "C:\" and "C:\WINDOWS" both join
// correctly. Comparing the whole path shows that setup neither changed nor shortened the name.
bool IsDirectoryPlusPlainPath(const std::string &path, const std::string &directory, const std::string &name) {
    std::string expected = directory;
    if (expected.empty() || expected.back() != '\\') expected += '\\';
    return path == expected + name && IsPathOfPlainNames(name);
}

// Compares the ctx that BuildInstallTable has just filled with the table that the in-memory reader
// decoded, so it is meaningful only after both accepted the same bytes.
void CheckInstallPlan(const ArchiveContents &contents) {
    // Must come first: the loop below indexes contents.entries up to setup's own count.
    Require(ctx.itemCount == contents.header.entryCount, "setup's table holds every entry");
    Require(std::string(ctx.productName) == FieldText(contents.header.productName, PRODUCT_NAME_MAX),
            "setup takes the product name the readers see");
    // An empty name means that the product has no INI file, and then there is no path to check.
    std::string ini = ctx.iniFileName;
    if (!ini.empty())
        Require(IsDirectoryPlusPlainPath(ctx.iniPath, ctx.windowsDir, ini) && IsPlainName(ini),
                "the product INI file is the Windows directory plus a plain name");
    for (LONG i = 0; i < ctx.itemCount; i++) {
        const InstallItem &item = ctx.items[i];
        const ArchiveEntry &entry = contents.entries[i];
        Require(std::string(item.fileName) == FieldText(entry.fileName, ENTRY_PATH_CHARS),
                "setup's item has the entry's path");
        Require(item.size == entry.size && item.destination == entry.destination,
                "setup's item has the entry's size and destination");
        // Indexed by the entry's destination number, so the order here must be that of the
        // destination kinds.
        const char *directories[DESTINATION_KIND_COUNT] = {ctx.windowsDir, ctx.systemDir, ctx.appDir};
        char path[PATH_CHARS];
        BOOL made = ItemTargetPath(path, i);
        // The range is tested before the number is used as an index. An entry with an unknown
        // destination is still authentic, but setup must refuse it a path and leave the buffer an
        // empty string.
        if (item.destination < 0 || item.destination >= DESTINATION_KIND_COUNT) {
            Require(!made && path[0] == 0, "an unknown destination gives no path");
            continue;
        }
        Require(made, "every item of a known destination has a target path");
        Require(IsDirectoryPlusPlainPath(path, directories[item.destination], item.fileName),
                "every target path is its directory plus plain names");
        // Only items for the application directory may lie in subdirectories.
        Require(item.destination == DEST_APP || IsPlainName(item.fileName),
                "a Windows or System item is one plain name");
    }
}

// Walks the transcript backwards to the latest message box and looks at that one alone. The reason
// is compared with the end of the text, so other words may stand before it.
bool LastBoxSays(const std::string &reason) {
    std::vector<std::string> lines = w32test::TranscriptLines();
    for (size_t i = lines.size(); i-- > 0;) {
        support::Event event;
        if (!support::ParseEvent(lines[i], &event) || event.Name() != "box") continue;
        const std::string text = event.Text("text");
        return text.size() >= reason.size() && text.compare(text.size() - reason.size(), reason.size(), reason) == 0;
    }
    return false;
}

// Takes the listing's text, which is not checked here; only the verdict and the error message of
// the listing matter. Opened once and kept open for the life of the process.
FILE *NullOutput() {
    static FILE *null = std::fopen("/dev/null", "w");
    return null;
}

}  // namespace

// Inflates in pieces of 64 KB and stops once the output passes the declared size, so a small
// stream that expands enormously costs at most that size plus one piece of memory.
Inflated InflateIndependently(const std::string &stream, const ArchiveEntry &entry) {
    Inflated result = {false, ""};
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK) return result;
    z.next_in = (Bytef *)stream.data();
    z.avail_in = (uInt)stream.size();
    std::vector<unsigned char> out(65536);
    int status = Z_OK;
    // The test is <= because a stream whose output exactly reaches the declared size may need one
    // more call to report its end. A negative size skips the loop, status stays Z_OK and the
    // result is not good; size 0 still runs it, so an empty stream can be good. A stream that is
    // cut short ends the loop when inflate can make no more progress.
    while (status == Z_OK && (int64_t)result.data.size() <= (int64_t)entry.size) {
        z.next_out = out.data();
        z.avail_out = (uInt)out.size();
        status = inflate(&z, Z_NO_FLUSH);
        result.data.append((const char *)out.data(), out.size() - z.avail_out);
    }
    inflateEnd(&z);
    uint32_t crc = (uint32_t)crc32(crc32(0L, Z_NULL, 0), (const Bytef *)result.data.data(), (uInt)result.data.size());
    // Bytes left over after the stream's end do not count against it. A stream of 11 bytes with a
    // declared size of 10 ends properly but fails the size test.
    result.good = status == Z_STREAM_END && (int64_t)result.data.size() <= (int64_t)entry.size && crc == entry.crc;
    return result;
}

void WriteSampleSources(const std::string &dir) {
    std::string license;
    for (int line = 0; line < 20; line++) license += "Line " + std::to_string(line) + " of the license.\r\n";
    // Bytes from a generator with a fixed start, the same in every run, so that an input that
    // fails can be repeated. They hardly compress, unlike the 70000 equal bytes of c.dat, which
    // inflate to more than one 64 KB piece.
    std::string noise(3000, 0);
    uint32_t state = 12345;
    for (char &c : noise) c = (char)((state = state * 1664525u + 1013904223u) >> 24);
    support::WriteFile(dir + "/a.txt", "alpha\n");
    support::WriteFile(dir + "/b.dll", noise);
    support::WriteFile(dir + "/readme.txt", "Read me first.\r\n");
    support::WriteFile(dir + "/license.txt", license);
    // The length is given because the text holds zero bytes, at the first of which it would
    // otherwise end.
    support::WriteFile(dir + "/start.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16));
    support::WriteFile(dir + "/sub/c.dat", std::string(70000, 'c'));
    support::WriteFile(dir + "/program.img", "MZ setup program image");
    support::WriteFile(dir + "/probe.img", "verprobe image");
}

// The samples are written on the first call only; the manifest and SETUP.EXE are written again
// each time, so the result is read back before the next call replaces it.
std::string BuildSetup(const std::string &manifestText, std::string *error, const std::string &programImage) {
    std::string dir = WorkDirectory() + "/build";
    static bool written = false;
    if (!written) WriteSampleSources(dir);
    written = true;
    support::WriteFile(dir + "/manifest.ini", manifestText);
    std::string program = dir + "/program.img";
    // A given image gets a file of its own, so the sample program.img stays intact for later calls
    // that give none.
    if (!programImage.empty()) support::WriteFile(program = dir + "/given.img", programImage);
    mksetup::Manifest manifest;
    if (!mksetup::ReadManifest(dir + "/manifest.ini", &manifest, error) ||
        !mksetup::WriteSetupFile(manifest, program, dir + "/probe.img", dir + "/SETUP.EXE", error))
        return "";
    return support::ReadFile(dir + "/SETUP.EXE");
}

void Require(bool holds, const char *property) {
    if (holds) return;
    std::fprintf(stderr, "PROPERTY DOES NOT HOLD: %s\n", property);
    std::abort();
}

// Made on first use, with the directories that CheckReaders presents to setup as its drives: C:
// with Windows and its System directory, D: with the setup file.
const std::string &WorkDirectory() {
    static const std::string dir = [] {
        std::string made = support::NewDirectory("fuzz");
        support::MakeDirs(made + "/c/WINDOWS/SYSTEM");
        support::MakeDirs(made + "/d");
        return made;
    }();
    return dir;
}

// The source points at locals of this function, so it serves this one call only.
int AuthenticateInMemory(const std::string &bytes, ArchiveContents *contents) {
    MemoryFile memory = {&bytes, 0};
    ArchiveSource source = {&memory, SeekMemory, ReadMemory, nullptr, nullptr};
    std::vector<unsigned char> buffer(WORK_CHUNK);
    return AuthenticateArchive(&source, buffer.data(), contents);
}

// The entry count of a plain header, as far as a table of that many records fits
// before the trailer.
static uint32_t PlainTableEntries(const std::string &bytes, uint32_t headerOffset) {
    // The caller must have checked HeaderFits; otherwise the subtraction for room would wrap. A
    // count that a mutation made negative gives 0, and one too large is cut to MAX_ENTRIES and to
    // the whole records that fit, so the key stream stays clear of the trailer.
    size_t trailerAt = bytes.size() - TRAILER_SIZE;
    int32_t count = (int32_t)GetLE32((const unsigned char *)bytes.data() + headerOffset + HEADER_ENTRY_COUNT);
    size_t room = (trailerAt - headerOffset - HEADER_SIZE) / ENTRY_SIZE;
    if (count < 0) return 0;
    size_t entries = (size_t)count < MAX_ENTRIES ? (size_t)count : MAX_ENTRIES;
    return (uint32_t)(entries < room ? entries : room);
}

// The sum is made in 64 bits: an offset near 0xFFFFFFFF plus the header size would wrap in 32 bits
// and seem to fit. The size test comes first to keep the subtraction from wrapping.
static bool HeaderFits(const std::string &bytes, uint32_t headerOffset) {
    return bytes.size() >= TRAILER_SIZE && (uint64_t)headerOffset + HEADER_SIZE <= bytes.size() - TRAILER_SIZE;
}

// Also guarantees that the file is at least a trailer long, which ForgeSecond and UnforgeSecond
// rely on when they subtract TRAILER2_SIZE.
static bool EndsInSecondMagic(const std::string &bytes) {
    return bytes.size() >= TRAILER2_SIZE &&
           IsFormat2Magic((const unsigned char *)bytes.data() + bytes.size() - FORMAT2_MAGIC_SIZE);
}

// Low word first: the bytes 01 00 00 00 02 00 00 00 give 0x200000001.
static uint64_t PlainLE64(const unsigned char *bytes) {
    return (uint64_t)GetLE32(bytes) | ((uint64_t)GetLE32(bytes + 4) << 32);
}

// The second format's directory, scrambled or unscrambled in place, when it lies
// inside the file before the trailer.
static void RunKeysOverDirectory(std::string &bytes, uint64_t offset, uint32_t size, bool scramble) {
    // The size is compared with the room left after the offset, since offset plus size could wrap.
    // A directory that does not fit leaves the bytes as they are, and forging goes on, so that the
    // readers get to judge the bad offset themselves.
    uint64_t trailerAt = bytes.size() - TRAILER2_SIZE;
    if (offset > trailerAt || size > trailerAt - offset) return;
    KeyStream keys;
    ResetKeyStream(&keys);
    unsigned char *directory = (unsigned char *)&bytes[offset];
    if (scramble)
        ScrambleBytes(&keys, directory, size);
    else
        UnscrambleBytes(&keys, directory, size);
}

// The second format's plain form: the directory unscrambled and the trailer's
// numbers plain, the magic as it is.
static std::string ForgeSecond(const std::string &plain) {
    // The trailer's plain numbers are read first, because encoding overwrites them in place. The
    // directory is scrambled before the CRC is taken, as the CRC is that of the finished bytes.
    std::string bytes = plain;
    size_t trailerAt = bytes.size() - TRAILER2_SIZE;
    const unsigned char *words = (const unsigned char *)&bytes[trailerAt];
    ArchiveTrailer2 trailer;
    trailer.probeOffset = PlainLE64(words + TRAILER2_PROBE_OFFSET);
    trailer.directoryOffset = PlainLE64(words + TRAILER2_DIRECTORY_OFFSET);
    trailer.directorySize = GetLE32(words + TRAILER2_DIRECTORY_SIZE);
    RunKeysOverDirectory(bytes, trailer.directoryOffset, trailer.directorySize, true);
    // The length counts the trailer, while the CRC covers only what comes before it.
    trailer.fileLength = bytes.size();
    trailer.fileCrc = (uint32_t)crc32(crc32(0L, Z_NULL, 0), (const Bytef *)bytes.data(), (uInt)trailerAt);
    EncodeTrailer2(&trailer, (unsigned char *)&bytes[trailerAt]);
    return bytes;
}

static std::string UnforgeSecond(const std::string &setupFile) {
    std::string bytes = setupFile;
    unsigned char *words = (unsigned char *)&bytes[bytes.size() - TRAILER2_SIZE];
    ArchiveTrailer2 trailer;
    DecodeTrailer2(words, &trailer);
    RunKeysOverDirectory(bytes, trailer.directoryOffset, trailer.directorySize, false);
    // Each 64-bit number goes back as two words, the low one first, which is the order PlainLE64
    // reads. The magic is not touched, so Forge still recognises the format.
    for (uint32_t at : {TRAILER2_PROBE_OFFSET, TRAILER2_DIRECTORY_OFFSET, TRAILER2_FILE_LENGTH}) {
        uint64_t value = at == TRAILER2_PROBE_OFFSET       ? trailer.probeOffset
                         : at == TRAILER2_DIRECTORY_OFFSET ? trailer.directoryOffset
                                                           : trailer.fileLength;
        PutLE32(words + at, (uint32_t)value);
        PutLE32(words + at + 4, (uint32_t)(value >> 32));
    }
    PutLE32(words + TRAILER2_FILE_CRC, trailer.fileCrc);
    PutLE32(words + TRAILER2_DIRECTORY_SIZE, trailer.directorySize);
    return bytes;
}

// The last bytes decide the format, so a mutation of the magic moves an input from one format to
// the other. An input too short for a trailer is returned unchanged, for the readers to refuse.
std::string Forge(const std::string &plain) {
    if (EndsInSecondMagic(plain)) return ForgeSecond(plain);
    if (plain.size() < TRAILER_SIZE) return plain;
    std::string bytes = plain;
    size_t trailerAt = bytes.size() - TRAILER_SIZE;
    unsigned char *trailerBytes = (unsigned char *)&bytes[trailerAt];
    ArchiveTrailer trailer;
    trailer.probeOffset = GetLE32(trailerBytes + TRAILER_PROBE_OFFSET);
    trailer.headerOffset = GetLE32(trailerBytes + TRAILER_HEADER_OFFSET);
    if (HeaderFits(bytes, trailer.headerOffset)) {
        unsigned char *header = (unsigned char *)&bytes[trailer.headerOffset];
        // The count has to be read while the header is still plain; after the scrambling below it
        // would be meaningless.
        uint32_t entries = PlainTableEntries(bytes, trailer.headerOffset);
        KeyStream keys;
        ResetKeyStream(&keys);
        ScrambleBytes(&keys, header, HEADER_SIZE);
        // The table starts the key stream afresh instead of continuing from the header; Unforge
        // resets at the same point.
        ResetKeyStream(&keys);
        ScrambleBytes(&keys, header + HEADER_SIZE, ENTRY_SIZE * entries);
    }
    trailer.fileLength = (uint32_t)bytes.size();
    // Taken after the scrambling, over everything before the trailer; a CRC of the plain bytes
    // would not match the file.
    trailer.fileCrc = (uint32_t)crc32(crc32(0L, Z_NULL, 0), (const Bytef *)bytes.data(), (uInt)trailerAt);
    EncodeTrailer(&trailer, trailerBytes);
    return bytes;
}

std::string Unforge(const std::string &setupFile) {
    if (EndsInSecondMagic(setupFile)) return UnforgeSecond(setupFile);
    std::string bytes = setupFile;
    if (bytes.size() < TRAILER_SIZE) return bytes;
    unsigned char *trailerBytes = (unsigned char *)&bytes[bytes.size() - TRAILER_SIZE];
    ArchiveTrailer trailer;
    DecodeTrailer(trailerBytes, &trailer);
    if (HeaderFits(bytes, trailer.headerOffset)) {
        unsigned char *header = (unsigned char *)&bytes[trailer.headerOffset];
        KeyStream keys;
        ResetKeyStream(&keys);
        // The header comes first, because PlainTableEntries below reads the entry count from it in
        // plain form.
        UnscrambleBytes(&keys, header, HEADER_SIZE);
        ResetKeyStream(&keys);
        UnscrambleBytes(&keys, header + HEADER_SIZE, ENTRY_SIZE * PlainTableEntries(bytes, trailer.headerOffset));
    }
    PutLE32(trailerBytes + TRAILER_PROBE_OFFSET, trailer.probeOffset);
    PutLE32(trailerBytes + TRAILER_HEADER_OFFSET, trailer.headerOffset);
    // The length and the CRC are kept as decoded, though Forge works both out again and ignores
    // these.
    PutLE32(trailerBytes + TRAILER_FILE_LENGTH, trailer.fileLength);
    PutLE32(trailerBytes + TRAILER_FILE_CRC, trailer.fileCrc);
    return bytes;
}

// The verdict of the in-memory reader is the measure; the listing and setup itself are each
// compared with it, in acceptance and in the message of a refusal.
int CheckReaders(const std::string &bytes, ArchiveContents *contents) {
    int verdict = AuthenticateInMemory(bytes, contents);
    std::string hostPath = WorkDirectory() + "/d/SETUP.EXE";
    support::WriteFile(hostPath, bytes);
    // A short write would make the readers on disk disagree with the one in memory, so it is
    // caught here under its own name.
    Require(support::ReadFile(hostPath) == bytes, "the harness writes the setup file (is the disk full?)");

    std::string listError;
    bool listed = mksetup::ListSetupFile(hostPath, mksetup::LISTING_TEXT, NullOutput(), &listError);
    Require(listed == (verdict == ARCHIVE_AUTHENTIC), "mksetup --list accepts exactly what the reader accepts");
    if (!listed) Require(listError == ArchiveCheckText(verdict), "mksetup --list gives the reader's message");

    // The previous input's archive may still be open, since an authentic one is left so for
    // CheckExtractions. It is closed before the desktop and the context are reset.
    CloseArchive();
    w32test::ResetDesktop();
    // The layer's creation times of the drives would grow by a line per input.
    std::remove((WorkDirectory() + "/c.created").c_str());
    std::remove((WorkDirectory() + "/d.created").c_str());
    w32test::LoadDesktop(support::ReaderDesktopText, WorkDirectory());
    ResetSetupContext();
    // The context is reset for each input, so the directories from which target paths are made are
    // given again before the table is built.
    lstrcpyA(ctx.windowsDir, "C:\\WINDOWS");
    lstrcpyA(ctx.systemDir, "C:\\WINDOWS\\SYSTEM");
    // This is the file just written to hostPath, as setup sees it on drive D:.
    BOOL built = BuildInstallTable("D:\\SETUP.EXE");
    support::Transcript transcript = support::ParseTranscript(w32test::TranscriptLines());
    std::vector<const support::Event *> boxes = transcript.All("box");
    Require((built != FALSE) == (verdict == ARCHIVE_AUTHENTIC), "setup accepts exactly what the reader accepts");
    if (built) {
        Require(boxes.empty(), "setup opens an authentic file without a message");
        // Reached only when the verdict is authentic, so contents holds a header and a table.
        CheckInstallPlan(*contents);
    } else {
        Require(boxes.size() == 1 && boxes[0]->Text("text") == ArchiveCheckText(verdict),
                "setup shows the reader's message, once");
    }
    return verdict;
}

void CheckExtractions(const std::string &bytes, const ArchiveContents &contents) {
    // Follows the streams by adding up their sizes instead of trusting dataOffset. With the sound
    // at 1000 and 50 bytes long, and entries of 20 and 30 compressed bytes, the streams must start
    // at 1050 and 1070, and 1100 must not pass streamsEnd.
    uint64_t offset = contents.soundOffset + contents.header.soundSize;
    for (int32_t i = 0; i < contents.header.entryCount; i++) {
        const ArchiveEntry &entry = contents.entries[i];
        uint64_t start = offset;
        offset += entry.compressedSize;
        Require(entry.dataOffset == start && offset <= contents.streamsEnd,
                "each stream follows the one before it, the first the sound, inside the file");
        // Skipped only after offset has moved on, so the place of a large entry and of those after
        // it is still checked.
        if (entry.size > LargestExtraction) continue;
        Inflated expected = InflateIndependently(bytes.substr(start, entry.compressedSize), entry);

        OFSTRUCT of;
        HFILE file = OpenFile("C:\\OUT.TMP", &of, OF_CREATE | OF_WRITE);
        Require(file != HFILE_ERROR, "the output file can be created");
        ctx.fileBytesDone = 0;
        BOOL extracted = ExtractEntry(i, file);
        // Closed before the file is read back by its host path.
        _lclose(file);
        std::string written = support::ReadFile(WorkDirectory() + "/c/OUT.TMP");
        // A failed write also makes ExtractEntry return false, which would look like a refusal of
        // the stream; the message in the last box tells the two apart.
        Require(extracted || !LastBoxSays("Cannot create temporary extracted file"),
                "the harness can write the extracted file (is the disk full?)");
        Require((extracted != FALSE) == expected.good, "setup extracts exactly what an independent inflate accepts");
        if (extracted) Require(written == expected.data, "a good extraction equals an independent inflate");
        // Holds for failed extractions too, where part of the output may already be written. A
        // negative size allows no bytes at all.
        Require((int64_t)written.size() <= (entry.size > 0 ? (int64_t)entry.size : 0),
                "no extraction writes more than the entry's declared size");

        if (entry.size >= (int32_t)TextCapacity) continue;
        // Filled with '#' so that a zero found in the buffer was put there by the read and is not
        // left from the vector's own clearing.
        std::vector<char> text(TextCapacity, '#');
        BOOL read = ExtractEntryToText(text.data(), TextCapacity, i);
        Require((read != FALSE) == expected.good, "setup reads a text exactly when an independent inflate accepts it");
        // Both sides stop at the first zero: an entry holding "ab", a zero and "cd" must compare
        // as "ab".
        if (read)
            Require(std::string(text.data()) == expected.data.substr(0, std::strlen(expected.data.c_str())),
                    "a text comes out whole, up to its first zero");
    }
}

}  // namespace fuzz
