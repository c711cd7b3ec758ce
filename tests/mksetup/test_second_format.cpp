// mksetup's second format: what only it holds is written in it, by itself or
// with --format 2; its trailer, directory and streams read back with the
// archive's own decoders, each stream inflated and checked against its record.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/format2.h"
#include "archive/install_records.h"
#include "tests/archive/setup_fixture.h"
#include "tests/support/host_files.h"
#include "tests/support/setup_file.h"
#include "tools/mksetup/mksetup.h"

namespace {

// A second-format file decoded: its trailer, header and records, and where each
// entry's stream begins.
struct Archive2 {
    ArchiveTrailer2 trailer;
    ArchiveHeader2 header;
    std::vector<ArchiveEntry> entries;
};

::testing::AssertionResult Decode2(const std::string &bytes, Archive2 *archive) {
    if (bytes.size() < TRAILER2_SIZE) return ::testing::AssertionFailure() << "too short";
    const unsigned char *tail = (const unsigned char *)bytes.data() + bytes.size() - TRAILER2_SIZE;
    if (!IsFormat2Magic(tail + TRAILER2_MAGIC)) return ::testing::AssertionFailure() << "no magic";
    DecodeTrailer2(tail, &archive->trailer);
    const ArchiveTrailer2 &trailer = archive->trailer;
    if (trailer.fileLength != bytes.size()) return ::testing::AssertionFailure() << "length " << trailer.fileLength;
    if (trailer.fileCrc != fixture::Crc(bytes.substr(0, bytes.size() - TRAILER2_SIZE)))
        return ::testing::AssertionFailure() << "CRC";
    if (trailer.directoryOffset + trailer.directorySize > bytes.size())
        return ::testing::AssertionFailure() << "directory outside";
    std::string directory = bytes.substr(trailer.directoryOffset, trailer.directorySize);
    KeyStream keys;
    ResetKeyStream(&keys);
    UnscrambleBytes(&keys, (unsigned char *)&directory[0], (uint32_t)directory.size());
    DecodeHeader2((const unsigned char *)directory.data(), &archive->header);
    if (archive->header.tableSize + HEADER2_SIZE != directory.size())
        return ::testing::AssertionFailure() << "table size " << archive->header.tableSize;
    uint64_t data = trailer.directoryOffset + trailer.directorySize + archive->header.base.soundSize;
    for (uint32_t at = HEADER2_SIZE; at < directory.size();) {
        ArchiveEntry entry;
        uint32_t size =
            DecodeEntryRecord2((const unsigned char *)directory.data() + at, (uint32_t)directory.size() - at, &entry);
        if (size == 0) return ::testing::AssertionFailure() << "record at " << at;
        entry.dataOffset = data;
        data += entry.compressedSize;
        archive->entries.push_back(entry);
        at += size;
    }
    if ((int32_t)archive->entries.size() != archive->header.base.entryCount)
        return ::testing::AssertionFailure() << "count " << archive->entries.size();
    if (data != bytes.size() - TRAILER2_SIZE) return ::testing::AssertionFailure() << "streams end at " << data;
    return ::testing::AssertionSuccess();
}

std::string Content(const std::string &bytes, const ArchiveEntry &entry) {
    std::string out((size_t)entry.size, 0);
    uLongf length = (uLongf)out.size();
    int status = uncompress((Bytef *)&out[0], &length, (const Bytef *)bytes.data() + entry.dataOffset,
                            (uLong)entry.compressedSize);
    EXPECT_EQ(status, Z_OK) << entry.fileName;
    EXPECT_EQ(length, out.size()) << entry.fileName;
    EXPECT_EQ(fixture::Crc(out), entry.crc) << entry.fileName;
    return out;
}

struct Product {
    std::string dir;
    std::vector<std::string> images;  // the command line's images
};

Product WriteProduct(const std::string &manifestFiles) {
    Product product;
    product.dir = support::NewDirectory("second-format");
    const std::string &dir = product.dir;
    support::WriteFile(dir + "/program.img", "MZ" + support::NoiseBytes(3000, 1));
    support::WriteFile(dir + "/probe.img", "MZ" + support::NoiseBytes(1000, 2));
    support::WriteFile(dir + "/unsetup.img", "MZ uninstaller");
    support::WriteFile(dir + "/start.wav", "RIFF" + support::NoiseBytes(300, 3));
    for (int i = 0; i < 30; i++)
        support::WriteFile(dir + "/tree/" + (i % 3 == 0 ? "" : "Folder " + std::to_string(i % 3) + "/") + "File " +
                               std::to_string(i) + ".txt",
                           "content of file " + std::to_string(i) + "\n" + support::NoiseBytes(i * 100, i));
    support::WriteFile(dir + "/sample.ini", "[Sample]\r\n");
    support::WriteFile(dir + "/big.bin", support::NoiseBytes(1200 * 1024, 9));  // several blocks
    support::WriteFile(dir + "/manifest.ini",
                       "[Setup]\nProductName = Sample\nIniFile = SAMPLE.INI\nDefaultDir = C:\\SAMPLE\n"
                       "Sound = start.wav\n[Files]\n" +
                           manifestFiles);
    product.images = {dir + "/manifest.ini",
                      "--program",
                      dir + "/program.img",
                      "--probe",
                      dir + "/probe.img",
                      "--uninstaller",
                      dir + "/unsetup.img",
                      "--quiet",
                      "-o",
                      dir + "/SETUP.EXE"};
    return product;
}

support::ToolRun Build(const Product &product, const std::vector<std::string> &more = {}) {
    std::vector<std::string> argv = {support::BuilderProgram()};
    argv.insert(argv.end(), product.images.begin(), product.images.end());
    argv.insert(argv.end(), more.begin(), more.end());
    return support::RunToolApart(argv);
}

// A tree of long names in folders, with the uninstaller first and the product INI
// file before the counted files, in the order the manifest gives.
TEST(SecondFormat, ATreeOfLongNamesIsWrittenAndReadsBack) {
    Product product = WriteProduct(
        "big.bin, app\\Data, 32, file, \"Sample Data\", 1996-05-17 14:30:00\n"
        "tree/, app\\Sample Files, common, file, , 2001-02-03 04:05:06\n"
        "big.bin, system, 32, file, , 1996-05-17 14:30:00, name=Sample Library.dll\n"
        "sample.ini, windows, common, file, , 1996-05-17 14:30:00\n");
    support::ToolRun run = Build(product);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string &dir = product.dir;
    std::string bytes = support::ReadFile(dir + "/SETUP.EXE");
    Archive2 archive;
    ASSERT_TRUE(Decode2(bytes, &archive));
    EXPECT_EQ(archive.trailer.probeOffset, 3002u);
    EXPECT_EQ(archive.trailer.directoryOffset, 3002u + 1002u);
    EXPECT_EQ(std::string(archive.header.base.productName), "Sample");
    EXPECT_EQ(std::string(archive.header.base.iniFileName), "SAMPLE.INI");
    EXPECT_EQ(archive.header.formatVersion, (uint32_t)FORMAT2_VERSION);
    EXPECT_EQ(archive.header.base.soundSize, 304u);
    EXPECT_EQ(bytes.substr(archive.trailer.directoryOffset + archive.trailer.directorySize, 304),
              support::ReadFile(dir + "/start.wav"));
    ASSERT_EQ(archive.entries.size(), 1u + 1 + 30 + 1 + 1);
    std::vector<std::string> paths;
    for (const ArchiveEntry &entry : archive.entries) paths.push_back(entry.fileName);
    EXPECT_EQ(paths[0], "UNSETUP.EXE");
    EXPECT_EQ(paths[1], "Data\\BIG.BIN");
    EXPECT_EQ(paths[2], "Sample Files\\File 0.txt");
    EXPECT_EQ(paths[3], "Sample Files\\File 12.txt");  // sorted by name: "File 12" before "File 3"
    EXPECT_EQ(paths[12], "Sample Files\\Folder 1\\File 1.txt");
    EXPECT_EQ(paths[32], "SAMPLE.INI");
    EXPECT_EQ(paths[33], "Sample Library.dll");
    EXPECT_EQ(archive.entries[1].destination, 2);
    EXPECT_EQ(archive.entries[1].package, 2);
    EXPECT_EQ(std::string(archive.entries[1].itemTitle), "Sample Data");
    EXPECT_EQ(archive.entries[12].dosDate, (21 << 9) | (2 << 5) | 3);
    EXPECT_EQ(archive.entries[12].dosTime, (4 << 11) | (5 << 5) | 3);
    EXPECT_EQ(archive.entries[32].destination, 0);
    EXPECT_EQ(archive.entries[33].destination, 1);
    EXPECT_EQ(Content(bytes, archive.entries[1]), support::ReadFile(dir + "/big.bin"));
    EXPECT_EQ(Content(bytes, archive.entries[12]), support::ReadFile(dir + "/tree/Folder 1/File 1.txt"));
    EXPECT_EQ(Content(bytes, archive.entries[33]), support::ReadFile(dir + "/big.bin"));
    // The uninstaller's record names every other entry by its path.
    std::string record = Content(bytes, archive.entries[0]);
    EXPECT_NE(record.find("ENTRY 2 " + std::to_string(archive.entries[12].size) + " " +
                          std::to_string(archive.entries[12].dosDate) + " " +
                          std::to_string(archive.entries[12].dosTime) + " Sample Files\\Folder 1\\File 1.txt\n"),
              std::string::npos);
    EXPECT_NE(record.find(" Sample Library.dll\n"), std::string::npos);

    // --format 1 cannot, and the same build on one thread gives the same bytes.
    support::ToolRun first = Build(product, {"--format", "1"});
    EXPECT_EQ(first.code, 1);
    EXPECT_EQ(first.err, dir + "/manifest.ini:8: more than 24 entries, which the first format cannot hold\n");
    mksetup::Manifest manifest;
    std::string error;
    ASSERT_TRUE(mksetup::ReadManifest(dir + "/manifest.ini", &manifest, &error)) << error;
    ASSERT_TRUE(mksetup::AddUninstaller(&manifest, dir + "/unsetup.img", dir + "/recorded.img", &error)) << error;
    mksetup::BuildOptions options;
    options.threads = 1;
    ASSERT_TRUE(
        mksetup::WriteSetupFile(manifest, dir + "/program.img", dir + "/probe.img", dir + "/ONE.EXE", &error, options))
        << error;
    EXPECT_TRUE(support::ReadFile(dir + "/ONE.EXE") == bytes);
}

// What the first format holds goes into the second only when asked; the
// streams are the same bytes in either.
TEST(SecondFormat, AskedForItTakesAnyManifest) {
    Product product = WriteProduct("big.bin, app, 32, file, , 1996-05-17 14:30:00\n");
    ASSERT_EQ(Build(product).code, 0);
    std::string first = support::ReadFile(product.dir + "/SETUP.EXE");
    fixture::Archive archive1 = fixture::Decode(first);
    ASSERT_EQ(archive1.header.entryCount, 2);
    support::ToolRun run = Build(product, {"--format", "2"});
    ASSERT_EQ(run.code, 0) << run.err;
    std::string second = support::ReadFile(product.dir + "/SETUP.EXE");
    Archive2 archive2;
    ASSERT_TRUE(Decode2(second, &archive2));
    ASSERT_EQ(archive2.entries.size(), 2u);
    size_t streams1 = archive1.trailer.headerOffset + HEADER_SIZE + 2 * ENTRY_SIZE + 304;
    size_t streams2 = archive2.trailer.directoryOffset + archive2.trailer.directorySize + 304;
    EXPECT_TRUE(first.substr(streams1, first.size() - TRAILER_SIZE - streams1) ==
                second.substr(streams2, second.size() - TRAILER2_SIZE - streams2));
    EXPECT_EQ(std::string(archive2.entries[1].fileName), "BIG.BIN");
    EXPECT_EQ(archive2.entries[1].size, archive1.entries[1].size);
    EXPECT_EQ(archive2.entries[1].crc, archive1.entries[1].crc);
    EXPECT_TRUE(first.substr(0, 4002) == second.substr(0, 4002)) << "the images go in alike";
}

// More entries than the first format's table holds, the uninstaller among them.
TEST(SecondFormat, TwentyFourEntriesAndTheUninstaller) {
    std::string files;
    for (int i = 0; i < 24; i++) files += "sample.ini, app, 32, file, , name=F" + std::to_string(i) + ".TXT\n";
    Product product = WriteProduct(files);
    support::ToolRun run = Build(product);
    ASSERT_EQ(run.code, 0) << run.err;
    Archive2 archive;
    ASSERT_TRUE(Decode2(support::ReadFile(product.dir + "/SETUP.EXE"), &archive));
    ASSERT_EQ(archive.entries.size(), 25u);
    EXPECT_EQ(std::string(archive.entries[0].fileName), "UNSETUP.EXE");
    EXPECT_EQ(std::string(archive.entries[24].fileName), "F23.TXT");
}

// The CRC-32 of count zero bytes, by doubling.
uint32_t ZerosCrc(uint64_t count) {
    unsigned char zero = 0;
    uLong one = crc32(0, &zero, 1), crc = 0;
    uint64_t length = 0;
    for (int bit = 63; bit >= 0; bit--) {
        crc = crc32_combine(crc, crc, (z_off_t)length);
        length *= 2;
        if ((count >> bit) & 1) {
            crc = crc32_combine(crc, one, 1);
            length++;
        }
    }
    return (uint32_t)crc;
}

// A file of 2 GiB or more needs the second format's 64-bit sizes. Its last
// bytes lie beyond 2 GiB, where a 32-bit seek would not reach them: the CRC
// of the content shows that they were read.
TEST(SecondFormat, AFileOfTwoGibibytes) {
    Product product = WriteProduct("huge.dat, app, 32, file, , 1996-05-17 14:30:00\n");
    const uint64_t zeros = 2ull << 30;
    const std::string end = "the end";
    support::WriteFile(product.dir + "/huge.dat", "");
    ASSERT_EQ(truncate((product.dir + "/huge.dat").c_str(), (off_t)zeros), 0);
    std::FILE *file = std::fopen((product.dir + "/huge.dat").c_str(), "ab");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(end.data(), 1, end.size(), file), end.size());
    ASSERT_EQ(std::fclose(file), 0);
    support::ToolRun run = Build(product);
    ASSERT_EQ(run.code, 0) << run.err;
    std::string bytes = support::ReadFile(product.dir + "/SETUP.EXE");
    Archive2 archive;
    ASSERT_TRUE(Decode2(bytes, &archive));
    ASSERT_EQ(archive.entries.size(), 2u);
    EXPECT_EQ((uint64_t)archive.entries[1].size, zeros + end.size());
    EXPECT_EQ(ZerosCrc(3), 0xFF41D912u);
    EXPECT_EQ(archive.entries[1].crc, crc32_combine(ZerosCrc(zeros), fixture::Crc(end), (z_off_t)end.size()));
}

// The checks of what an install needs hold in the second format too.
TEST(SecondFormat, InstallChecksHold) {
    Product product = WriteProduct("tree/, app\\Files, common, file, \n");
    support::ToolRun run = Build(product);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err.substr(0, run.err.find(',')), product.dir + "/manifest.ini:6: no entry is of package 32");
    EXPECT_FALSE(support::Exists(product.dir + "/SETUP.EXE"));
    EXPECT_EQ(Build(product, {"--no-install-checks"}).code, 0);
}

}  // namespace
