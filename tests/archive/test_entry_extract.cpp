// ExtractEntry into files and text, its progress notifications and its failure
// reasons; the raw blocks; CloseArchive.
#include "tests/archive/reader_desktop.h"

#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "resources/resource.h"

namespace {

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
        return BuildSetup(std::string("empty.txt, app, common, file, ") + Stamp + "big.dat, app, common, file, " +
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
    ASSERT_GT(ArchiveEntryAt(4)->compressedSize, 2 * WORK_CHUNK);
    ctx.bytesDone = 5;
    EXPECT_TRUE(ExtractToFile(4));
    EXPECT_TRUE(Output() == noise);
    const std::vector<std::pair<int, long>> &seen = Notifications();
    ASSERT_GE(seen.size(), 6u);
    ASSERT_EQ(seen.size() % 2, 0u);
    long previous = 0;
    for (size_t i = 0; i < seen.size(); i += 2) {
        EXPECT_EQ(seen[i].first, IDC_FILE_PROGRESS);
        EXPECT_EQ(seen[i + 1].first, IDC_TOTAL_PROGRESS);
        EXPECT_GE(seen[i].second, previous);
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
    EXPECT_TRUE(archiveReader.textTarget == NULL);
    ASSERT_TRUE(ExtractEntryToText(text, sizeof text, 3));
    EXPECT_STREQ(text, "before");
    EXPECT_TRUE(ExtractEntryToText(text, sizeof text, 0));
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(Notifications().empty()) << "text extraction reports no progress";
}

// A text longer than the caller's buffer is cut at its capacity; nothing is
// written past it.
TEST_F(ExtractTest, TextNeverPassesTheCallersCapacity) {
    BuildEntries();
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    char text[32];
    std::memset(text, '#', sizeof text);
    ASSERT_TRUE(ExtractEntryToText(text, 20, 2));
    EXPECT_EQ(std::string(text), License().substr(0, 19));
    for (size_t i = 20; i < sizeof text; i++) EXPECT_EQ(text[i], '#') << i;
}

TEST_F(ExtractTest, EachFailureGivesItsOwnReason) {
    std::string bytes = BuildEntries();
    fixture::Archive archive = fixture::Decode(bytes);
    fixture::Archive cutShort = archive;
    cutShort.entries[1].compressedSize -= 20;
    fixture::Archive wrongCrc = archive;
    wrongCrc.entries[1].crc ^= 0x00010000;
    fixture::Archive damaged = archive;
    size_t stream = archive.trailer.headerOffset + HEADER_SIZE + 5 * ENTRY_SIZE + archive.header.soundSize +
                    archive.entries[0].compressedSize;
    damaged.bytes[stream + archive.entries[1].compressedSize / 2] ^= 0x55;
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
        {"stream damaged", fixture::Encode(damaged), "", [this] { return ExtractToFile(1); }, "File is corrupted"},
        {"stored CRC one bit off", fixture::Encode(wrongCrc), "", [this] { return ExtractToFile(1); },
         "Extracted file is corrupt"},
        {"disk full", bytes, "write C:\\OUT.TMP after 1000 = disk full\n", [this] { return ExtractToFile(1); },
         "Cannot create temporary extracted file"},
        {"read error", bytes, "read D:\\SETUP.EXE after " + readsBefore + " = fail\n",
         [this] { return ExtractToFile(1); }, "SETUP file is truncated"},
        {"no destination", bytes, "", [] { return ExtractEntry(1, NO_OUTPUT_FILE); }, "SETUP file is truncated"},
        {"archive closed", bytes, "",
         [this] {
             CloseArchive();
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
    EXPECT_TRUE(Output() == big);
    EXPECT_EQ(Notifications().back(), std::make_pair((int)IDC_TOTAL_PROGRESS, (long)big.size()));
}

TEST_F(ExtractTest, AFailedWriteStillReportsItsChunk) {
    BuildEntries();
    LoadDesktop("write C:\\OUT.TMP after 1000 = disk full\n");
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    EXPECT_FALSE(ExtractToFile(1));
    std::vector<std::pair<int, long>> expected = {{IDC_FILE_PROGRESS, (long)WORK_CHUNK},
                                                  {IDC_TOTAL_PROGRESS, (long)WORK_CHUNK}};
    EXPECT_EQ(Notifications(), expected);
    EXPECT_EQ(Output().size(), 1000u);
}

TEST_F(ExtractTest, RawBlocksAreCopiedIntoExistingFiles) {
    std::string bytes = BuildEntries();
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    support::WriteFile(HostPath("c/PROBE.TMP"), "");
    support::WriteFile(HostPath("c/SOUND.TMP"), "0123456789abcdefghij");
    EXPECT_TRUE(ExtractProbe("C:\\PROBE.TMP"));
    EXPECT_EQ(support::ReadFile(HostPath("c/PROBE.TMP")), "verprobe image");
    EXPECT_TRUE(ExtractSound("C:\\SOUND.TMP"));
    EXPECT_EQ(support::ReadFile(HostPath("c/SOUND.TMP")), "RIFF soundabcdefghij") << "neither created nor truncated";
    EXPECT_FALSE(ExtractSound("C:\\MISSING.TMP"));
    EXPECT_FALSE(CopyRawBlock("C:\\NODIR\\X.TMP", 0, 4));
    struct stat status;
    EXPECT_NE(stat(HostPath("c/MISSING.TMP").c_str(), &status), 0);
    EXPECT_TRUE(CopyRawBlock("C:\\PROBE.TMP", 0, 2));
    EXPECT_EQ(support::ReadFile(HostPath("c/PROBE.TMP")), "MZrprobe image");
    EXPECT_FALSE(CopyRawBlock("C:\\PROBE.TMP", (DWORD)bytes.size() - 4, 10)) << "past the end of the setup file";
    EXPECT_TRUE(Boxes().empty()) << "raw copies show no message";
}

TEST_F(ExtractTest, NoSoundLeavesTheEmptyFileEmpty) {
    Source("a.txt", "a");
    BuildSetup(std::string("a.txt, app, common, file, ") + Stamp);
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
    EXPECT_EQ(archiveReader.archiveFile, HFILE_ERROR);
    EXPECT_TRUE(archiveReader.inputBuffer == NULL && archiveReader.outputBuffer == NULL);
    CloseArchive();
    EXPECT_EQ(archiveReader.archiveFile, HFILE_ERROR);
    EXPECT_FALSE(ExtractProbe("C:\\PROBE.TMP"));
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE")) << "the archive opens again after a close";
    EXPECT_TRUE(ExtractToFile(1));
}

}  // namespace
