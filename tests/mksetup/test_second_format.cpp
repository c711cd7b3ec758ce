// mksetup's second format: what only it holds is written in it, by itself or
// with --format 2; read back by setup's own reader, each stream inflated and
// checked against its record, and listed by mksetup --list.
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

// A setup file as setup's reader authenticates it: the format, where its blocks
// lie, and its entries with their streams' offsets.
struct Read {
    // ReadAs sets its entries pointer to null, so tests take the entries from the vector below and
    // not from here.
    ArchiveContents contents;
    std::vector<ArchiveEntry> entries;
};

::testing::AssertionResult ReadAs(int format, const std::string &bytes, Read *read) {
    fixture::Authentication authentication = fixture::Authenticate(bytes);
    if (authentication.check != ARCHIVE_AUTHENTIC)
        return ::testing::AssertionFailure() << "the reader refuses it: " << authentication.check;
    if (authentication.contents.format != format)
        return ::testing::AssertionFailure() << "format " << authentication.contents.format;
    // The magic is looked for in the file's last FORMAT2_MAGIC_SIZE bytes. It has to be there for
    // format 2 and absent for format 1, so both sides are reduced to a bool and compared; a
    // first-format file that ended in the magic would fail too.
    const unsigned char *tail = (const unsigned char *)bytes.data() + bytes.size() - FORMAT2_MAGIC_SIZE;
    if ((IsFormat2Magic(tail) != 0) != (format == 2)) return ::testing::AssertionFailure() << "the magic";
    read->contents = authentication.contents;
    read->entries = authentication.entries;
    // The pointer was copied out of the local authentication, which is gone once this returns.
    // With null here, a stray use fails at once instead of reading through it.
    read->contents.entries = nullptr;
    return ::testing::AssertionSuccess();
}

// Inflates one entry's zlib stream and holds it against that entry's size and CRC. The checks are
// EXPECTs because gtest's ASSERT macros need a function that returns void; after a mismatch the
// caller still gets the buffer.
std::string Content(const std::string &bytes, const ArchiveEntry &entry) {
    // The buffer is exactly the recorded size: a stream that inflates to more makes uncompress
    // fail, and one that inflates to less shows in length.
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

// Writes every input of a build into a new directory, with manifestFiles as the body of [Files].
// Several expected values come from the sizes here: the program is 2 + 3000 = 3002 bytes, the
// probe 2 + 1000 = 1002 and the sound 4 + 300 = 304.
Product WriteProduct(const std::string &manifestFiles) {
    Product product;
    product.dir = support::NewDirectory("second-format");
    const std::string &dir = product.dir;
    support::WriteFile(dir + "/program.img", "MZ" + support::NoiseBytes(3000, 1));
    support::WriteFile(dir + "/probe.img", "MZ" + support::NoiseBytes(1000, 2));
    support::WriteFile(dir + "/unsetup.img", "MZ uninstaller");
    support::WriteFile(dir + "/start.wav", "RIFF" + support::NoiseBytes(300, 3));
    // Ten files lie at the top of the tree (0, 3, 6 and so on) and ten each in "Folder 1" and
    // "Folder 2". File 0 has no noise after its line of text, and the others grow by 100 bytes
    // each.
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
    // The extra options follow the output path. Each build of one Product writes the same
    // SETUP.EXE, so a test that compares two builds has to read the first before it starts the
    // second.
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
    Read archive;
    ASSERT_TRUE(ReadAs(2, bytes, &archive));
    EXPECT_EQ(archive.contents.probeOffset, 3002u);
    EXPECT_EQ(archive.contents.directoryOffset, 3002u + 1002u);
    EXPECT_EQ(std::string(archive.contents.header.productName), "Sample");
    EXPECT_EQ(std::string(archive.contents.header.iniFileName), "SAMPLE.INI");
    EXPECT_EQ(archive.contents.header.soundSize, 304u);
    EXPECT_EQ(bytes.substr(archive.contents.soundOffset, 304), support::ReadFile(dir + "/start.wav"));
    // The uninstaller, big.bin as Data\BIG.BIN, the tree's 30 files, the INI file and the library:
    // 34 in all.
    ASSERT_EQ(archive.entries.size(), 1u + 1 + 30 + 1 + 1);
    std::vector<std::string> paths;
    for (const ArchiveEntry &entry : archive.entries) paths.push_back(entry.fileName);
    EXPECT_EQ(paths[0], "UNSETUP.EXE");
    EXPECT_EQ(paths[1], "Data\\BIG.BIN");
    EXPECT_EQ(paths[2], "Sample Files\\File 0.txt");
    EXPECT_EQ(paths[3], "Sample Files\\File 12.txt");  // sorted by name: "File 12" before "File 3"
    // The top of the tree fills indexes 2 to 11, so Folder 1 starts at 12.
    EXPECT_EQ(paths[12], "Sample Files\\Folder 1\\File 1.txt");
    // The INI file is the manifest's last line and the library the one before it, yet they come
    // out the other way round.
    EXPECT_EQ(paths[32], "SAMPLE.INI");
    EXPECT_EQ(paths[33], "Sample Library.dll");
    EXPECT_EQ(archive.entries[1].destination, 2);
    EXPECT_EQ(archive.entries[1].package, 2);
    EXPECT_EQ(std::string(archive.entries[1].itemTitle), "Sample Data");
    // A DOS date counts years from 1980, so 2001 is 21, above four bits of month and five of day.
    // The time below it stores seconds halved: 04:05:06 ends in 3. Both come from the manifest's
    // tree/ line, not from the file on disk.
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

    // mksetup --list reads it as setup does.
    support::ToolRun listed =
        support::RunToolApart({support::BuilderProgram(), "--list", "--json", dir + "/SETUP.EXE"});
    ASSERT_EQ(listed.code, 0) << listed.err;
    EXPECT_NE(listed.out.find("\"format\": 2,"), std::string::npos) << listed.out;
    // The four backslashes in this literal are two in the output, which is how JSON writes the
    // single one in the path.
    EXPECT_NE(listed.out.find("{\"index\": 12, \"name\": \"Sample Files\\\\Folder 1\\\\File 1.txt\", "
                              "\"destination\": \"app\", \"package\": \"common\""),
              std::string::npos)
        << listed.out;

    // --format 1 cannot, and the same build on one thread gives the same bytes.
    support::ToolRun first = Build(product, {"--format", "1"});
    EXPECT_EQ(first.code, 1);
    EXPECT_EQ(first.err, dir + "/manifest.ini:8: more than 24 entries, which the first format cannot hold\n");
    mksetup::Manifest manifest;
    std::string error;
    ASSERT_TRUE(mksetup::ReadManifest(dir + "/manifest.ini", &manifest, &error)) << error;
    // This has to come before WriteSetupFile: it puts the uninstaller into the manifest, and
    // without that entry the bytes could not match the tool's build.
    ASSERT_TRUE(mksetup::AddUninstaller(&manifest, dir + "/unsetup.img", dir + "/recorded.img", &error)) << error;
    mksetup::BuildOptions options;
    options.threads = 1;
    ASSERT_TRUE(
        mksetup::WriteSetupFile(manifest, dir + "/program.img", dir + "/probe.img", dir + "/ONE.EXE", &error, options))
        << error;
    // EXPECT_TRUE on a plain comparison keeps gtest from printing two whole setup files when they
    // differ.
    EXPECT_TRUE(support::ReadFile(dir + "/ONE.EXE") == bytes);
}

// What the first format holds goes into the second only when asked; the
// streams are the same bytes in either.
TEST(SecondFormat, AskedForItTakesAnyManifest) {
    Product product = WriteProduct("big.bin, app, 32, file, , 1996-05-17 14:30:00\n");
    ASSERT_EQ(Build(product).code, 0);
    std::string first = support::ReadFile(product.dir + "/SETUP.EXE");
    Read archive1;
    ASSERT_TRUE(ReadAs(1, first, &archive1));
    ASSERT_EQ(archive1.entries.size(), 2u);
    support::ToolRun run = Build(product, {"--format", "2"});
    ASSERT_EQ(run.code, 0) << run.err;
    std::string second = support::ReadFile(product.dir + "/SETUP.EXE");
    Read archive2;
    ASSERT_TRUE(ReadAs(2, second, &archive2));
    ASSERT_EQ(archive2.entries.size(), 2u);
    // The streams start at different offsets in the two files and the trailers differ too, so each
    // range runs from the first entry's data to the start of its own trailer.
    uint64_t streams1 = archive1.entries[0].dataOffset, streams2 = archive2.entries[0].dataOffset;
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
    // One source file under 24 names. The manifest alone would just fit the first format's 24
    // entries; the uninstaller is the 25th, so the choice of format has to count it.
    for (int i = 0; i < 24; i++) files += "sample.ini, app, 32, file, , name=F" + std::to_string(i) + ".TXT\n";
    Product product = WriteProduct(files);
    support::ToolRun run = Build(product);
    ASSERT_EQ(run.code, 0) << run.err;
    Read archive;
    ASSERT_TRUE(ReadAs(2, support::ReadFile(product.dir + "/SETUP.EXE"), &archive));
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
        // At the top of each round crc covers length zeros, and length is the bits of count read
        // so far. Joining crc to itself doubles the run, and a set bit adds one more zero. For 3,
        // length goes 0, 1, 2, 3. The old length is passed because crc32_combine wants the size of
        // the second part, so it may be doubled only afterwards.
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
    // 2,147,483,648, one more than a signed 32-bit number can hold.
    const uint64_t zeros = 2ull << 30;
    const std::string end = "the end";
    // truncate needs a file that exists. It then extends it with zeros without writing them, and
    // the append mode below puts the seven last bytes after them without a seek.
    support::WriteFile(product.dir + "/huge.dat", "");
    ASSERT_EQ(truncate((product.dir + "/huge.dat").c_str(), (off_t)zeros), 0);
    std::FILE *file = std::fopen((product.dir + "/huge.dat").c_str(), "ab");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(end.data(), 1, end.size(), file), end.size());
    // Buffered bytes may reach the file only at this close, so it is checked, and it comes before
    // the build reads the file.
    ASSERT_EQ(std::fclose(file), 0);
    support::ToolRun run = Build(product);
    ASSERT_EQ(run.code, 0) << run.err;
    std::string bytes = support::ReadFile(product.dir + "/SETUP.EXE");
    Read archive;
    ASSERT_TRUE(ReadAs(2, bytes, &archive));
    ASSERT_EQ(archive.entries.size(), 2u);
    EXPECT_EQ((uint64_t)archive.entries[1].size, zeros + end.size());
    // Tries the helper on a small known value first, so that a failure below can be told from a
    // fault in ZerosCrc.
    EXPECT_EQ(ZerosCrc(3), 0xFF41D912u);
    // The expected CRC is joined from its two parts, so the test never holds or inflates 2 GiB.
    EXPECT_EQ(archive.entries[1].crc, crc32_combine(ZerosCrc(zeros), fixture::Crc(end), (z_off_t)end.size()));
}

// The checks of what an install needs hold in the second format too.
TEST(SecondFormat, InstallChecksHold) {
    Product product = WriteProduct("tree/, app\\Files, common, file, \n");
    support::ToolRun run = Build(product);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err.substr(0, run.err.find(',')), product.dir + "/manifest.ini:6: no entry is of package 32");
    // Checked before the next build, which writes to this same path. The same manifest passes
    // there, so the install check alone stopped this one.
    EXPECT_FALSE(support::Exists(product.dir + "/SETUP.EXE"));
    EXPECT_EQ(Build(product, {"--no-install-checks"}).code, 0);
}

}  // namespace
