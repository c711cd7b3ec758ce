// The second archive layout's records: their bytes where the layout puts them,
// what the decoders refuse, and the rules of an entry's relative path.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "archive/format2.h"
#include "tests/archive/setup_fixture.h"
#include "tests/support/pe_image.h"

namespace {

// The struct starts as zeros because the copies bring no terminator: the zero behind each text is
// what the memset left there. So a path or title must be shorter than its array. Both sizes lie
// above 2^32 so that a cut to 32 bits would show: 0x123456789 would come back as 0x23456789. The
// offset of 77 is there to prove that a record does not carry it.
ArchiveEntry SampleEntry(const std::string &path, const std::string &title) {
    ArchiveEntry entry;
    std::memset(&entry, 0, sizeof entry);
    std::memcpy(entry.fileName, path.data(), path.size());
    std::memcpy(entry.itemTitle, title.data(), title.size());
    entry.destination = 2;
    entry.package = 1;
    entry.role = 2;
    entry.size = 0x123456789LL;
    entry.compressedSize = 0x100000002ull;
    entry.dataOffset = 77;
    entry.crc = 0xCAFEF00Du;
    entry.dosDate = 0x2CB1;
    entry.dosTime = 0x73C0;
    return entry;
}

// The buffer has the longest record's size and is filled with 0x55, so a byte the encoder skips
// stays visible when a test compares bytes. The size it returns must equal what EntryRecord2Size
// counts for the same entry. The result is cut to that size, so callers can take size() as the
// record's length.
std::string EncodedRecord(const ArchiveEntry &entry) {
    std::string plain(RECORD2_MAX_SIZE, '\x55');
    uint32_t size = EncodeEntryRecord2(&entry, (unsigned char *)&plain[0]);
    EXPECT_EQ(size, EntryRecord2Size(&entry));
    return plain.substr(0, size);
}

// Each half is unscrambled on its own and the low word comes first. The high word is widened
// before the shift, because shifting a 32-bit value by 32 is undefined.
uint64_t Unscrambled64(const unsigned char *bytes) {
    return (uint64_t)UnscrambleWord(GetLE32(bytes)) | ((uint64_t)UnscrambleWord(GetLE32(bytes + 4)) << 32);
}

// Three 64-bit numbers lie at 0, 8 and 16, two 32-bit words at 24 and 28 and the eight magic bytes
// at 32, 40 bytes in all. Numbers with unlike halves catch swapped words: 0x1122334455667788 must
// be stored as 0x55667788, then 0x11223344.
TEST(Format2Trailer, WordsAreScrambledLowWordFirstAndTheMagicIsPlain) {
    ArchiveTrailer2 trailer = {0x1000, 0x1122334455667788ull, 0xFFFFFFFF00000001ull, 0xDEADBEEF, 0x12345};
    unsigned char stored[TRAILER2_SIZE];
    EncodeTrailer2(&trailer, stored);
    EXPECT_EQ(UnscrambleWord(GetLE32(stored + 0)), 0x1000u);
    EXPECT_EQ(UnscrambleWord(GetLE32(stored + 4)), 0u);
    EXPECT_EQ(UnscrambleWord(GetLE32(stored + 8)), 0x55667788u);
    EXPECT_EQ(UnscrambleWord(GetLE32(stored + 12)), 0x11223344u);
    EXPECT_EQ(Unscrambled64(stored + 16), 0xFFFFFFFF00000001ull);
    EXPECT_EQ(UnscrambleWord(GetLE32(stored + 24)), 0xDEADBEEFu);
    EXPECT_EQ(UnscrambleWord(GetLE32(stored + 28)), 0x12345u);
    EXPECT_EQ(std::string((const char *)stored + 32, 8), "ZLSETUP2");
    EXPECT_TRUE(IsFormat2Magic(stored + TRAILER2_MAGIC));
    // Flipping the lowest bit turns the closing '2' into '3'. The decoding below then works on
    // this damaged trailer and still returns every number, so DecodeTrailer2 does not judge the
    // magic: a caller has to ask IsFormat2Magic itself.
    stored[TRAILER2_SIZE - 1] ^= 1;
    EXPECT_FALSE(IsFormat2Magic(stored + TRAILER2_MAGIC));

    ArchiveTrailer2 back;
    DecodeTrailer2(stored, &back);
    EXPECT_EQ(back.probeOffset, trailer.probeOffset);
    EXPECT_EQ(back.directoryOffset, trailer.directoryOffset);
    EXPECT_EQ(back.fileLength, trailer.fileLength);
    EXPECT_EQ(back.fileCrc, trailer.fileCrc);
    EXPECT_EQ(back.directorySize, trailer.directorySize);
}

// The first part is compared with what EncodeHeader writes for the same base, so a change to the
// old header's layout has to hold for both formats. The 0x55 fill makes an unwritten byte show,
// above all in the reserved bytes that must be zeros.
TEST(Format2Header, TheFirstFormatsBytesThenVersionTableSizeAndZeros) {
    ArchiveHeader2 header;
    std::memset(&header, 0, sizeof header);
    std::strcpy(header.base.productName, "Editor");
    std::strcpy(header.base.defaultAppDir, "C:\\EDITOR");
    header.base.entryCount = 500;
    header.base.soundSize = 12;
    header.formatVersion = FORMAT2_VERSION;
    header.tableSize = 0x0A0B0C0D;
    std::string plain(HEADER2_SIZE, '\x55');
    EncodeHeader2(&header, (unsigned char *)&plain[0]);
    std::string first(HEADER_SIZE, 0);
    EncodeHeader(&header.base, (unsigned char *)&first[0]);
    EXPECT_EQ(plain.substr(0, HEADER_SIZE), first);
    // 500 is 0x1F4 and is stored low byte first, as F4 01 00 00. The explicit length of 8 is
    // needed because a string built from a bare literal would end at its first zero byte.
    EXPECT_EQ(plain.substr(216, 8), std::string("\xF4\x01\0\0\x0C\0\0\0", 8));
    // Taking everything from 224 on also fixes the header's whole size: 224 bytes of the first
    // format plus 16 more make 240.
    EXPECT_EQ(plain.substr(224), std::string("\x02\0\0\0\x0D\x0C\x0B\x0A\0\0\0\0\0\0\0\0", 16));

    ArchiveHeader2 back;
    DecodeHeader2((const unsigned char *)plain.data(), &back);
    EXPECT_STREQ(back.base.productName, "Editor");
    EXPECT_EQ(back.base.entryCount, 500);
    EXPECT_EQ(back.formatVersion, 2u);
    EXPECT_EQ(back.tableSize, 0x0A0B0C0Du);
}

TEST(Format2Record, FieldsLieWhereTheLayoutPutsThem) {
    ArchiveEntry entry = SampleEntry("help\\Guide.html", "Guide");
    std::string record = EncodedRecord(entry);
    ASSERT_EQ(record.size(), 36u + 15 + 5);
    // From the top: record size, destination and package, role, size, compressed size, CRC, date,
    // time, path length, then title length with its reserved zero. The two texts follow without
    // terminators, so only the lengths part them. The record size counts itself and the texts: 36
    // + 15 + 5 = 56, which is 0x38. Numbers are stored low byte first.
    std::string expected("\x38\x00"
                         "\x02\x01"
                         "\x02\0\0\0"
                         "\x89\x67\x45\x23\x01\0\0\0"
                         "\x02\0\0\0\x01\0\0\0"
                         "\x0D\xF0\xFE\xCA"
                         "\xB1\x2C"
                         "\xC0\x73"
                         "\x0F\x00"
                         "\x05\x00"
                         "help\\Guide.htmlGuide",
                         56);
    EXPECT_EQ(record, expected);

    // Left uninitialised on purpose of the checks below: the zero offset and the terminators
    // behind both texts have to come from the decoder, as the record holds neither.
    ArchiveEntry back;
    ASSERT_EQ(DecodeEntryRecord2((const unsigned char *)record.data(), (uint32_t)record.size(), &back), 56u);
    EXPECT_STREQ(back.fileName, "help\\Guide.html");
    EXPECT_STREQ(back.itemTitle, "Guide");
    EXPECT_EQ(back.destination, 2);
    EXPECT_EQ(back.package, 1);
    EXPECT_EQ(back.role, 2);
    EXPECT_EQ(back.size, 0x123456789LL);
    EXPECT_EQ(back.compressedSize, 0x100000002ull);
    EXPECT_EQ(back.dataOffset, 0u);  // the reader fills it in, never the record
    EXPECT_EQ(back.crc, 0xCAFEF00Du);
    EXPECT_EQ(back.dosDate, 0x2CB1);
    EXPECT_EQ(back.dosTime, 0x73C0);
}

// Both limits are inclusive, and together with the fixed part they make exactly RECORD2_MAX_SIZE.
// Reading the texts back as C strings also shows that a terminator still fits behind the longest
// ones.
TEST(Format2Record, TheLongestPathAndTitleMakeTheLongestRecord) {
    ArchiveEntry entry = SampleEntry(std::string(ENTRY_PATH_MAX, 'p'), std::string(ITEM_TITLE_MAX, 't'));
    std::string record = EncodedRecord(entry);
    ASSERT_EQ(record.size(), (size_t)RECORD2_MAX_SIZE);
    ArchiveEntry back;
    ASSERT_EQ(DecodeEntryRecord2((const unsigned char *)record.data(), RECORD2_MAX_SIZE, &back),
              (uint32_t)RECORD2_MAX_SIZE);
    EXPECT_EQ(std::string(back.fileName), std::string(ENTRY_PATH_MAX, 'p'));
    EXPECT_EQ(std::string(back.itemTitle), std::string(ITEM_TITLE_MAX, 't'));
}

// Each change makes the bytes no record: the decoder takes none of them.
TEST(Format2Record, MalformedRecordsAreRefused) {
    // This record has 36 + 10 + 4 = 50 bytes, so its size field is 0x32, its path starts at 36 and
    // its title at 46. The offsets 38 and 47 and the near-miss sizes and lengths in the table
    // follow from these two texts and must change with them.
    const std::string good = EncodedRecord(SampleEntry("data\\a.bin", "Tool"));
    struct Case {
        const char *what;
        size_t at;
        std::string bytes;  // written at `at`
        size_t available;   // 0: the whole record
        // Without growing, a path length of 260 would be refused just for disagreeing with the
        // record's size. Grown to 36 + 260 + 4 = 300 bytes, the record agrees with itself and only
        // the limit on the path is left to refuse it. The 32-byte title works the same way.
        bool grown;         // the record grown to what its lengths say, its size field with it
    } cases[] = {
        {"record size one more", 0, std::string("\x33\x00", 2), 0, false},
        {"record size one less", 0, std::string("\x31\x00", 2), 0, false},
        {"record size below the fixed part", 0, std::string("\x10\x00", 2), 0, false},
        {"path length one more", 32, std::string("\x0B\x00", 2), 0, false},
        {"title length one less", 34, std::string("\x03", 1), 0, false},
        {"path of 260 bytes", 32, std::string("\x04\x01", 2), 0, true},
        {"title of 32 bytes", 34, std::string("\x20", 1), 0, true},
        {"reserved byte set", 35, std::string("\x01", 1), 0, false},
        {"a zero in the path", 38, std::string("\0", 1), 0, false},
        {"a zero in the title", 47, std::string("\0", 1), 0, false},
        {"one byte missing", 0, "", good.size() - 1, false},
        {"the fixed part cut", 0, "", RECORD2_FIXED_SIZE - 1, false},
    };
    for (const Case &c : cases) {
        std::string bytes = good;
        // The two cut cases bring no bytes, so this leaves their record as it was.
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        if (c.grown) {
            uint32_t path = GetLE16((const unsigned char *)bytes.data() + 32);
            uint32_t title = (unsigned char)bytes[34];
            bytes.resize(RECORD2_FIXED_SIZE + path + title, 'x');
            PutLE16((unsigned char *)&bytes[0], (uint16_t)bytes.size());
        }
        // For the cut cases the buffer stays whole and only the count passed in is smaller. The
        // decoder has to go by that count and not by the size the record states for itself.
        size_t available = c.available != 0 ? c.available : bytes.size();
        ArchiveEntry entry;
        EXPECT_EQ(DecodeEntryRecord2((const unsigned char *)bytes.data(), (uint32_t)available, &entry), 0u) << c.what;
    }
    // The unchanged record is accepted, so each refusal above comes from its change and not from
    // the sample.
    ArchiveEntry entry;
    EXPECT_EQ(DecodeEntryRecord2((const unsigned char *)good.data(), (uint32_t)good.size(), &entry), good.size());
}

// EntryPathProblem gives three answers: the path's problem, the refused component's problem and
// where that component starts. The destination matters for the outcome: "a=b;c.dll" passes in a
// folder under APP, while "a=b.dll" is refused for SYS, and a folder is refused for WIN, SYS and
// the unknown destination 7.
TEST(EntryPaths, EveryComponentFollowsThePlainNameRules) {
    const int WIN = 0, SYS = 1, APP = 2;
    struct Case {
        // A std::string can hold a zero byte, which one case needs: its path is passed as 8 bytes
        // with the zero as the seventh. The literal with \xFC is split in two because the letters
        // b and e after it are hex digits and would be read as part of the escape.
        std::string path;
        int destination;
        int problem;
        int component;  // the component's FileNameProblem
        // Counted in bytes from the start of the path, and it names the first component refused:
        // in "sub\..\..\x.dll" that is the ".." at 4, behind three letters and a backslash.
        uint32_t at;    // where the refused component starts
    } cases[] = {
        {"README.TXT", APP, PATH_ACCEPTABLE, NAME_ACCEPTABLE, 0},
        {"Read me first.txt", WIN, PATH_ACCEPTABLE, NAME_ACCEPTABLE, 0},
        {"help\\de\\Handbuch \xFC" "ber.html", APP, PATH_ACCEPTABLE, NAME_ACCEPTABLE, 0},
        {"plug-ins\\a=b;c.dll", APP, PATH_ACCEPTABLE, NAME_ACCEPTABLE, 0},
        {"a=b.dll", SYS, PATH_BAD_COMPONENT, NAME_HOLDS_INI_SYNTAX, 0},
        {"a;b.dll", WIN, PATH_BAD_COMPONENT, NAME_HOLDS_INI_SYNTAX, 0},
        {"sub\\x.dll", SYS, PATH_FOLDER_NOT_ALLOWED, NAME_ACCEPTABLE, 0},
        {"sub\\x.dll", WIN, PATH_FOLDER_NOT_ALLOWED, NAME_ACCEPTABLE, 0},
        {"sub\\x.dll", 7, PATH_FOLDER_NOT_ALLOWED, NAME_ACCEPTABLE, 0},
        {"", APP, PATH_EMPTY_COMPONENT, NAME_ACCEPTABLE, 0},
        {"\\x.dll", APP, PATH_EMPTY_COMPONENT, NAME_ACCEPTABLE, 0},
        {"sub\\", APP, PATH_EMPTY_COMPONENT, NAME_ACCEPTABLE, 0},
        {"sub\\\\x.dll", APP, PATH_EMPTY_COMPONENT, NAME_ACCEPTABLE, 0},
        {"..\\x.dll", APP, PATH_BAD_COMPONENT, NAME_HOLDS_PARENT, 0},
        {"sub\\..\\..\\x.dll", APP, PATH_BAD_COMPONENT, NAME_HOLDS_PARENT, 4},
        {"sub\\.\\x.dll", APP, PATH_BAD_COMPONENT, NAME_MALFORMED, 4},
        {"C:\\x.dll", APP, PATH_BAD_COMPONENT, NAME_HOLDS_COLON, 0},
        {"sub/x.dll", APP, PATH_BAD_COMPONENT, NAME_HOLDS_SEPARATOR, 0},
        {"sub\\x:stream", APP, PATH_BAD_COMPONENT, NAME_HOLDS_COLON, 4},
        {"a\\b\\c*.dll", APP, PATH_BAD_COMPONENT, NAME_MALFORMED, 4},
        {"a\\b?\\c.dll", APP, PATH_BAD_COMPONENT, NAME_MALFORMED, 2},
        {"a\\<b>\\c.dll", APP, PATH_BAD_COMPONENT, NAME_MALFORMED, 2},
        {"a|b\\c.dll", APP, PATH_BAD_COMPONENT, NAME_MALFORMED, 0},
        {"a\\\"b\"", APP, PATH_BAD_COMPONENT, NAME_MALFORMED, 2},
        {"a\\b[1]", APP, PATH_BAD_COMPONENT, NAME_MALFORMED, 2},
        {"data.\\x.dll", APP, PATH_BAD_COMPONENT, NAME_MALFORMED, 0},
        {"data \\x.dll", APP, PATH_BAD_COMPONENT, NAME_MALFORMED, 0},
        {"data\\x.dll ", APP, PATH_BAD_COMPONENT, NAME_MALFORMED, 5},
        {"data\\line\nFILE 1 X", APP, PATH_BAD_COMPONENT, NAME_HOLDS_CONTROL, 5},
        {std::string("data\\a\0b", 8), APP, PATH_BAD_COMPONENT, NAME_HOLDS_CONTROL, 5},
        {"data\\a\x7F", APP, PATH_BAD_COMPONENT, NAME_HOLDS_CONTROL, 5},
        {"CON\\x.dll", APP, PATH_BAD_COMPONENT, NAME_DEVICE, 0},
        {"sub\\nul.txt\\x.dll", APP, PATH_BAD_COMPONENT, NAME_DEVICE, 4},
        {"sub\\com1", APP, PATH_BAD_COMPONENT, NAME_DEVICE, 4},
        {"sub\\LPT9.log", APP, PATH_BAD_COMPONENT, NAME_DEVICE, 4},
        {"sub\\Console\\x.dll", APP, PATH_ACCEPTABLE, NAME_ACCEPTABLE, 0},
        {"sub\\zlask.ini", APP, PATH_BAD_COMPONENT, NAME_SETUP_FILE, 4},
        {"ZLINSTAL.LOG\\x", APP, PATH_BAD_COMPONENT, NAME_SETUP_FILE, 0},
        {"logs\\ZLINSTAL.042", APP, PATH_BAD_COMPONENT, NAME_SETUP_FILE, 5},
        {std::string(255, 'n'), APP, PATH_ACCEPTABLE, NAME_ACCEPTABLE, 0},
        {std::string(256, 'n'), APP, PATH_BAD_COMPONENT, NAME_MALFORMED, 0},
        {"a\\" + std::string(256, 'n'), APP, PATH_BAD_COMPONENT, NAME_MALFORMED, 2},
        {std::string(127, 'a') + "\\" + std::string(131, 'b'), APP, PATH_ACCEPTABLE, NAME_ACCEPTABLE, 0},
        {std::string(127, 'a') + "\\" + std::string(132, 'b'), APP, PATH_TOO_LONG, NAME_ACCEPTABLE, 0},
    };
    // The long names at the table's end keep two limits apart. A component may have 255 bytes but
    // not 256, even though 256 would fit in a path. A path may have 127 + 1 + 131 = 259 bytes but
    // not 260, even though both of its components are short enough.
    for (const Case &c : cases) {
        // Preset to -1 so that a call which leaves it untouched fails: NAME_ACCEPTABLE must be
        // written even when the path is accepted or is refused for a reason that belongs to no
        // component.
        int component = -1;
        uint32_t at = 0;
        EXPECT_EQ(EntryPathProblem(c.path.data(), (uint32_t)c.path.size(), c.destination, &component, &at), c.problem)
            << c.path;
        EXPECT_EQ(component, c.component) << c.path;
        // The offset is compared only where a component was refused. In the other rows the 0 just
        // fills the field.
        if (c.problem == PATH_BAD_COMPONENT) {
            EXPECT_EQ(at, c.at) << c.path;
        }
    }
}

// A product with folders, long names, a Windows and a System file and a sound.
fixture::Archive2 SampleProduct() {
    // Other tests build on these details: five entries in this order, a first path of 17 bytes
    // with the title "Read Me", and a sound of 12 bytes. The offsets and shifts they use must be
    // worked out anew when one of these changes.
    fixture::Archive2 archive = fixture::EmptyArchive2();
    archive.sound = "RIFF....WAVE";
    fixture::Add(&archive, "Read me first.txt", 2, "read me\n", "Read Me");
    fixture::Add(&archive, "help\\de\\Handbuch.html", 2, std::string(70000, 'h'));
    fixture::Add(&archive, "Shared Library.dll", 1, "library");
    fixture::Add(&archive, "Second.ini", 0, "[s]\n");
    fixture::Add(&archive, "data\\empty.dat", 2, "");
    return archive;
}

TEST(Format2Reading, ReadsTheHeaderEntriesPathsAndOffsets) {
    fixture::Archive2 archive = SampleProduct();
    std::string bytes = fixture::Encode2(archive);
    fixture::Authentication result = fixture::Authenticate(bytes);
    ASSERT_EQ(result.check, ARCHIVE_AUTHENTIC);
    const ArchiveContents &contents = result.contents;
    fixture::Layout2 layout = fixture::LayoutOf(archive);
    EXPECT_EQ(contents.format, 2);
    EXPECT_EQ(contents.fileLength, bytes.size());
    // The CRC covers everything before the trailer but not the trailer, which is where the CRC
    // itself is kept.
    EXPECT_EQ(contents.fileCrc, fixture::Crc(bytes.substr(0, bytes.size() - TRAILER2_SIZE)));
    EXPECT_EQ(contents.probeOffset, layout.probeOffset);
    EXPECT_EQ(contents.probeSize, archive.probe.size());
    EXPECT_EQ(contents.directoryOffset, layout.directoryOffset);
    EXPECT_EQ(contents.soundOffset, layout.soundOffset);
    EXPECT_EQ(bytes.substr(contents.soundOffset, contents.header.soundSize), "RIFF....WAVE");
    EXPECT_EQ(contents.streamsEnd, bytes.size() - TRAILER2_SIZE);
    EXPECT_STREQ(contents.header.productName, "Second Format");
    ASSERT_EQ(contents.header.entryCount, 5);
    // Records hold no offsets, so the reader has to add them up: the first stream starts behind
    // the sound, and each later one where the compressed size of the one before ends. This sum
    // repeats that independently and must agree at every entry.
    uint64_t at = layout.firstStream;
    for (int i = 0; i < 5; i++) {
        const ArchiveEntry &entry = contents.entries[i];
        EXPECT_STREQ(entry.fileName, archive.entries[i].fileName) << i;
        EXPECT_EQ(entry.destination, archive.entries[i].destination) << i;
        EXPECT_EQ(entry.size, archive.entries[i].size) << i;
        EXPECT_EQ(entry.crc, archive.entries[i].crc) << i;
        EXPECT_EQ(entry.dataOffset, at) << i;
        EXPECT_EQ(bytes.substr(entry.dataOffset, entry.compressedSize), archive.streams[i]) << i;
        at += entry.compressedSize;
    }
    EXPECT_STREQ(contents.entries[0].itemTitle, "Read Me");
    EXPECT_EQ(contents.entries[1].size, 70000);
}

// Entries beyond the first format's 24, and a directory larger than one work
// buffer, so that records are read across the buffer's refills.
TEST(Format2Reading, ReadsManyEntriesAcrossTheWorkBuffer) {
    fixture::Archive2 archive = fixture::EmptyArchive2();
    const int count = 1500;
    // The index in path and title gives each record its own content, so one read from the wrong
    // place shows up under its number. It also makes the lengths differ, from one digit to four,
    // so the records do not fall evenly on the buffer's edges.
    for (int i = 0; i < count; i++)
        fixture::Add(&archive, "folder " + std::to_string(i % 40) + "\\" + std::string(60, 'n') + std::to_string(i) +
                                   ".txt",
                     2, "file " + std::to_string(i), "Title " + std::to_string(i));
    // Guards the point of the test: should WORK_CHUNK grow until the directory fits in it, the
    // reading below would still pass without a single refill.
    ASSERT_GT(fixture::LayoutOf(archive).directorySize, 2u * WORK_CHUNK);
    fixture::Authentication result = fixture::Authenticate(fixture::Encode2(archive));
    ASSERT_EQ(result.check, ARCHIVE_AUTHENTIC);
    ASSERT_EQ(result.contents.header.entryCount, count);
    for (int i = 0; i < count; i++) {
        EXPECT_STREQ(result.contents.entries[i].fileName, archive.entries[i].fileName) << i;
        EXPECT_STREQ(result.contents.entries[i].itemTitle, archive.entries[i].itemTitle) << i;
    }
}

TEST(Format2Reading, AnEmptyProductIsRead) {
    fixture::Authentication result = fixture::Authenticate(fixture::Encode2(fixture::EmptyArchive2()));
    ASSERT_EQ(result.check, ARCHIVE_AUTHENTIC);
    EXPECT_EQ(result.contents.header.entryCount, 0);
    EXPECT_EQ(result.contents.format, 2);
}

// One changed byte in every region before the trailer, and files that do not end
// at their trailer: the CRC and the length refuse them.
TEST(Format2Reading, TheCrcAndTheLengthRefuseAChangedFile) {
    fixture::Archive2 archive = SampleProduct();
    std::string bytes = fixture::Encode2(archive);
    fixture::Layout2 layout = fixture::LayoutOf(archive);
    struct Place {
        const char *region;
        uint64_t offset;
    } places[] = {
        {"setup image", 0},
        {"probe", layout.probeOffset + 1},
        {"header", layout.directoryOffset + 3},
        {"entry count", layout.directoryOffset + HEADER_ENTRY_COUNT},
        {"table size", layout.directoryOffset + HEADER2_TABLE_SIZE},
        {"a record's path", layout.directoryOffset + HEADER2_SIZE + RECORD2_FIXED_SIZE},
        {"sound", layout.soundOffset},
        {"first stream", layout.firstStream + 2},
        {"last byte before the trailer", bytes.size() - TRAILER2_SIZE - 1},
    };
    for (const Place &place : places) {
        std::string changed = bytes;
        // An exclusive or with a nonzero value changes the byte whatever it held, so no region can
        // pass by chance.
        changed[place.offset] = (char)(changed[place.offset] ^ 0x20);
        EXPECT_EQ(fixture::Authenticate(changed).check, ARCHIVE_CORRUPT) << place.region;
    }
    // These files fail on their length. With a second trailer appended, the last 40 bytes are a
    // well-formed trailer, yet the length in it is 40 short of the file. The last 16 bytes alone
    // still end in the magic, but are too few to hold a second-format trailer.
    struct Case {
        const char *what;
        std::string file;
    } cases[] = {
        {"a byte appended", bytes + "x"},
        {"a copy of the trailer appended", bytes + bytes.substr(bytes.size() - TRAILER2_SIZE)},
        {"first byte cut off", bytes.substr(1)},
        {"the trailer alone", bytes.substr(bytes.size() - TRAILER2_SIZE)},
        {"a trailer's last 16 bytes alone", bytes.substr(bytes.size() - TRAILER_SIZE)},
    };
    for (const Case &c : cases) EXPECT_EQ(fixture::Authenticate(c.file).check, ARCHIVE_CORRUPT) << c.what;
    // The CRC does not cover the trailer, so these fields are caught only by comparing them with
    // the file: the low and high words of the length, and the CRC. Scrambling can be undone, so
    // one flipped stored bit always gives another number.
    for (uint32_t field : {TRAILER2_FILE_LENGTH, TRAILER2_FILE_LENGTH + 4, TRAILER2_FILE_CRC}) {
        std::string changed = bytes;
        changed[bytes.size() - TRAILER2_SIZE + field] ^= 1;
        EXPECT_EQ(fixture::Authenticate(changed).check, ARCHIVE_CORRUPT) << "trailer byte " << field;
    }
}

// A file whose magic is damaged is read as the first format, and refused with
// the first format's message, as any file that is neither.
TEST(Format2Reading, WithoutItsMagicAFileIsReadAsTheFirstFormat) {
    std::string bytes = fixture::Encode2(SampleProduct());
    std::string changed = bytes;
    // One character is enough, turning the magic's last '2' into '3'. Everything else in the file
    // still fits the second format, which shows that the choice of format rests on the magic.
    changed[bytes.size() - 1] = '3';
    EXPECT_EQ(fixture::Authenticate(changed).check, ARCHIVE_CORRUPT);
    EXPECT_STREQ(ArchiveCheckText(ARCHIVE_CORRUPT), "SETUP file has errors and may be corrupted.\nDO NOT USE THIS FILE.");
}

// The directory changed in its plain form and the CRC computed afterwards: only
// the reader's checks after the CRC can refuse it.
TEST(Format2Reading, TheDirectorysSizesAndRecordsMustAgree) {
    fixture::Archive2 archive = SampleProduct();
    const fixture::Layout2 layout = fixture::LayoutOf(archive);
    const uint32_t first = HEADER2_SIZE;  // the first record
    // Offset and value are captured by copy because the returned function runs only later, when
    // Encode2 applies the changes, long after this call has ended.
    auto put32 = [](uint32_t at, uint32_t value) {
        return [at, value](std::string &d) { PutLE32((unsigned char *)&d[at], value); };
    };
    auto add32 = [](uint32_t at, int32_t delta) {
        return [at, delta](std::string &d) {
            // A negative delta works through unsigned wrap-around: -1 becomes 0xFFFFFFFF, and 5 +
            // 0xFFFFFFFF gives 4.
            PutLE32((unsigned char *)&d[at], GetLE32((const unsigned char *)&d[at]) + (uint32_t)delta);
        };
    };
    auto add16 = [](uint32_t at, int delta) {
        return [at, delta](std::string &d) {
            PutLE16((unsigned char *)&d[at], (uint16_t)(GetLE16((const unsigned char *)&d[at]) + delta));
        };
    };
    // The functions get the header and the records as one string, with the first record at
    // HEADER2_SIZE. A count exactly at the limit is a legal number and is refused because the
    // table holds just five records. Byte 7 of a size is its highest, so 0x80 there sets bit 63.
    // The quote goes behind the first record's 17-byte path, into the third character of its
    // title.
    struct Case {
        const char *what;
        std::function<void(std::string &)> change;
    } cases[] = {
        {"version 1", put32(HEADER2_FORMAT_VERSION, 1)},
        {"version 3", put32(HEADER2_FORMAT_VERSION, 3)},
        {"a reserved byte set", [](std::string &d) { d[HEADER2_RESERVED + 7] = 1; }},
        {"table size one more", add32(HEADER2_TABLE_SIZE, 1)},
        {"table size one less", add32(HEADER2_TABLE_SIZE, -1)},
        {"entry count one more", add32(HEADER_ENTRY_COUNT, 1)},
        {"entry count one less", add32(HEADER_ENTRY_COUNT, -1)},
        {"entry count negative", put32(HEADER_ENTRY_COUNT, 0xFFFFFFFFu)},
        {"entry count past the limit", put32(HEADER_ENTRY_COUNT, ARCHIVE2_MAX_ENTRIES + 1)},
        {"entry count at the limit", put32(HEADER_ENTRY_COUNT, ARCHIVE2_MAX_ENTRIES)},
        {"more entries than the table's bytes hold records", put32(HEADER_ENTRY_COUNT, 1000)},
        {"a record's size one more", add16(first + RECORD2_SIZE_FIELD, 1)},
        {"a record's size one less", add16(first + RECORD2_SIZE_FIELD, -1)},
        {"a record's path length one more", add16(first + RECORD2_PATH_LENGTH, 1)},
        {"a record's reserved byte", [](std::string &d) { d[HEADER2_SIZE + RECORD2_RESERVED] = 1; }},
        {"a record's title too long", [](std::string &d) { d[HEADER2_SIZE + RECORD2_TITLE_LENGTH] = 32; }},
        {"package 3", [](std::string &d) { d[HEADER2_SIZE + RECORD2_PACKAGE] = 3; }},
        {"a size of 2^63", [](std::string &d) { d[HEADER2_SIZE + RECORD2_SIZE + 7] = (char)0x80; }},
        {"a title with a quote", [](std::string &d) { d[HEADER2_SIZE + RECORD2_FIXED_SIZE + 17 + 2] = '"'; }},
        {"a header text with a line break", [](std::string &d) { d[HEADER_PRODUCT_NAME + 2] = '\n'; }},
        {"a relative default directory", [](std::string &d) { d[HEADER_DEFAULT_APP_DIR + 1] = 'x'; }},
    };
    // The unchanged product must pass first. Otherwise the refusals below would prove nothing
    // about their changes.
    EXPECT_EQ(fixture::Authenticate(fixture::Encode2(archive)).check, ARCHIVE_AUTHENTIC);
    for (const Case &c : cases) {
        fixture::Changes2 changes;
        changes.directory = c.change;
        EXPECT_EQ(fixture::Authenticate(fixture::Encode2(archive, changes)).check, ARCHIVE_CORRUPT) << c.what;
    }
    // A directory that says it is larger or smaller than it is.
    for (int64_t delta : {(int64_t)-1, (int64_t)1, -(int64_t)layout.directorySize, (int64_t)1 << 20}) {
        // The deltas make the stated size one too small, one too large, zero (the size less
        // itself) and 1 MiB too large. Just the trailer is changed, so the header's table size
        // still fits the records.
        fixture::Changes2 changes;
        changes.trailer = [delta](ArchiveTrailer2 &t) { t.directorySize = (uint32_t)(t.directorySize + delta); };
        EXPECT_EQ(fixture::Authenticate(fixture::Encode2(archive, changes)).check, ARCHIVE_CORRUPT) << delta;
    }
}

// Every path rule holds in the reader: an entry whose path breaks one is refused.
TEST(Format2Reading, EntriesWhosePathsBreakARuleAreRefused) {
    struct Case {
        std::string path;
        int destination;
        int check;
    } cases[] = {
        {"help\\index.html", 2, ARCHIVE_AUTHENTIC},
        {"A Long Library Name.dll", 1, ARCHIVE_AUTHENTIC},
        {"..\\outside.txt", 2, ARCHIVE_CORRUPT},
        {"help\\..\\..\\outside.txt", 2, ARCHIVE_CORRUPT},
        {"\\root.txt", 2, ARCHIVE_CORRUPT},
        {"C:\\root.txt", 2, ARCHIVE_CORRUPT},
        {"help\\\\x.txt", 2, ARCHIVE_CORRUPT},
        {"help\\", 2, ARCHIVE_CORRUPT},
        {"sub\\lib.dll", 1, ARCHIVE_CORRUPT},
        {"sub\\win.ini", 0, ARCHIVE_CORRUPT},
        {"help\\AUX.txt", 2, ARCHIVE_CORRUPT},
        {"CLOCK$\\x.txt", 2, ARCHIVE_CORRUPT},
        {"help\\ZLINSTAL.LOG", 2, ARCHIVE_CORRUPT},
        {"ZLASK.INI", 0, ARCHIVE_CORRUPT},
        {"help\\a\tb.txt", 2, ARCHIVE_CORRUPT},
        {"help.\\x.txt", 2, ARCHIVE_CORRUPT},
        {"help \\x.txt", 2, ARCHIVE_CORRUPT},
        {"a=b.dll", 1, ARCHIVE_CORRUPT},
        {"plug-ins\\a=b.dll", 2, ARCHIVE_AUTHENTIC},
        {"help\\a?.txt", 2, ARCHIVE_CORRUPT},
        {std::string(130, 'a') + "\\" + std::string(128, 'b'), 2, ARCHIVE_AUTHENTIC},
    };
    for (const Case &c : cases) {
        // A fresh product for each path keeps a refused entry from spoiling the cases after it.
        fixture::Archive2 archive = SampleProduct();
        fixture::Add(&archive, c.path, c.destination, "content");
        EXPECT_EQ(fixture::Authenticate(fixture::Encode2(archive)).check, c.check) << c.path;
    }
    // The longest path, and one byte more, which no builder writes: its record is
    // forged, its sizes agreeing.
    fixture::Archive2 archive = SampleProduct();
    // 129 + 1 + 129 = 259 bytes, the limit. The entry is added last and has no title, so its path
    // ends the directory and one more byte at the end makes the path itself longer.
    fixture::Add(&archive, std::string(129, 'a') + "\\" + std::string(129, 'b'), 2, "content");
    fixture::Changes2 longer;
    longer.directory = [](std::string &d) {
        // Has to be worked out before the append: the last record starts 36 + 259 = 295 bytes
        // before the old end, and one byte later the same sum would point past its start.
        size_t at = d.size() - RECORD2_FIXED_SIZE - ENTRY_PATH_MAX;
        d += "b";
        // Three sizes rise together: the record to 296, the path to 260 and the header's table
        // size by one. If one of them stayed behind, the record would be refused for that
        // disagreement and the path's limit would go untested.
        PutLE16((unsigned char *)&d[at + RECORD2_SIZE_FIELD], RECORD2_FIXED_SIZE + ENTRY_PATH_MAX + 1);
        PutLE16((unsigned char *)&d[at + RECORD2_PATH_LENGTH], ENTRY_PATH_MAX + 1);
        PutLE32((unsigned char *)&d[HEADER2_TABLE_SIZE], GetLE32((const unsigned char *)&d[HEADER2_TABLE_SIZE]) + 1);
    };
    EXPECT_EQ(fixture::Authenticate(fixture::Encode2(archive)).check, ARCHIVE_AUTHENTIC);
    EXPECT_EQ(fixture::Authenticate(fixture::Encode2(archive, longer)).check, ARCHIVE_CORRUPT);
}

// The setup image, the probe, the directory, the sound and the streams lie in
// this order and the streams end exactly at the trailer.
TEST(Format2Reading, BlocksOutOfOrderAreRefused) {
    fixture::Archive2 archive = SampleProduct();
    const uint64_t length = fixture::Encode2(archive).size();
    struct Case {
        const char *what;
        // An empty function leaves its part as built, so each row changes one thing and the first
        // row, with no change, must be accepted.
        std::function<void(ArchiveTrailer2 &)> trailer;
        // Alters what a record says about its stream while the stream's bytes stay as they are, so
        // the sum of the sizes no longer leads to the trailer.
        std::function<void(fixture::Archive2 &)> entries;
        int check;
        // One more or one less moves the computed start of the first stream, and with it the end
        // of the last one, off the trailer. The largest shift turns 12 into 0xFFFFFFFF, the
        // highest number the field can hold.
        int64_t soundShift;  // added to the header's sound size
    } cases[] = {
        {"as built", nullptr, nullptr, ARCHIVE_AUTHENTIC, 0},
        {"no setup image", [](ArchiveTrailer2 &t) { t.probeOffset = 0; }, nullptr, ARCHIVE_CORRUPT, 0},
        {"probe after the directory", [](ArchiveTrailer2 &t) { t.probeOffset = t.directoryOffset + 1; }, nullptr,
         ARCHIVE_CORRUPT, 0},
        {"directory one byte later", [](ArchiveTrailer2 &t) { t.directoryOffset += 1; }, nullptr, ARCHIVE_CORRUPT, 0},
        {"directory beyond the end", [length](ArchiveTrailer2 &t) { t.directoryOffset = length + 100; }, nullptr,
         ARCHIVE_CORRUPT, 0},
        {"directory past 2^32", [](ArchiveTrailer2 &t) { t.directoryOffset += 1ull << 32; }, nullptr,
         ARCHIVE_CORRUPT, 0},
        {"directory into the trailer", [length](ArchiveTrailer2 &t) { t.directoryOffset = length - 20; }, nullptr,
         ARCHIVE_CORRUPT, 0},
        {"last stream into the trailer", nullptr, [](fixture::Archive2 &a) { a.entries.back().compressedSize += 1; },
         ARCHIVE_CORRUPT, 0},
        {"last stream one byte short", nullptr, [](fixture::Archive2 &a) { a.entries.back().compressedSize -= 1; },
         ARCHIVE_CORRUPT, 0},
        {"a stream that wraps past 2^64", nullptr,
         [](fixture::Archive2 &a) { a.entries[0].compressedSize = ~0ull - 5; }, ARCHIVE_CORRUPT, 0},
        {"the sound one byte longer", nullptr, nullptr, ARCHIVE_CORRUPT, 1},
        {"the sound one byte shorter", nullptr, nullptr, ARCHIVE_CORRUPT, -1},
        {"a sound of 4 GiB", nullptr, nullptr, ARCHIVE_CORRUPT, 0xFFFFFFFFll - 12},
    };
    // Two rows aim at arithmetic that is too narrow. An offset raised by 2^32 keeps its low word,
    // so a reader that dropped the high word would accept it. A compressed size of 2^64 - 6 added
    // to the stream's offset wraps round to 6 bytes before its start, which a plain comparison of
    // the sum with the file's end would let through.
    for (const Case &c : cases) {
        fixture::Archive2 crafted = archive;
        if (c.entries) c.entries(crafted);
        fixture::Changes2 changes;
        changes.trailer = c.trailer;
        int64_t soundShift = c.soundShift;
        if (soundShift != 0)
            changes.directory = [soundShift](std::string &d) {
                unsigned char *field = (unsigned char *)&d[HEADER_SOUND_SIZE];
                PutLE32(field, (uint32_t)(GetLE32(field) + soundShift));
            };
        EXPECT_EQ(fixture::Authenticate(fixture::Encode2(crafted, changes)).check, c.check) << c.what;
    }
}

// A signer's padding and table behind the trailer: the file is read up to its own
// end, its signature fields counted as zeros, as a signed first-format file is.
TEST(Format2Reading, ASignedFileIsReadBeforeThePaddingAndTable) {
    // The image changes with each round so that the file's length, and the padding that brings it
    // to a multiple of 8, changes too: a remainder of 3 needs 5 bytes and a remainder of 0 needs
    // none, which is why the formula takes the remainder twice.
    for (size_t extra = 0; extra < 8; extra++) {
        fixture::Archive2 archive = SampleProduct();
        archive.program = support::PeImage(extra);
        std::string bytes = fixture::Encode2(archive);
        fixture::Authentication plain = fixture::Authenticate(bytes);
        ASSERT_EQ(plain.check, ARCHIVE_AUTHENTIC) << extra;
        EXPECT_FALSE(plain.contents.signature.hasTable);
        std::string signedFile = support::SignByHand(bytes);
        fixture::Authentication result = fixture::Authenticate(signedFile);
        SCOPED_TRACE("padding " + std::to_string((8 - bytes.size() % 8) % 8));
        ASSERT_EQ(result.check, ARCHIVE_AUTHENTIC);
        EXPECT_EQ(result.contents.format, 2);
        EXPECT_TRUE(result.contents.signature.hasTable);
        // The length reported is that of the file before signing, although the signed file is
        // longer: padding and table do not count as part of the archive.
        EXPECT_EQ(result.contents.fileLength, bytes.size());
        EXPECT_EQ(result.contents.header.entryCount, 5);
        std::string changed = signedFile;
        // A byte just behind the program image is changed after signing. It still lies in the
        // range the CRC covers, so a signature table at the end does not loosen the check on the
        // content.
        changed[archive.program.size() + 2] ^= 1;
        EXPECT_EQ(fixture::Authenticate(changed).check, ARCHIVE_CORRUPT);
        support::HandSignature badPadding;
        badPadding.lastPadding = "!";
        // A file whose length is already a multiple of 8 has no padding, so there is no last
        // padding byte to spoil and nothing to refuse.
        if ((8 - bytes.size() % 8) % 8 != 0) {
            EXPECT_EQ(fixture::Authenticate(support::SignByHand(bytes, badPadding)).check, ARCHIVE_CORRUPT);
        }
    }
}

}  // namespace
