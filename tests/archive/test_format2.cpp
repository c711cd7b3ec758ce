// The second archive layout's records: their bytes where the layout puts them,
// what the decoders refuse, and the rules of an entry's relative path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/format2.h"

namespace {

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

std::string EncodedRecord(const ArchiveEntry &entry) {
    std::string plain(RECORD2_MAX_SIZE, '\x55');
    uint32_t size = EncodeEntryRecord2(&entry, (unsigned char *)&plain[0]);
    EXPECT_EQ(size, EntryRecord2Size(&entry));
    return plain.substr(0, size);
}

uint64_t Unscrambled64(const unsigned char *bytes) {
    return (uint64_t)UnscrambleWord(GetLE32(bytes)) | ((uint64_t)UnscrambleWord(GetLE32(bytes + 4)) << 32);
}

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
    EXPECT_EQ(plain.substr(216, 8), std::string("\xF4\x01\0\0\x0C\0\0\0", 8));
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
    const std::string good = EncodedRecord(SampleEntry("data\\a.bin", "Tool"));
    struct Case {
        const char *what;
        size_t at;
        std::string bytes;  // written at `at`
        size_t available;   // 0: the whole record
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
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        if (c.grown) {
            uint32_t path = GetLE16((const unsigned char *)bytes.data() + 32);
            uint32_t title = (unsigned char)bytes[34];
            bytes.resize(RECORD2_FIXED_SIZE + path + title, 'x');
            PutLE16((unsigned char *)&bytes[0], (uint16_t)bytes.size());
        }
        size_t available = c.available != 0 ? c.available : bytes.size();
        ArchiveEntry entry;
        EXPECT_EQ(DecodeEntryRecord2((const unsigned char *)bytes.data(), (uint32_t)available, &entry), 0u) << c.what;
    }
    ArchiveEntry entry;
    EXPECT_EQ(DecodeEntryRecord2((const unsigned char *)good.data(), (uint32_t)good.size(), &entry), good.size());
}

TEST(EntryPaths, EveryComponentFollowsThePlainNameRules) {
    const int WIN = 0, SYS = 1, APP = 2;
    struct Case {
        std::string path;
        int destination;
        int problem;
        int component;  // the component's FileNameProblem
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
    for (const Case &c : cases) {
        int component = -1;
        uint32_t at = 0;
        EXPECT_EQ(EntryPathProblem(c.path.data(), (uint32_t)c.path.size(), c.destination, &component, &at), c.problem)
            << c.path;
        EXPECT_EQ(component, c.component) << c.path;
        if (c.problem == PATH_BAD_COMPONENT) {
            EXPECT_EQ(at, c.at) << c.path;
        }
    }
}

}  // namespace
