// Writes a setup file: the program image (its CheckSum and certificate-table
// entry cleared), the probe image (raw), the scrambled header and entry table,
// the sound block (raw), one zlib stream per entry, and the scrambled trailer
// with the CRC-32 of everything before it. The entries are cut into blocks that
// are compressed side by side and written in table order as they come in, so
// the same inputs give the same bytes on any number of threads and the memory
// held stays bounded. The table is written last, once the streams'
// sizes are known, and its CRC is combined with those of the parts around it, so
// the file is written in one pass.
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <zlib.h>

#include "archive/format.h"
#include "archive/format2.h"
#include "tools/mksetup/blocks.h"
#include "tools/mksetup/mksetup.h"
#include "tools/mksetup/workers.h"

namespace mksetup {

namespace {

// The first format's reader seeks with signed 32-bit offsets.
const uint64_t LargestFirstFormatFile = 0x7FFFFFFF;
const size_t IoChunk = 65536;
// The program image's first chunk holds every byte in which setup looks for its PE headers.
static_assert(IoChunk >= WORK_CHUNK, "the first chunk must hold the bytes that setup looks at for the PE headers");
struct Output {
    std::FILE *file = nullptr;
    uint64_t length = 0;  // bytes written so far
    uLong crc = 0;        // CRC-32 of the bytes since the last Restart
    uint64_t crcLength = 0;

    bool Write(const void *bytes, size_t count)
    {
        if (count == 0)
            return true;
        if (std::fwrite(bytes, 1, count, file) != count)
            return false;
        crc = crc32(crc, (const Bytef *)bytes, (uInt)count);
        length += count;
        crcLength += count;
        return true;
    }
    void Restart()
    {
        crc = crc32(0L, Z_NULL, 0);
        crcLength = 0;
    }
};

enum CopyResult { COPIED, READ_FAILED, WRITE_FAILED };

// The CRC-32 of two runs of bytes from theirs and the second's length, which may
// pass what z_off_t holds (32 bits on Windows): the first's CRC is moved over the
// length a piece at a time, as the CRC of that many more bytes whose own CRC is 0.
uLong CombineCrc(uLong first, uLong second, uint64_t secondLength)
{
    const uint64_t piece = 1u << 30;
    for (; secondLength > piece; secondLength -= piece)
        first = crc32_combine(first, 0, (z_off_t)piece);
    return crc32_combine(first, second, (z_off_t)secondLength);
}

// The program image's CheckSum and certificate-table entry are written as
// zeros: a signature of the setup file sets both, and setup's CRC counts them
// as mksetup wrote them.
void ClearImageSignatureFields(unsigned char *head, size_t count)
{
    SignatureLayout layout;
    if (LocateSignatureFields(head, (uint32_t)count, &layout))
        ClearSignatureFields(&layout, 0, head, (uint32_t)count);
}

CopyResult CopyFileInto(Output *output, const std::string &path, uint64_t *copied, bool programImage = false)
{
    std::FILE *input = std::fopen(path.c_str(), "rb");
    if (input == nullptr)
        return READ_FAILED;
    std::vector<unsigned char> buffer(IoChunk);
    *copied = 0;
    CopyResult result = COPIED;
    size_t got;
    while (result == COPIED && (got = std::fread(buffer.data(), 1, buffer.size(), input)) > 0) {
        if (programImage && *copied == 0)
            ClearImageSignatureFields(buffer.data(), got);
        if (!output->Write(buffer.data(), got))
            result = WRITE_FAILED;
        *copied += got;
    }
    if (result == COPIED && std::ferror(input))
        result = READ_FAILED;
    std::fclose(input);
    return result;
}

// Why the last write failed, as ": REASON" (a full disk, say); "" when the
// C library gave no reason.
std::string WriteReason()
{
    return errno != 0 ? std::string(": ") + std::strerror(errno) : "";
}

// Why a file that could not be read cannot be opened, as ": REASON"; "" when it
// opens now (the read itself failed).
std::string ReadReason(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return std::string(": ") + std::strerror(errno);
    std::fclose(file);
    return "";
}

void CopyText(char *field, size_t width, const std::string &text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), text.size() < width ? text.size() : width - 1);
}

ArchiveEntry TableEntry(const ManifestEntry &source)
{
    ArchiveEntry entry;
    std::memset(&entry, 0, sizeof entry);
    CopyText(entry.fileName, sizeof entry.fileName, source.fileName);
    entry.destination = (int8_t)source.destination;
    entry.package = (int8_t)source.package;
    entry.role = source.role;
    entry.dosDate = source.dosDate;
    entry.dosTime = source.dosTime;
    CopyText(entry.itemTitle, sizeof entry.itemTitle, source.title);
    return entry;
}

ArchiveHeader HeaderOf(const Manifest &manifest, size_t entryCount, uint32_t soundSize)
{
    ArchiveHeader header;
    std::memset(&header, 0, sizeof header);
    CopyText(header.productName, sizeof header.productName, manifest.productName);
    CopyText(header.groupName, sizeof header.groupName, manifest.groupName);
    CopyText(header.iniFileName, sizeof header.iniFileName, manifest.iniFile);
    CopyText(header.defaultAppDir, sizeof header.defaultAppDir, manifest.defaultDir);
    header.entryCount = (int32_t)entryCount;
    header.soundSize = soundSize;
    return header;
}

// The first format's header and table, each scrambled with a key stream of its own.
std::vector<unsigned char> ScrambledDirectory(const Manifest &manifest, uint32_t soundSize,
                                              const std::vector<ArchiveEntry> &entries)
{
    ArchiveHeader header = HeaderOf(manifest, entries.size(), soundSize);
    std::vector<unsigned char> bytes(HEADER_SIZE + ENTRY_SIZE * entries.size());
    EncodeHeader(&header, bytes.data());
    for (size_t i = 0; i < entries.size(); i++)
        EncodeEntry(&entries[i], bytes.data() + HEADER_SIZE + ENTRY_SIZE * i);
    KeyStream keys;
    ResetKeyStream(&keys);
    ScrambleBytes(&keys, bytes.data(), HEADER_SIZE);
    ResetKeyStream(&keys);
    ScrambleBytes(&keys, bytes.data() + HEADER_SIZE, (uint32_t)(ENTRY_SIZE * entries.size()));
    return bytes;
}

uint32_t TableSize2(const std::vector<ArchiveEntry> &entries)
{
    uint32_t size = 0;
    for (const ArchiveEntry &entry : entries)
        size += EntryRecord2Size(&entry);
    return size;
}

// The second format's directory, header and records, scrambled by one key
// stream from its first byte.
std::vector<unsigned char> ScrambledDirectory2(const Manifest &manifest, uint32_t soundSize,
                                               const std::vector<ArchiveEntry> &entries)
{
    ArchiveHeader2 header = { HeaderOf(manifest, entries.size(), soundSize), FORMAT2_VERSION, TableSize2(entries) };
    std::vector<unsigned char> bytes(HEADER2_SIZE + header.tableSize);
    EncodeHeader2(&header, bytes.data());
    size_t at = HEADER2_SIZE;
    for (const ArchiveEntry &entry : entries)
        at += EncodeEntryRecord2(&entry, bytes.data() + at);
    KeyStream keys;
    ResetKeyStream(&keys);
    ScrambleBytes(&keys, bytes.data(), (uint32_t)bytes.size());
    return bytes;
}

size_t DirectorySize(int format, const std::vector<ArchiveEntry> &entries)
{
    return format == 1 ? HEADER_SIZE + ENTRY_SIZE * entries.size() : HEADER2_SIZE + TableSize2(entries);
}

// The trailer of either format: where the probe and the directory lie, the
// file's length with the trailer, the CRC-32 of all before it.
std::vector<unsigned char> StoredTrailer(int format, uint64_t programSize, uint64_t headerOffset, uint64_t length,
                                         uLong fileCrc, size_t directorySize)
{
    std::vector<unsigned char> stored(format == 1 ? TRAILER_SIZE : TRAILER2_SIZE);
    if (format == 1) {
        ArchiveTrailer trailer = { (uint32_t)programSize, (uint32_t)headerOffset, (uint32_t)(length + TRAILER_SIZE),
                                   (uint32_t)fileCrc };
        EncodeTrailer(&trailer, stored.data());
    } else {
        ArchiveTrailer2 trailer = { programSize, headerOffset, length + TRAILER2_SIZE, (uint32_t)fileCrc,
                                    (uint32_t)directorySize };
        EncodeTrailer2(&trailer, stored.data());
    }
    return stored;
}

// One entry while its blocks are compressed and written: how far the compression
// has come (for the progress display), and the stream so far.
struct Compressed {
    std::atomic<uint64_t> read{ 0 };
    uint64_t sourceSize = 0;
    std::atomic<bool> done{ false };
    uLong crc = 0;
    uLong adler = 0;
    uint64_t size = 0;
    uint64_t compressedSize = 0;
};

struct Build {
    const Manifest &manifest;
    const std::string &outputPath;
    const BuildOptions &options;
    int format;  // 1 or 2
    Output output;
    std::string error;
    bool tooLargeForFirst = false;  // the first format would pass 2 GiB

    bool TooLarge() const
    {
        return format == 1 && output.length + TRAILER_SIZE > LargestFirstFormatFile;
    }
    bool Fail(const std::string &message)
    {
        error = message;
        return false;
    }
    // A read problem of a file that a manifest line names is reported at that line.
    bool Check(CopyResult result, int line, const std::string &path)
    {
        if (result == WRITE_FAILED)
            return Fail(outputPath + ": cannot write the setup file" + WriteReason());
        if (result == READ_FAILED)
            return Fail(manifest.path + ":" + std::to_string(line) + ": cannot read '" + path + "'" + ReadReason(path));
        return true;
    }
    bool CheckImage(CopyResult result, const std::string &path, const char *what)
    {
        if (result == READ_FAILED)
            return Fail(path + ": cannot read the " + what + ReadReason(path));
        return Check(result, 0, path);
    }
    // Blames the line that made the file too large, or the output when no line did.
    bool CheckSize(int line)
    {
        if (!TooLarge())
            return true;
        std::string place = line > 0 ? manifest.path + ":" + std::to_string(line) : outputPath;
        tooLargeForFirst = true;
        return Fail(place + ": the setup file would be 2 GiB or larger" +
                    (options.format == 1 ? ", which the first format cannot hold" : ""));
    }
    bool Run(const std::string &programImage, const std::string &probeImage);
    bool WriteStreams(std::vector<ArchiveEntry> *entries, std::vector<Compressed> *streams);
    bool WriteBlock(const BlockPlan &plan, const CompressedBlock &block, ArchiveEntry *entry, Compressed *stream);
    void ShowProgress(const std::vector<Compressed> &streams);
};

void Build::ShowProgress(const std::vector<Compressed> &streams)
{
    if (!options.progress)
        return;
    std::vector<EntryProgress> progress(streams.size());
    for (size_t i = 0; i < streams.size(); i++) {
        progress[i].fileName = manifest.entries[i].fileName;
        progress[i].size = streams[i].sourceSize;
        progress[i].read = streams[i].read;
        progress[i].done = streams[i].done;
    }
    options.progress(progress);
}

// One block in its place in the stream: the header before the first, the adler32
// of the whole source after the last, which also completes the entry.
bool Build::WriteBlock(const BlockPlan &plan, const CompressedBlock &block, ArchiveEntry *entry, Compressed *stream)
{
    const ManifestEntry &source = manifest.entries[plan.entry];
    if (!block.readable)
        return Check(READ_FAILED, source.line, source.source);
    if (plan.first) {
        stream->crc = crc32(0L, Z_NULL, 0);
        stream->adler = adler32(0L, Z_NULL, 0);
        if (!output.Write(StreamHeader, sizeof StreamHeader))
            return Check(WRITE_FAILED, 0, outputPath);
        stream->compressedSize = sizeof StreamHeader;
    }
    if (!output.Write(block.bytes.data(), block.bytes.size()))
        return Check(WRITE_FAILED, 0, outputPath);
    stream->crc = crc32_combine(stream->crc, block.crc, (z_off_t)plan.length);
    stream->adler = adler32_combine(stream->adler, block.adler, (z_off_t)plan.length);
    stream->size += plan.length;
    stream->compressedSize += block.bytes.size();
    if (plan.last) {
        unsigned char trailer[4];
        EncodeStreamTrailer(stream->adler, trailer);
        if (!output.Write(trailer, sizeof trailer))
            return Check(WRITE_FAILED, 0, outputPath);
        stream->compressedSize += sizeof trailer;
        entry->size = (int64_t)stream->size;
        entry->compressedSize = stream->compressedSize;
        entry->crc = (uint32_t)stream->crc;
        stream->done = true;
    }
    return CheckSize(source.line);
}

// Every entry's stream, block by block on as many threads as the options say,
// written in table order as the blocks come in. A block is held only from its
// compression until it is written.
bool Build::WriteStreams(std::vector<ArchiveEntry> *entries, std::vector<Compressed> *streams)
{
    std::vector<int64_t> sizes;
    for (size_t i = 0; i < manifest.entries.size(); i++) {
        std::error_code unknown;
        uint64_t size = std::filesystem::file_size(manifest.entries[i].source, unknown);
        sizes.push_back(unknown ? -1 : (int64_t)size);
        (*streams)[i].sourceSize = unknown ? 0 : size;
    }
    std::vector<BlockPlan> plan = PlanBlocks(sizes);
    std::vector<CompressedBlock> blocks(plan.size());
    bool written = true;
    RunOrderedJobs(
        plan.size(), options.threads, BlocksInFlight,
        [&](size_t k) {
            blocks[k] = CompressBlock(manifest.entries[plan[k].entry].source, plan[k]);
            (*streams)[plan[k].entry].read += plan[k].length;
        },
        [&](size_t k) {
            written = WriteBlock(plan[k], blocks[k], &(*entries)[plan[k].entry], &(*streams)[plan[k].entry]);
            blocks[k] = CompressedBlock();
            return written;
        },
        [&]() { ShowProgress(*streams); });
    return written;
}

bool Build::Run(const std::string &programImage, const std::string &probeImage)
{
    uint64_t programSize = 0, probeSize = 0, soundSize = 0;
    output.Restart();
    if (!CheckImage(CopyFileInto(&output, programImage, &programSize, true), programImage, "program image") ||
        !CheckImage(CopyFileInto(&output, probeImage, &probeSize), probeImage, "probe image"))
        return false;
    // The probe starts where the program image ends: setup refuses an empty image.
    if (programSize == 0)
        return Fail(programImage + ": the program image is empty");
    uLong prefixCrc = output.crc;
    uint64_t headerOffset = output.length;
    std::vector<ArchiveEntry> entries;
    entries.reserve(manifest.entries.size());
    for (const ManifestEntry &source : manifest.entries)
        entries.push_back(TableEntry(source));
    size_t directorySize = DirectorySize(format, entries);
    std::vector<unsigned char> placeholder(directorySize, 0);
    if (std::fwrite(placeholder.data(), 1, directorySize, output.file) != directorySize)
        return Check(WRITE_FAILED, 0, outputPath);
    output.length += directorySize;
    output.Restart();
    if (!manifest.sound.empty() &&
        !Check(CopyFileInto(&output, manifest.sound, &soundSize), manifest.soundLine, manifest.sound))
        return false;
    // The program and probe images count as well, with no line to blame.
    if (!CheckSize(manifest.sound.empty() ? 0 : manifest.soundLine))
        return false;
    std::vector<Compressed> streams(entries.size());
    if (!WriteStreams(&entries, &streams))
        return false;
    std::vector<unsigned char> directory = format == 1 ? ScrambledDirectory(manifest, (uint32_t)soundSize, entries)
                                                       : ScrambledDirectory2(manifest, (uint32_t)soundSize, entries);
    uLong directoryCrc = crc32(crc32(0L, Z_NULL, 0), directory.data(), (uInt)directory.size());
    uLong fileCrc =
        CombineCrc(crc32_combine(prefixCrc, directoryCrc, (z_off_t)directory.size()), output.crc, output.crcLength);
    std::vector<unsigned char> stored =
        StoredTrailer(format, programSize, headerOffset, output.length, fileCrc, directory.size());
    if (std::fwrite(stored.data(), 1, stored.size(), output.file) != stored.size() ||
        std::fseek(output.file, (long)headerOffset, SEEK_SET) != 0 ||
        std::fwrite(directory.data(), 1, directory.size(), output.file) != directory.size())
        return Check(WRITE_FAILED, 0, outputPath);
    return true;
}

// An output that is one of the files the build reads would be destroyed before
// it is read. Files are compared by identity, so that no other spelling or link
// of an input passes.
std::string OutputProblem(const Manifest &manifest, const std::string &programImage, const std::string &probeImage,
                          const std::vector<std::string> &outputs)
{
    std::vector<std::pair<std::string, int>> inputs = { { manifest.path, 0 }, { programImage, 0 }, { probeImage, 0 } };
    if (!manifest.sound.empty())
        inputs.push_back({ manifest.sound, manifest.soundLine });
    if (!manifest.uninstallerImage.empty())
        inputs.push_back({ manifest.uninstallerImage, 0 });
    for (const ManifestEntry &entry : manifest.entries)
        inputs.push_back({ entry.source, entry.line });
    for (const auto &input : inputs) {
        for (const std::string &output : outputs) {
            std::error_code ignored;
            if (!std::filesystem::equivalent(input.first, output, ignored))
                continue;
            std::string place = input.second > 0 ? manifest.path + ":" + std::to_string(input.second) : outputs[0];
            return place + ": the setup file would overwrite its input '" + input.first + "'";
        }
    }
    return "";
}

// Writes the whole file under the temporary name.
bool WritePart(Build *build, const std::string &partPath, const std::string &programImage,
               const std::string &probeImage)
{
    build->output.file = std::fopen(partPath.c_str(), "wb");
    if (build->output.file == nullptr)
        return build->Fail(build->outputPath + ": cannot create the setup file: " + std::strerror(errno));
    bool good = build->Run(programImage, probeImage);
    if (std::fclose(build->output.file) != 0 && good)
        good = build->Check(WRITE_FAILED, 0, build->outputPath);
    return good;
}

}  // namespace

std::string PartPathOf(const std::string &outputPath)
{
    return outputPath + ".part";
}

// The file is written beside the output under a temporary name and takes the
// output's name only when it is whole, so that a failed build leaves any earlier
// output as it was.
bool WriteSetupFile(const Manifest &manifest, const std::string &programImage, const std::string &probeImage,
                    const std::string &outputPath, std::string *error, const BuildOptions &options)
{
    std::string partPath = PartPathOf(outputPath);
    std::string firstProblem = FirstFormatProblem(manifest);
    *error = options.format == 1 ? firstProblem : "";
    if (error->empty())
        *error = OutputProblem(manifest, programImage, probeImage, { outputPath, partPath });
    if (!error->empty()) {
        *error = Printable(*error);
        return false;
    }
    int format = options.format != 0 ? options.format : firstProblem.empty() ? 1 : 2;
    std::unique_ptr<Build> build(new Build{ manifest, outputPath, options, format, Output(), "" });
    bool good = WritePart(build.get(), partPath, programImage, probeImage);
    // Only the compressed streams show that the first format would pass 2 GiB.
    if (!good && build->tooLargeForFirst && options.format == 0) {
        build.reset(new Build{ manifest, outputPath, options, 2, Output(), "" });
        good = WritePart(build.get(), partPath, programImage, probeImage);
    }
    if (good && options.finish)
        good = options.finish(partPath, &build->error);
    std::error_code renamed;
    if (good)
        std::filesystem::rename(partPath, outputPath, renamed);
    if (good && renamed) {
        errno = renamed.value();
        good = build->Check(WRITE_FAILED, 0, outputPath);
    }
    if (!good) {
        std::remove(partPath.c_str());
        *error = Printable(build->error);
    }
    return good;
}

}  // namespace mksetup
