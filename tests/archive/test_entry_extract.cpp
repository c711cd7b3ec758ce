// ExtractEntry into files and text, its progress notifications and its failure
// reasons; the raw blocks; CloseArchive.
#include "tests/archive/reader_desktop.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <functional>

#include "resources/resource.h"

namespace {

// Begins with a comma, so a line ending in "file, " gets an empty title field before the date. The
// line break at its end closes the entry.
const char Stamp[] = ", 1996-05-17 14:30:00\n";

class ExtractTest : public ReaderDesktop {
protected:
    // Entry 0 empty, 1 text just over one WORK_CHUNK, 2 a short text, 3 a text
    // with a zero byte, 4 noise whose stream takes several reads; a sound block.
    std::string BuildEntries() {
        big.clear();
        for (int line = 0; big.size() < WORK_CHUNK + 5000; line++)
            big += "line " + std::to_string(line) + " of the big entry\n";
        big.resize(WORK_CHUNK + 5000);
        noise = support::NoiseBytes(3 * WORK_CHUNK, 9);
        Source("empty.txt", "");
        Source("big.dat", big);
        Source("license.txt", License());
        Source("zero.txt", std::string("before\0after", 12));
        Source("noise.dat", noise);
        Source("sound.wav", "RIFF sound");
        return BuildSetup(std::string("empty.txt, app, common, file, ") + Stamp + "big.dat, app, 32, file, " +
                              Stamp + "license.txt, app, common, license, " + Stamp + "zero.txt, app, common, file, " +
                              Stamp + "noise.dat, app, common, file, " + Stamp,
                          "Sound = sound.wav\n");
    }
    static std::string License() {
        std::string text;
        for (int line = 0; line < 12; line++) text += "Line " + std::to_string(line) + " of the license agreement.\r\n";
        return text + "The end.";
    }
    // Creates C:\OUT.TMP and extracts entry i into it.
    BOOL ExtractToFile(LONG index) {
        OFSTRUCT of;
        HFILE file = OpenFile("C:\\OUT.TMP", &of, OF_CREATE | OF_WRITE | OF_SHARE_EXCLUSIVE);
        EXPECT_NE(file, HFILE_ERROR);
        ctx.fileBytesDone = 0;
        BOOL extracted = ExtractEntry(index, file);
        _lclose(file);
        return extracted;
    }
    std::string Output() { return support::ReadFile(HostPath("c/OUT.TMP")); }
    std::string OnlyBoxText() {
        std::vector<MessageBoxSeen> boxes = Boxes();
        if (boxes.size() != 1) return "(" + std::to_string(boxes.size()) + " boxes)";
        EXPECT_EQ(boxes[0].title, "Install Suspended");
        EXPECT_EQ(boxes[0].style, std::to_string(MB_ICONERROR));
        EXPECT_EQ(boxes[0].owner, std::to_string((DWORD)(UINT_PTR)dialog));
        return boxes[0].text;
    }
    std::string big, noise;
};

TEST_F(ExtractTest, AnEmptyEntrySendsOnePairOfNotifications) {
    BuildEntries();
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    // A base other than zero shows that the total bar starts from the bytes of earlier files, not
    // from this entry.
    ctx.bytesDone = 700;
    EXPECT_TRUE(ExtractToFile(0));
    EXPECT_EQ(Output(), "");
    std::vector<std::pair<int, long>> expected = {{IDC_FILE_PROGRESS, 0}, {IDC_TOTAL_PROGRESS, 700}};
    EXPECT_EQ(Notifications(), expected);
    EXPECT_TRUE(Boxes().empty());
}

// A stream that arrives in one read: a full WORK_CHUNK, then the rest.
TEST_F(ExtractTest, AnEntryOfMoreThanOneChunkReportsEachChunk) {
    BuildEntries();
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    // Makes sure the repetitive text really compressed to less than one read. Otherwise the two
    // chunks could come from two reads, and the test would no longer cover one read that fills the
    // output twice.
    ASSERT_LT(ArchiveEntryAt(1)->compressedSize, WORK_CHUNK);
    ctx.bytesDone = 100000;
    EXPECT_TRUE(ExtractToFile(1));
    EXPECT_TRUE(Output() == big);
    EXPECT_EQ(ctx.fileBytesDone, (LONG)big.size());
    std::vector<std::pair<int, long>> expected = {{IDC_FILE_PROGRESS, (long)WORK_CHUNK},
                                                  {IDC_TOTAL_PROGRESS, 100000 + (long)WORK_CHUNK},
                                                  {IDC_FILE_PROGRESS, (long)big.size()},
                                                  {IDC_TOTAL_PROGRESS, 100000 + (long)big.size()}};
    EXPECT_EQ(Notifications(), expected);
}

// A stream that takes several reads: every chunk is reported, the file's bar
// rises to the entry's size.
TEST_F(ExtractTest, AStreamOfSeveralReadsReportsEveryChunk) {
    BuildEntries();
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    // More than two chunks of input means at least three reads, which is the case this test is
    // for.
    ASSERT_GT(ArchiveEntryAt(4)->compressedSize, 2 * WORK_CHUNK);
    ctx.bytesDone = 5;
    EXPECT_TRUE(ExtractToFile(4));
    EXPECT_TRUE(Output() == noise);
    const std::vector<std::pair<int, long>> &seen = Notifications();
    // The noise is three chunks long and one pair covers at most one chunk, so at least three
    // pairs are needed. There may be more, since a read can end while the output is only partly
    // filled, and the exact list is therefore not fixed.
    ASSERT_GE(seen.size(), 6u);
    ASSERT_EQ(seen.size() % 2, 0u);
    long previous = 0;
    for (size_t i = 0; i < seen.size(); i += 2) {
        EXPECT_EQ(seen[i].first, IDC_FILE_PROGRESS);
        EXPECT_EQ(seen[i + 1].first, IDC_TOTAL_PROGRESS);
        EXPECT_GE(seen[i].second, previous);
        // A step larger than the output buffer would mean that a chunk had gone unreported.
        EXPECT_LE(seen[i].second - previous, (long)WORK_CHUNK);
        EXPECT_EQ(seen[i + 1].second, 5 + seen[i].second);
        previous = seen[i].second;
    }
    EXPECT_EQ(previous, (long)noise.size());
}

TEST_F(ExtractTest, TextTakesTheWholeLicenseAndStopsAtAZero) {
    BuildEntries();
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    char text[16380];
    std::memset(text, '#', sizeof text);
    ASSERT_TRUE(ExtractEntryToText(text, sizeof text, 2));
    EXPECT_EQ(std::string(text), License());
    // The target is the caller's buffer, so the pointer must not outlast the call.
    EXPECT_TRUE(archiveReader.textTarget == NULL);
    ASSERT_TRUE(ExtractEntryToText(text, sizeof text, 3));
    EXPECT_STREQ(text, "before");
    // An empty entry still has to write the ending zero, since the buffer holds "before" from the
    // previous call.
    EXPECT_TRUE(ExtractEntryToText(text, sizeof text, 0));
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(Notifications().empty()) << "text extraction reports no progress";
}

// A text that would pass the caller's capacity is refused, never cut; nothing is
// written past the capacity.
TEST_F(ExtractTest, TextThatWouldPassTheCallersCapacityIsRefused) {
    BuildEntries();
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    // The array is larger than the capacity of 20 passed below. Its last 12 bytes keep their '#'
    // unless something writes too far.
    char text[32];
    std::memset(text, '#', sizeof text);
    EXPECT_FALSE(ExtractEntryToText(text, 20, 2));
    EXPECT_EQ(OnlyBoxText(), "LICENSE.TXT cannot be extracted.\nFile is corrupted");
    for (size_t i = 20; i < sizeof text; i++) EXPECT_EQ(text[i], '#') << i;
    // One byte beyond the text is for the ending zero. This is the smallest capacity that takes
    // the license.
    std::vector<char> exact(License().size() + 1, '#');
    EXPECT_TRUE(ExtractEntryToText(exact.data(), (UINT)exact.size(), 2));
    EXPECT_EQ(std::string(exact.data()), License());
}

// A zlib stream of stored blocks: emptyBlocks empty ones, then the text in one
// final block. The empty blocks push the text across the first read's end.
std::string StoredStream(const std::string &text, size_t emptyBlocks) {
    std::string stream("\x78\x01", 2);
    // An empty stored block is five bytes: the type byte, a length of 0 and its complement FFFF.
    // The explicit count of 5 is needed because the literal starts with zero bytes.
    for (size_t i = 0; i < emptyBlocks; i++) stream += std::string("\x00\x00\x00\xFF\xFF", 5);
    // A stored block has a 16-bit length, so the text may be at most 65535 bytes.
    uint16_t length = (uint16_t)text.size();
    // The lowest bit marks the last block, and the type bits stay 0 for stored data.
    stream += (char)1;
    stream += (char)(length & 0xFF);
    stream += (char)(length >> 8);
    stream += (char)(~length & 0xFF);
    stream += (char)((~length >> 8) & 0xFF);
    stream += text;
    // A zlib stream ends with the Adler-32 of the plain data, highest byte first, whereas the
    // block length above goes lowest byte first.
    uLong adler = adler32(adler32(0L, Z_NULL, 0), (const Bytef *)text.data(), (uInt)text.size());
    for (int shift = 24; shift >= 0; shift -= 8) stream += (char)((adler >> shift) & 0xFF);
    return stream;
}

// A text whose stream yields it in two chunks comes out whole, in order.
TEST_F(ExtractTest, TextOfSeveralChunksComesOutWhole) {
    Source("license.txt", License());
    fixture::Archive archive = fixture::Decode(BuildSetup(std::string("license.txt, app, 32, license, ") + Stamp));
    std::string stream = StoredStream(License(), (WORK_CHUNK - 2 - 5 - 10) / 5);
    size_t start = archive.bytes.size() - TRAILER_SIZE - archive.entries[0].compressedSize;
    archive.bytes = archive.bytes.substr(0, start) + stream + std::string(TRAILER_SIZE, 0);
    archive.trailer.fileLength = (uint32_t)archive.bytes.size();
    archive.entries[0].compressedSize = (uint32_t)stream.size();
    WriteSetup(fixture::Encode(archive));
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    char text[16380];
    ASSERT_TRUE(ExtractEntryToText(text, sizeof text, 0));
    EXPECT_EQ(std::string(text), License());
}

// A text whose stream takes more than one read lets the waiting messages through
// between its reads; one that takes a single read, as every license does, leaves
// them waiting.
TEST_F(ExtractTest, APaddedTextLetsMessagesThroughBetweenItsReads) {
    Source("license.txt", License());
    fixture::Archive archive = fixture::Decode(BuildSetup(std::string("license.txt, app, 32, license, ") + Stamp));
    std::string stream = StoredStream(License(), 3 * WORK_CHUNK / 5);
    size_t start = archive.bytes.size() - TRAILER_SIZE - archive.entries[0].compressedSize;
    fixture::Archive padded = archive;
    padded.bytes = archive.bytes.substr(0, start) + stream + std::string(TRAILER_SIZE, 0);
    padded.trailer.fileLength = (uint32_t)padded.bytes.size();
    padded.entries[0].compressedSize = (uint32_t)stream.size();
    struct Case {
        const char *what;
        std::string file;
        bool through;
    } cases[] = {
        {"a license in one read", fixture::Encode(archive), false},
        {"a stream padded over four reads", fixture::Encode(padded), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LoadDesktop();
        WriteSetup(c.file);
        ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
        PostMessageA(dialog, WM_COMMAND, 4242, 7);
        char text[16380];
        ASSERT_TRUE(ExtractEntryToText(text, sizeof text, 0));
        EXPECT_EQ(std::string(text), License());
        std::vector<std::pair<int, long>> expected;
        if (c.through) expected.push_back({4242, 7});
        EXPECT_EQ(Notifications(), expected);
    }
}

// The size in the authenticated table bounds the output: a stream that passes it
// stops before the chunk that would, so no more than the declared size is ever
// written, and a wrong license is never shown as if whole.
TEST_F(ExtractTest, OutputBeyondTheDeclaredSizeIsRefused) {
    fixture::Archive archive = fixture::Decode(BuildEntries());
    struct Case {
        const char *what;
        LONG index;
        int32_t size;
        bool text;
        const char *name;
        // Bytes in the output file after the refusal, which always falls on a whole chunk.
        // Declared as 1024, the first chunk is already too long and nothing is written. Declared
        // as WORK_CHUNK or one byte short, the first chunk fits and the second is dropped whole.
        // For text this count is not checked.
        size_t written;
    } cases[] = {
        {"a stream of 62 KB declared as 1 KB", 1, 1024, false, "BIG.DAT", 0},
        {"a stream one chunk longer than declared", 1, (int32_t)WORK_CHUNK, false, "BIG.DAT", WORK_CHUNK},
        {"a stream one byte longer than declared", 1, (int32_t)big.size() - 1, false, "BIG.DAT", WORK_CHUNK},
        {"a negative size", 0, -1, false, "EMPTY.TXT", 0},
        {"a license declared shorter than its text", 2, (int32_t)License().size() - 10, true, "LICENSE.TXT", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fixture::Archive forged = archive;
        // Only the declared size changes, and the open below must still succeed, so the refusal
        // comes from the extraction itself.
        forged.entries[c.index].size = c.size;
        LoadDesktop();
        WriteSetup(fixture::Encode(forged));
        ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
        char text[16380];
        EXPECT_FALSE(c.text ? ExtractEntryToText(text, sizeof text, c.index) : ExtractToFile(c.index));
        EXPECT_EQ(OnlyBoxText(), std::string(c.name) + " cannot be extracted.\nFile is corrupted");
        if (!c.text) {
            EXPECT_EQ(Output().size(), c.written);
        }
    }
}

// The copy's total is formed in 64 bits; the commands carry it as an unsigned
// 32-bit count, the largest standing for anything beyond.
TEST_F(ExtractTest, TotalsPastTwoGibibytesAreCarriedWhole) {
    // 0x7FFFFFF0 + 0x20 is 0x80000010, just past what a signed 32-bit count can hold.
    ctx.bytesDone = 0x7FFFFFF0LL;
    ctx.fileBytesDone = 0;
    ReportExtractProgress(0x20);
    // 5 GiB is more than 32 bits can carry, so the total is reported as 0xFFFFFFFF while the
    // file's own count stays exact at 1.
    ctx.bytesDone = 5LL << 30;
    // The first report has raised this count to 0x20, so it goes back to 0 before the next file.
    ctx.fileBytesDone = 0;
    ReportExtractProgress(1);
    std::vector<std::pair<int, long>> expected = {{IDC_FILE_PROGRESS, 0x20},
                                                  {IDC_TOTAL_PROGRESS, 0x80000010L},
                                                  {IDC_FILE_PROGRESS, 1},
                                                  {IDC_TOTAL_PROGRESS, 0xFFFFFFFFL}};
    EXPECT_EQ(Notifications(), expected);
    EXPECT_EQ(ProgressBytes(-5), 0);
}

// An install beyond 4 GiB has its totals carried scaled down by a power of two,
// so that the largest the format holds still fits; what the dialog reads back is
// the kilobytes of the unscaled count, to the kilobyte.
TEST_F(ExtractTest, TotalsOfInstallsBeyondFourGibibytesAreScaled) {
    struct Case {
        LONG totalKB;
        LONGLONG bytes;
        DWORD carried;
    } cases[] = {
        {4 * 1024 * 1024 - 1, (4LL << 30) - 1025, 0xFFFFFBFFu},  // within 4 GiB: carried as it is
        {4 * 1024 * 1024, 4LL << 30, 0x80000000u},               // 4 GiB: halved
        {6 * 1024 * 1024, (6LL << 30) - 1, 0xBFFFFFFFu},
        {24 * 2 * 1024 * 1024, 24 * ((2LL << 30) - 1), 0xBFFFFFFEu},  // 24 files of 2 GiB - 1: a 16th
        {0x7FFFFFFF, 0x7FFFFFFFLL * 1024, 0xFFFFFFFEu},             // the largest whole: a 512th
    };
    for (const Case &c : cases) {
        ctx.totalInstallKB = c.totalKB;
        LPARAM carried = TotalProgressBytes(c.bytes);
        EXPECT_EQ((DWORD)carried, c.carried) << c.totalKB;
        EXPECT_EQ(TotalProgressKB(carried), (LONG)(c.bytes / 1024)) << c.totalKB;
    }
    ctx.totalInstallKB = 6 * 1024 * 1024;
    EXPECT_EQ(TotalProgressBytes(-5), 0);
}

TEST_F(ExtractTest, EachFailureGivesItsOwnReason) {
    std::string bytes = BuildEntries();
    fixture::Archive archive = fixture::Decode(bytes);
    fixture::Archive cutShort = archive;
    cutShort.entries[1].compressedSize -= 20;
    fixture::Archive wrongCrc = archive;
    wrongCrc.entries[1].crc ^= 0x00010000;
    size_t stream = archive.trailer.headerOffset + HEADER_SIZE + 5 * ENTRY_SIZE + archive.header.soundSize +
                    archive.entries[0].compressedSize;
    fixture::Archive damaged = archive;
    damaged.bytes[stream + archive.entries[1].compressedSize / 2] ^= 0x55;
    fixture::Archive reservedBlock = archive;
    reservedBlock.bytes[stream + 2] |= 0x06;  // the first block's type bits
    std::string readsBefore =
        std::to_string(bytes.size() + TRAILER_SIZE + HEADER_SIZE + 5 * ENTRY_SIZE + 10);  // open, then 10 more
    struct Case {
        const char *what;
        std::string file;
        std::string faults;
        std::function<BOOL()> extract;
        const char *reason;
    } cases[] = {
        {"stream cut short", fixture::Encode(cutShort), "", [this] { return ExtractToFile(1); }, "File is corrupted"},
        {"reserved block type", fixture::Encode(reservedBlock), "", [this] { return ExtractToFile(1); },
         "File is corrupted"},
        // The stream still inflates; its own check value at the end shows it.
        {"stream data damaged", fixture::Encode(damaged), "", [this] { return ExtractToFile(1); },
         "File is corrupted"},
        {"stored CRC one bit off", fixture::Encode(wrongCrc), "", [this] { return ExtractToFile(1); },
         "Extracted file is corrupt"},
        {"disk full", bytes, "write C:\\OUT.TMP after 1000 = disk full\n", [this] { return ExtractToFile(1); },
         "Cannot create temporary extracted file"},
        {"read error", bytes, "read D:\\SETUP.EXE after " + readsBefore + " = fail\n",
         [this] { return ExtractToFile(1); }, "SETUP file is truncated"},
        {"no destination", bytes, "", [] { return ExtractEntry(1, NO_OUTPUT_FILE); }, "SETUP file is truncated"},
        // The program file closed under the open archive (CloseArchive also gives
        // back the entries, and with them the name).
        {"program file closed", bytes, "",
         [this] {
             _lclose(archiveReader.archiveFile);
             archiveReader.archiveFile = HFILE_ERROR;
             return ExtractToFile(1);
         },
         "SETUP file is truncated"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LoadDesktop(c.faults);
        WriteSetup(c.file);
        ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
        EXPECT_FALSE(c.extract());
        EXPECT_EQ(OnlyBoxText(), std::string("BIG.DAT cannot be extracted.\n") + c.reason);
    }
}

TEST_F(ExtractTest, AWrongCrcIsFoundAfterAllDataIsWritten) {
    fixture::Archive archive = fixture::Decode(BuildEntries());
    archive.entries[1].crc ^= 1;
    WriteSetup(fixture::Encode(archive));
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    EXPECT_FALSE(ExtractToFile(1));
    // A wrong CRC shows only at the end, so the complete file stays on disk although the call
    // fails. The return value alone tells the caller not to use it.
    EXPECT_TRUE(Output() == big);
    EXPECT_EQ(Notifications().back(), std::make_pair((int)IDC_TOTAL_PROGRESS, (long)big.size()));
}

// The stream's own check value is compared as well as the table's CRC-32: a wrong
// one refuses the file even though every byte is right and the CRC matches.
TEST_F(ExtractTest, TheStreamsOwnCheckValueIsCompared) {
    fixture::Archive archive = fixture::Decode(BuildEntries());
    size_t streamEnd = archive.trailer.headerOffset + HEADER_SIZE + 5 * ENTRY_SIZE + archive.header.soundSize +
                       archive.entries[0].compressedSize + archive.entries[1].compressedSize;
    archive.bytes[streamEnd - 1] ^= 0x5A;
    WriteSetup(fixture::Encode(archive));
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    EXPECT_FALSE(ExtractToFile(1));
    std::string written = Output();
    EXPECT_GE(written.size(), (size_t)WORK_CHUNK) << "the chunks before the trailer's were written";
    EXPECT_EQ(big.compare(0, written.size(), written), 0);
    EXPECT_EQ(OnlyBoxText(), "BIG.DAT cannot be extracted.\nFile is corrupted");
}

TEST_F(ExtractTest, AFailedWriteStillReportsItsChunk) {
    BuildEntries();
    // The desktop is loaded again after the build so that the write fault applies only to the
    // extraction. The setup file is still there.
    LoadDesktop("write C:\\OUT.TMP after 1000 = disk full\n");
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    EXPECT_FALSE(ExtractToFile(1));
    // The pair gives the full chunk, though only 1000 bytes reached the disk. No second pair
    // follows, because extraction stops at the failed write.
    std::vector<std::pair<int, long>> expected = {{IDC_FILE_PROGRESS, (long)WORK_CHUNK},
                                                  {IDC_TOTAL_PROGRESS, (long)WORK_CHUNK}};
    EXPECT_EQ(Notifications(), expected);
    EXPECT_EQ(Output().size(), 1000u);
}

TEST_F(ExtractTest, RawBlocksAreCopiedIntoExistingFiles) {
    std::string bytes = BuildEntries();
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    support::WriteFile(HostPath("c/PROBE.TMP"), "");
    // Twenty characters are twice the length of the sound, so the ten left behind show that the
    // file was overwritten from its start and not cut.
    support::WriteFile(HostPath("c/SOUND.TMP"), "0123456789abcdefghij");
    EXPECT_TRUE(ExtractProbe("C:\\PROBE.TMP"));
    EXPECT_EQ(support::ReadFile(HostPath("c/PROBE.TMP")), "verprobe image");
    EXPECT_TRUE(ExtractSound("C:\\SOUND.TMP"));
    EXPECT_EQ(support::ReadFile(HostPath("c/SOUND.TMP")), "RIFF soundabcdefghij") << "neither created nor truncated";
    // The target must exist before the call. A missing file makes the copy fail, and the stat
    // below confirms that none was created.
    EXPECT_FALSE(ExtractSound("C:\\MISSING.TMP"));
    EXPECT_FALSE(CopyRawBlock("C:\\NODIR\\X.TMP", 0, 4));
    struct stat status;
    EXPECT_NE(stat(HostPath("c/MISSING.TMP").c_str(), &status), 0);
    // The first two bytes of the setup file are the "MZ" of its program image. They replace "ve"
    // and leave the rest of the earlier copy.
    EXPECT_TRUE(CopyRawBlock("C:\\PROBE.TMP", 0, 2));
    EXPECT_EQ(support::ReadFile(HostPath("c/PROBE.TMP")), "MZrprobe image");
    // Only 4 of the 10 bytes asked for exist, and a short block counts as a failure.
    EXPECT_FALSE(CopyRawBlock("C:\\PROBE.TMP", (DWORD)bytes.size() - 4, 10)) << "past the end of the setup file";
    EXPECT_TRUE(Boxes().empty()) << "raw copies show no message";
}

TEST_F(ExtractTest, NoSoundLeavesTheEmptyFileEmpty) {
    Source("a.txt", "a");
    BuildSetup(std::string("a.txt, app, 32, file, ") + Stamp);
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    EXPECT_EQ(archiveReader.contents.header.soundSize, 0u);
    EXPECT_EQ(EntryDataOffset(0), (LONG)archiveReader.contents.soundOffset);
    support::WriteFile(HostPath("c/SOUND.TMP"), "");
    EXPECT_TRUE(ExtractSound("C:\\SOUND.TMP"));
    EXPECT_EQ(support::ReadFile(HostPath("c/SOUND.TMP")), "");
}

TEST_F(ExtractTest, CloseArchiveTwiceIsHarmless) {
    BuildEntries();
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    CloseArchive();
    // After a close the handle and the buffer pointers hold their "nothing open" values, and the
    // second call must leave them so.
    EXPECT_EQ(archiveReader.archiveFile, HFILE_ERROR);
    EXPECT_TRUE(archiveReader.inputBuffer == NULL && archiveReader.outputBuffer == NULL);
    CloseArchive();
    EXPECT_EQ(archiveReader.archiveFile, HFILE_ERROR);
    EXPECT_FALSE(ExtractProbe("C:\\PROBE.TMP"));
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE")) << "the archive opens again after a close";
    // A full extraction shows that the second open also got its buffers back, not just the file
    // handle.
    EXPECT_TRUE(ExtractToFile(1));
}

// A file of the second format: each entry's stream is found at the offset that
// the reader gave it, and comes out whole; the probe and the sound too.
TEST_F(ExtractTest, EntriesOfTheSecondFormatComeOutWhole) {
    fixture::Archive2 archive = fixture::EmptyArchive2();
    archive.sound = "RIFF sound";
    std::vector<std::string> contents = {"", support::NoiseBytes(3 * WORK_CHUNK, 4), "Read me.\r\n",
                                         std::string(WORK_CHUNK + 1, 'w')};
    fixture::Add(&archive, "Empty Folder Marker.txt", 2, contents[0]);
    fixture::Add(&archive, "bin\\A Long Program Name.exe", 2, contents[1]);
    fixture::Add(&archive, "docs\\en\\Read me.txt", 2, contents[2]);
    fixture::Add(&archive, "Shared Library.dll", 1, contents[3]);
    std::string bytes = fixture::Encode2(archive);
    WriteSetup(bytes);
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    ASSERT_EQ(ctx.itemCount, 4);
    fixture::Layout2 layout = fixture::LayoutOf(archive);
    LONGLONG offset = (LONGLONG)layout.firstStream;
    for (LONG i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(EntryDataOffset(i), offset);
        EXPECT_STREQ(ArchiveEntryAt(i)->fileName, archive.entries[i].fileName);
        ASSERT_TRUE(ExtractToFile(i));
        EXPECT_TRUE(Output() == contents[i]);
        offset += (LONGLONG)archive.streams[i].size();
    }
    EXPECT_EQ(EntryDataOffset(4), (LONGLONG)(bytes.size() - TRAILER2_SIZE));
    EXPECT_TRUE(ArchiveEntryAt(4) == NULL);
    char text[64];
    ASSERT_TRUE(ExtractEntryToText(text, sizeof text, 2));
    EXPECT_STREQ(text, "Read me.\r\n");
    OFSTRUCT of;
    _lclose(OpenFile("C:\\SOUND.WAV", &of, OF_CREATE | OF_WRITE));
    _lclose(OpenFile("C:\\PROBE.EXE", &of, OF_CREATE | OF_WRITE));
    ASSERT_TRUE(ExtractSound("C:\\SOUND.WAV"));
    ASSERT_TRUE(ExtractProbe("C:\\PROBE.EXE"));
    EXPECT_EQ(support::ReadFile(HostPath("c/SOUND.WAV")), "RIFF sound");
    EXPECT_EQ(support::ReadFile(HostPath("c/PROBE.EXE")), archive.probe);
    EXPECT_TRUE(Boxes().empty());
}

// The longest path names the entry in full when its extraction fails.
TEST_F(ExtractTest, AFailureNamesTheEntrysWholePath) {
    fixture::Archive2 archive = fixture::EmptyArchive2();
    std::string path = std::string(129, 'a') + "\\" + std::string(129, 'b');
    fixture::Add(&archive, path, 2, "content");
    archive.entries[0].crc ^= 1;
    WriteSetup(fixture::Encode2(archive));
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    EXPECT_FALSE(ExtractToFile(0));
    EXPECT_EQ(OnlyBoxText(), path + " cannot be extracted.\nExtracted file is corrupt");
}

}  // namespace
