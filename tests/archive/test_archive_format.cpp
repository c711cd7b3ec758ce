// The archive format shared by setup's reader and mksetup: the scrambling, and
// the authentication steps run over a file in memory whose reads are counted.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "archive/format.h"
#include "tests/archive/setup_fixture.h"
#include "tests/support/host_files.h"
#include "tests/support/setup_file.h"
#include "tests/support/pe_image.h"

namespace {

// An entry as the table stores it, ENTRY_SIZE bytes: entries compare by their
// fields, never by the padding of their struct.
std::string Record(const ArchiveEntry &entry) {
    unsigned char plain[ENTRY_SIZE];
    EncodeEntry(&entry, plain);
    return std::string(reinterpret_cast<const char *>(plain), ENTRY_SIZE);
}

using fixture::Authenticate;
using fixture::Authentication;

// The text stops inside the [Setup] section, so a test can add one more key, such as Sound, before
// it opens [Files]. The names given here come back as expected values when the header is read.
const char Header[] =
    "[Setup]\nProductName = Format Test\nGroupName = Tests\nIniFile = FORMAT.INI\nDefaultDir = C:\\FORMAT\n";

// Three entries and a sound, so that every region of the layout is present.
std::string BuildThreeEntrySetup(std::string *dir) {
    *dir = support::NewDirectory("format");
    // The lengths matter later: 12 bytes for this text and 12 for the sound. The test that changes
    // single bytes steps 12 bytes past the sound's offset to land in the first stream.
    support::WriteFile(*dir + "/a.txt", "first entry\n");
    // The test of the loaded table calls NoiseBytes with the same two arguments to get the
    // expected CRC, so both calls have to change together.
    support::WriteFile(*dir + "/b.dll", support::NoiseBytes(3000, 1));
    support::WriteFile(*dir + "/c.txt", std::string(5000, 'c'));
    support::WriteFile(*dir + "/start.wav", "RIFF....WAVE");
    // The columns are name, destination, package, role, title and time. In the loaded table
    // "system" comes back as destination 1 and "windows" as 0, "32" as package 2 and "readme" as
    // role 1.
    std::string manifest = std::string(Header) +
                           "Sound = start.wav\n[Files]\n"
                           "a.txt, app, common, readme, \"Read Me\", 1996-05-17 14:30:00\n"
                           "b.dll, system, 32, file, , 1996-05-17 14:30:00\n"
                           "c.txt, windows, 16, license, , 1996-05-17 14:30:00\n";
    std::string error;
    // The two images are 16 and 11 bytes long. That puts the probe at offset 16 and the header at
    // 16 + 11 = 27, the numbers the layout test expects.
    std::string path = support::BuildSetupIn(*dir, manifest, "MZ program image", "probe image", &error);
    // EXPECT is needed here, because gtest's ASSERT macros return without a value and so cannot
    // stand in a function that returns a string.
    EXPECT_EQ(error, "");
    return support::ReadFile(path);
}

// A setup file of exactly `length` bytes: no entries, no sound, and a program
// image that fills the rest.
std::string SetupOfLength(uint32_t length) {
    std::string dir = support::NewDirectory("length");
    std::string error;
    // With an empty probe, no entries and no sound, only the header and the trailer take up room
    // beside the program image. The subtraction is unsigned, so a length below HEADER_SIZE +
    // TRAILER_SIZE would wrap to a huge size.
    std::string program = support::NoiseBytes(length - HEADER_SIZE - TRAILER_SIZE, 7);
    std::string path = support::BuildSetupIn(dir, std::string(Header) + "[Files]\n", program, "", &error);
    EXPECT_EQ(error, "");
    return support::ReadFile(path);
}

TEST(Scrambling, SwapsNeighbouringBitsAndUndoesItself) {
    // Each even bit trades places with the odd bit above it, so a second swap restores the word.
    // 0xA5 is 1010 0101 and becomes 0101 1010, which is 0x5A.
    EXPECT_EQ(SwapBitPairs(0x01u), 0x02u);
    EXPECT_EQ(SwapBitPairs(0x02u), 0x01u);
    EXPECT_EQ(SwapBitPairs(0xA5u), 0x5Au);
    EXPECT_EQ(SwapBitPairs(0x80000000u), 0x40000000u);
    // Pairs never cross a hex digit, so the result can be worked out digit by digit: 1 and 2 trade
    // places, 3 stays, 4 becomes 8, 5 becomes A, 6 becomes 9, 7 becomes B and 8 becomes 4.
    EXPECT_EQ(SwapBitPairs(0x12345678u), 0x2138A9B4u);
    for (uint32_t word : {0u, 1u, 0xDEADBEEFu, 0xFFFFFFFFu, 0x80000001u}) {
        EXPECT_EQ(UnscrambleWord(ScrambleWord(word)), word);
        // This fixes the order of the two steps: the mask comes off first and the swap follows.
        // Swapping first would give another word unless the mask itself were unchanged by a swap.
        EXPECT_EQ(UnscrambleWord(word), SwapBitPairs(word ^ TrailerMask));
    }
}

TEST(Scrambling, KeyStreamWrapsAfterItsLastByte) {
    KeyStream keys;
    ResetKeyStream(&keys);
    // The buffer is two bytes longer than the key sequence, to run past its end. A zero byte stays
    // zero under the bit swap, so what is stored shows the key byte used at each position.
    std::vector<unsigned char> stored(KEY_SEQUENCE_LENGTH + 2, 0);
    ScrambleBytes(&keys, stored.data(), (uint32_t)stored.size());
    EXPECT_EQ(stored[0], KeySequence[0]);
    EXPECT_EQ(stored[KEY_SEQUENCE_LENGTH - 1], KeySequence[KEY_SEQUENCE_LENGTH - 1]);
    // Position KEY_SEQUENCE_LENGTH is one past the last key byte, so the stream has to be back at
    // key 0 here and at key 1 for the byte after it.
    EXPECT_EQ(stored[KEY_SEQUENCE_LENGTH], KeySequence[0]);
    EXPECT_EQ(stored[KEY_SEQUENCE_LENGTH + 1], KeySequence[1]);

    // After KEY_SEQUENCE_LENGTH + 2 bytes the stream stands at key 2. The loop below pairs value b
    // with key b, which holds only from a fresh start.
    ResetKeyStream(&keys);
    // The counter serves as both the byte value and the key position, so all 256 values are tried
    // in one run. It needs a key sequence of at least 256 bytes.
    for (unsigned b = 0; b < 256; b++)
        EXPECT_EQ(UnscrambleByte(&keys, (unsigned char)b), (unsigned char)SwapBitPairs(b ^ KeySequence[b]));
    ResetKeyStream(&keys);
    std::vector<unsigned char> text(stored.size());
    // The factor 7 is odd, so the byte takes all 256 values before it repeats: i = 36 gives 252,
    // and i = 37 gives 259, cut to 3.
    for (size_t i = 0; i < text.size(); i++) text[i] = (unsigned char)(i * 7);
    std::vector<unsigned char> copy = text;
    ScrambleBytes(&keys, copy.data(), (uint32_t)copy.size());
    // Both directions have to start at the same key. Without this reset the bytes would be
    // unscrambled with keys two places further on than those that scrambled them.
    ResetKeyStream(&keys);
    UnscrambleBytes(&keys, copy.data(), (uint32_t)copy.size());
    EXPECT_EQ(copy, text);
}

TEST(Authentication, LoadsTheHeaderTableAndBlockOffsets) {
    std::string dir;
    std::string bytes = BuildThreeEntrySetup(&dir);
    Authentication result = Authenticate(bytes);
    // The checks below index the loaded entries, so the test stops here if the file was refused.
    ASSERT_EQ(result.check, ARCHIVE_AUTHENTIC);
    const ArchiveContents &contents = result.contents;
    EXPECT_STREQ(contents.header.productName, "Format Test");
    EXPECT_STREQ(contents.header.iniFileName, "FORMAT.INI");
    EXPECT_STREQ(contents.header.defaultAppDir, "C:\\FORMAT");
    EXPECT_EQ(contents.header.entryCount, 3);
    EXPECT_EQ(contents.probeOffset, 16u);
    EXPECT_EQ(contents.probeSize, 11u);
    EXPECT_EQ(contents.trailer.headerOffset, 27u);
    // The sound follows the header and its three records without a gap. Its bytes are stored as
    // they are, which is why the substr check below finds the plain RIFF text in the file.
    EXPECT_EQ(contents.soundOffset, 27u + HEADER_SIZE + 3 * ENTRY_SIZE);
    EXPECT_EQ(contents.header.soundSize, 12u);
    EXPECT_EQ(bytes.substr(contents.soundOffset, 12), "RIFF....WAVE");
    // The manifest says a.txt, but the table holds the name in upper case.
    EXPECT_STREQ(contents.entries[0].fileName, "A.TXT");
    EXPECT_STREQ(contents.entries[0].itemTitle, "Read Me");
    EXPECT_EQ(contents.entries[0].role, 1);
    EXPECT_EQ(contents.entries[1].destination, 1);
    EXPECT_EQ(contents.entries[1].package, 2);
    EXPECT_EQ(contents.entries[1].size, 3000);
    // Size and CRC in the table describe the file's content before compression, so the CRC is
    // taken from the source bytes and not from the stream.
    EXPECT_EQ(contents.entries[1].crc, fixture::Crc(support::NoiseBytes(3000, 1)));
    EXPECT_EQ(contents.entries[2].destination, 0);
    // A DOS date packs the years since 1980, the month and the day: 1996 gives 16, so 16 * 512 + 5
    // * 32 + 17 = 8369.
    EXPECT_EQ(contents.entries[2].dosDate, (16 << 9) | (5 << 5) | 17);
    // A DOS time packs hours, minutes and half seconds: 14 * 2048 + 30 * 32 = 29632, with nothing
    // to add for zero seconds.
    EXPECT_EQ(contents.entries[2].dosTime, (14 << 11) | (30 << 5));
    EXPECT_EQ(contents.trailer.fileLength, bytes.size());
}

TEST(Authentication, OneChangedByteAnywhereBeforeTheTrailerIsRefused) {
    std::string dir;
    std::string bytes = BuildThreeEntrySetup(&dir);
    Authentication original = Authenticate(bytes);
    ASSERT_EQ(original.check, ARCHIVE_AUTHENTIC);
    const ArchiveContents &contents = original.contents;
    // Each place stands for a region of the file with something to damage. The trailer has none
    // here, because the CRC does not cover it; the test of blocks out of order forges it instead.
    struct Place {
        const char *region;
        size_t offset;
    } places[] = {
        {"program image", 0},
        {"program image end", contents.probeOffset - 1},
        {"probe image", contents.probeOffset + 3},
        {"header", contents.trailer.headerOffset + 5},
        {"entry count", contents.trailer.headerOffset + HEADER_ENTRY_COUNT},
        {"entry table", contents.trailer.headerOffset + HEADER_SIZE + 1},
        {"sound", contents.soundOffset},
        {"first stream", contents.soundOffset + 12},
        {"last byte before the trailer", bytes.size() - TRAILER_SIZE - 1},
    };
    for (const Place &place : places) {
        // The lowest bit, the highest bit and all eight bits are flipped in turn. A CRC differs
        // after any change confined to one byte, so no flip may slip through.
        for (unsigned char flip : {0x01, 0x80, 0xFF}) {
            // A fresh copy for each flip keeps the changes from adding up.
            std::string changed = bytes;
            changed[place.offset] = (char)(changed[place.offset] ^ flip);
            EXPECT_EQ(Authenticate(changed).check, ARCHIVE_CORRUPT) << place.region << " ^ " << (int)flip;
        }
    }
}

TEST(Authentication, AFileThatDoesNotEndAtItsTrailerIsRefused) {
    std::string dir;
    std::string bytes = BuildThreeEntrySetup(&dir);
    // What separates the two results is whether 16 bytes can be read as a trailer. Fifteen bytes
    // cannot supply one, so the file is unreadable; sixteen can, but the length recorded in them
    // does not match the file, so it is corrupt. With a copy of the trailer appended, the last 16
    // bytes are a genuine trailer, and only the file's length, 16 more than recorded, gives it
    // away.
    struct Case {
        const char *what;
        std::string file;
        int check;
    } cases[] = {
        {"one byte appended", bytes + "x", ARCHIVE_CORRUPT},
        {"a copy of the trailer appended", bytes + bytes.substr(bytes.size() - TRAILER_SIZE), ARCHIVE_CORRUPT},
        {"a kilobyte appended", bytes + std::string(1024, 0), ARCHIVE_CORRUPT},
        {"last byte cut off", bytes.substr(0, bytes.size() - 1), ARCHIVE_CORRUPT},
        {"16 bytes of the trailer alone", bytes.substr(bytes.size() - TRAILER_SIZE), ARCHIVE_CORRUPT},
        {"15 bytes", bytes.substr(0, 15), ARCHIVE_UNREADABLE},
        {"empty file", "", ARCHIVE_UNREADABLE},
    };
    for (const Case &c : cases) EXPECT_EQ(Authenticate(c.file).check, c.check) << c.what;
}

// The CRC pass reads exactly fileLength - 16 bytes in pieces of at most
// WORK_CHUNK; the 17-byte read after it proves that the file ends at the trailer.
TEST(Authentication, CrcPassReadsExactlyUpToTheTrailer) {
    struct Case {
        uint32_t length;
        // Sizes of the reads in the CRC pass alone. For 2 * WORK_CHUNK + 20 bytes the pass covers
        // 2 * WORK_CHUNK + 4, hence two full pieces and one of 4. At WORK_CHUNK + 16 one full
        // piece is enough, and no empty read may follow it.
        std::vector<uint32_t> crcReads;
    } cases[] = {
        {WORK_CHUNK + 10, {WORK_CHUNK - 6}},
        {WORK_CHUNK + 16, {WORK_CHUNK}},
        {WORK_CHUNK + 17, {WORK_CHUNK, 1}},
        {2 * WORK_CHUNK + 20, {WORK_CHUNK, WORK_CHUNK, 4}},
    };
    for (const Case &c : cases) {
        std::string bytes = SetupOfLength(c.length);
        // The expected reads are worked out from the length, so they mean nothing if the built
        // file misses it.
        ASSERT_EQ(bytes.size(), c.length);
        Authentication result = Authenticate(bytes);
        EXPECT_EQ(result.check, ARCHIVE_AUTHENTIC) << c.length;
        // Control starts at the trailer, since its fields tell how far the CRC has to run and
        // where the header lies. A change in the order or number of the reader's reads has to be
        // followed in this list.
        std::vector<uint32_t> expected = {TRAILER_SIZE};
        expected.insert(expected.end(), c.crcReads.begin(), c.crcReads.end());
        // One byte more than a trailer is asked for. A file that ends properly delivers 16 of the
        // 17.
        expected.push_back(TRAILER_SIZE + 1);
        expected.push_back(HEADER_SIZE);
        expected.push_back(0);  // the empty table
        EXPECT_EQ(result.reads, expected) << c.length;
    }
}

// Crafted archives: the header and table are changed, scrambled again and the
// CRC fixed, so that only the reader's checks after the CRC can refuse them.
class CraftedArchive : public ::testing::Test {
protected:
    // Builds one valid archive with a full table, F0.TXT to F23.TXT, and keeps it decoded. A
    // failed ASSERT in SetUp keeps gtest from running the test's body, so the tests may rely on
    // all 24 entries being there.
    void SetUp() override {
        std::string dir = support::NewDirectory("crafted");
        std::string manifest = std::string(Header) + "[Files]\n";
        for (int i = 0; i < MAX_ENTRIES; i++) {
            support::WriteFile(dir + "/F" + std::to_string(i) + ".TXT", "entry " + std::to_string(i) + "\n");
            manifest += "F" + std::to_string(i) + ".TXT, app, common, file, \"Title " + std::to_string(i) +
                        "\", 1996-05-17 14:30:00\n";
        }
        std::string error;
        std::string path = support::BuildSetupIn(dir, manifest, "MZ", "PROBE", &error);
        ASSERT_EQ(error, "");
        archive = fixture::Decode(support::ReadFile(path));
        ASSERT_EQ(archive.entries.size(), (size_t)MAX_ENTRIES);
    }
    // Applies the change to a copy, so every case starts from the archive as built, and returns
    // the reader's verdict on the encoded result. The reference capture in a caller's lambda is
    // fine because the change runs before Check returns.
    int Check(const std::function<void(fixture::Archive &)> &change) {
        fixture::Archive crafted = archive;
        change(crafted);
        return Authenticate(fixture::Encode(crafted)).check;
    }
    // Clears the whole field first, so nothing of the old text is left behind a shorter one. A
    // text as long as the field leaves no closing zero, which is how the cases "without its zero"
    // are made: 40 letters fill a 40-byte name. Longer texts are cut.
    static void SetText(char *field, size_t width, const std::string &text) {
        std::memset(field, 0, width);
        std::memcpy(field, text.data(), text.size() < width ? text.size() : width);
    }
    fixture::Archive archive;
};

TEST_F(CraftedArchive, EntryCountMustLieBetweenZeroAnd24) {
    // The count is signed, so a check of the upper bound alone would let -1 and INT32_MIN through.
    // Counts 0 and 1 pass although records are left over, since the blocks have to fit before the
    // trailer but need not fill the room.
    struct Case {
        int32_t count;
        int check;
    } cases[] = {{0, ARCHIVE_AUTHENTIC}, {1, ARCHIVE_AUTHENTIC}, {24, ARCHIVE_AUTHENTIC},
                 {25, ARCHIVE_CORRUPT},  {-1, ARCHIVE_CORRUPT},  {INT32_MIN, ARCHIVE_CORRUPT}};
    for (const Case &c : cases) {
        // The table keeps its 24 records, so a count of 25 still finds bytes to read.
        EXPECT_EQ(Check([&](fixture::Archive &a) { a.header.entryCount = c.count; }), c.check) << c.count;
    }
    // Here the records go as well as the count, so the sound's place follows the header directly.
    // The program image and the probe are unchanged, and so the built archive's header offset
    // still serves.
    fixture::Archive empty = archive;
    empty.header.entryCount = 0;
    empty.entries.clear();
    Authentication result = Authenticate(fixture::Encode(empty));
    ASSERT_EQ(result.check, ARCHIVE_AUTHENTIC);
    EXPECT_EQ(result.contents.soundOffset, archive.trailer.headerOffset + HEADER_SIZE);
}

TEST_F(CraftedArchive, TableScrambledWithTheHeadersKeyStreamComesOutGarbled) {
    // The second argument makes Encode scramble the table with the key stream the header has
    // already advanced. The reader starts the table's keys afresh, so the two do not match.
    Authentication result = Authenticate(fixture::Encode(archive, true));
    // Either outcome passes: a refusal, or an accepted table with wrong records. After a refusal
    // the loop is skipped, so the entries are looked at only when the archive was accepted.
    bool garbled = result.check != ARCHIVE_AUTHENTIC;
    for (size_t i = 0; !garbled && i < archive.entries.size(); i++)
        garbled = Record(result.contents.entries[i]) != Record(archive.entries[i]);
    EXPECT_TRUE(garbled);
    // The counterpart: the same archive with the table's own key stream opens, so the garbling
    // comes from the stream and not from encoding the archive again.
    EXPECT_EQ(Authenticate(fixture::Encode(archive, false)).check, ARCHIVE_AUTHENTIC);
}

// Texts and kinds that the install plan cannot hold, or names that would make a
// path outside the target directory, are refused after the CRC has matched.
TEST_F(CraftedArchive, RefusesWhatTheInstallPlanCannotHold) {
    // The inner lambda captures the text by value, because the outer parameter refers to a
    // temporary that is gone by the time the case runs. The limit for names is 13 characters.
    // Device names are judged by the part before the dot, without its trailing blanks, so "CON
    // .TXT" is refused and COM10.DLL passes.
    auto name = [](const std::string &text) {
        return [text](fixture::Archive &a) { SetText(a.entries[3].fileName, ENTRY_FILE_NAME_WIDTH, text); };
    };
    auto title = [](const std::string &text) {
        return [text](fixture::Archive &a) { SetText(a.entries[5].itemTitle, ENTRY_ITEM_TITLE_WIDTH, text); };
    };
    // The field is 40 bytes wide but only 31 characters are accepted, so a name of 32 is refused
    // even though its closing zero is still in the field.
    auto ini = [](const std::string &text) {
        return [text](fixture::Archive &a) { SetText(a.header.iniFileName, HEADER_NAME_WIDTH, text); };
    };
    // Unlike an entry's name or title, a product name that fills its field without a zero is
    // accepted; BuildInstallTable later copies 39 of its 40 characters. The group name and the
    // default directory are treated alike.
    auto product = [](const std::string &text) {
        return [text](fixture::Archive &a) { SetText(a.header.productName, HEADER_NAME_WIDTH, text); };
    };
    auto group = [](const std::string &text) {
        return [text](fixture::Archive &a) { SetText(a.header.groupName, HEADER_NAME_WIDTH, text); };
    };
    auto dir = [](const std::string &text) {
        return [text](fixture::Archive &a) { SetText(a.header.defaultAppDir, HEADER_DIR_WIDTH, text); };
    };
    // The literal with code 127 is split in two, because in one piece the B after \x7F would be
    // read as a further hex digit.
    struct Case {
        const char *what;
        // A std::function lets one table hold both the lambdas written in place and those the
        // helpers above return.
        std::function<void(fixture::Archive &)> change;
        int check;
    } cases[] = {
        {"package 2", [](fixture::Archive &a) { a.entries[0].package = 2; }, ARCHIVE_AUTHENTIC},
        {"package 3", [](fixture::Archive &a) { a.entries[0].package = 3; }, ARCHIVE_CORRUPT},
        {"package -1", [](fixture::Archive &a) { a.entries[23].package = -1; }, ARCHIVE_CORRUPT},
        {"destination 7 (the install step rejects it)", [](fixture::Archive &a) { a.entries[0].destination = 7; },
         ARCHIVE_AUTHENTIC},
        {"name of 13 characters", name("ABCDEFGHIJKLM"), ARCHIVE_AUTHENTIC},
        {"name of 14 characters", name("ABCDEFGHIJKLMN"), ARCHIVE_CORRUPT},
        {"name without its zero", name(std::string(ENTRY_FILE_NAME_WIDTH, 'A')), ARCHIVE_CORRUPT},
        {"empty name", name(""), ARCHIVE_CORRUPT},
        {"name with a backslash", name("..\\WIN.INI"), ARCHIVE_CORRUPT},
        {"name with a slash", name("SUB/X.DLL"), ARCHIVE_CORRUPT},
        {"name with a drive colon", name("C:X.DLL"), ARCHIVE_CORRUPT},
        {"name ..", name(".."), ARCHIVE_CORRUPT},
        {"name with ..", name("A..B"), ARCHIVE_CORRUPT},
        {"name .", name("."), ARCHIVE_CORRUPT},
        {"name with a quote", name("A\"B.TXT"), ARCHIVE_CORRUPT},
        {"name with a bracket", name("A]B.TXT"), ARCHIVE_CORRUPT},
        {"name with a control character", name("A\tB.TXT"), ARCHIVE_CORRUPT},
        {"name with code 127",
         name("A\x7F"
              "B.TXT"),
         ARCHIVE_CORRUPT},
        {"name with one dot", name("A.B"), ARCHIVE_AUTHENTIC},
        {"name ending in a dot", name("A.TXT."), ARCHIVE_CORRUPT},
        {"name ending in a blank", name("A.TXT "), ARCHIVE_CORRUPT},
        {"the shared counter file", name("ZLASK.INI"), ARCHIVE_CORRUPT},
        {"the counter file in lower case", name("zlask.ini"), ARCHIVE_CORRUPT},
        {"the uninstall log", name("ZLINSTAL.LOG"), ARCHIVE_CORRUPT},
        {"the first temporary name", name("ZLINSTAL.000"), ARCHIVE_CORRUPT},
        {"the last temporary name", name("zlinstal.099"), ARCHIVE_CORRUPT},
        {"past the temporary names", name("ZLINSTAL.100"), ARCHIVE_AUTHENTIC},
        {"name with =", name("A=B_DLL"), ARCHIVE_CORRUPT},
        {"name with ;", name(";A.DLL"), ARCHIVE_CORRUPT},
        {"device CON", name("CON"), ARCHIVE_CORRUPT},
        {"device NUL with an extension", name("NUL.TXT"), ARCHIVE_CORRUPT},
        {"device aux in lower case", name("aux"), ARCHIVE_CORRUPT},
        {"device COM1 with an extension", name("COM1.DLL"), ARCHIVE_CORRUPT},
        {"device LPT9", name("LPT9"), ARCHIVE_CORRUPT},
        {"device CON with blanks", name("CON  .TXT"), ARCHIVE_CORRUPT},
        {"COM10 is no device", name("COM10.DLL"), ARCHIVE_AUTHENTIC},
        {"CONFIG is no device", name("CONFIG.SYS"), ARCHIVE_AUTHENTIC},
        {"title of 31 characters", title(std::string(31, 't')), ARCHIVE_AUTHENTIC},
        {"title without its zero", title(std::string(ENTRY_ITEM_TITLE_WIDTH, 't')), ARCHIVE_CORRUPT},
        {"title with a double quote", title("Say \"hi\""), ARCHIVE_CORRUPT},
        {"title with [", title("Tool [beta"), ARCHIVE_CORRUPT},
        {"title with ]", title("Tool beta]"), ARCHIVE_CORRUPT},
        {"title with a line break", title("T\nFILE 1 KERNEL32.DLL"), ARCHIVE_CORRUPT},
        {"title with code 127", title("T\x7F"), ARCHIVE_CORRUPT},
        {"empty title", title(""), ARCHIVE_AUTHENTIC},
        {"INI name of 31 characters", ini(std::string(31, 'I')), ARCHIVE_AUTHENTIC},
        {"INI name of 32 characters", ini(std::string(32, 'I')), ARCHIVE_CORRUPT},
        {"empty INI name", ini(""), ARCHIVE_AUTHENTIC},
        {"INI name with a path", ini("..\\AUTOEXEC.BAT"), ARCHIVE_CORRUPT},
        {"INI name with a slash", ini("SUB/A.INI"), ARCHIVE_CORRUPT},
        {"INI name with a drive", ini("C:A.INI"), ARCHIVE_CORRUPT},
        {"INI name ..", ini(".."), ARCHIVE_CORRUPT},
        {"INI name with a line break", ini("A\r\nB.INI"), ARCHIVE_CORRUPT},
        {"INI name of the counter file", ini("ZLASK.INI"), ARCHIVE_CORRUPT},
        {"INI name of a device", ini("CON.INI"), ARCHIVE_CORRUPT},
        {"long INI name", ini("Sample Editor Settings.ini"), ARCHIVE_AUTHENTIC},
        {"product name without its zero", product(std::string(40, 'P')), ARCHIVE_AUTHENTIC},
        {"product name with a line break", product("Editor\nFILE 1 KERNEL32.DLL"), ARCHIVE_CORRUPT},
        {"product name with a tab", product("Editor\t2"), ARCHIVE_CORRUPT},
        {"product name with code 127", product("Editor\x7F"), ARCHIVE_CORRUPT},
        {"product name with a byte of 128 or more", product("Editor \xE9t\xE9"), ARCHIVE_AUTHENTIC},
        {"group name with a carriage return", group("Tools\rExitProgman"), ARCHIVE_CORRUPT},
        {"group name without its zero", group(std::string(40, 'G')), ARCHIVE_AUTHENTIC},
        {"default directory without its zero", dir("C:\\" + std::string(93, 'D')), ARCHIVE_AUTHENTIC},
        {"empty default directory", dir(""), ARCHIVE_AUTHENTIC},
        {"relative default directory", dir("APPS\\EDITOR"), ARCHIVE_CORRUPT},
        {"default directory without its backslash", dir("C:EDITOR"), ARCHIVE_CORRUPT},
        {"default directory with a quote", dir("C:\\A\"B"), ARCHIVE_CORRUPT},
        {"default directory with brackets", dir("C:\\[A]"), ARCHIVE_CORRUPT},
        {"default directory with a line break", dir("C:\\A\nB"), ARCHIVE_CORRUPT},
    };
    for (const Case &c : cases) EXPECT_EQ(Check(c.change), c.check) << c.what;
}

// The reasons behind a refusal, which mksetup turns into its messages: when a
// text breaks several rules, the first in the documented order is named.
TEST(TextRules, NameTheFirstReasonThatApplies) {
    struct NameCase {
        // A std::string with an explicit length keeps an embedded zero: the second case passes all
        // six characters, and the zero is named ahead of the backslash and the dots behind it.
        std::string name;
        // The cases that break several rules pin the order: control character, separator, colon,
        // "..", then INI syntax. "C:..\X" breaks three of them and is reported for its separator.
        // NUL.ZLASK.INI is a device because the part before its first dot decides.
        int problem;
    } names[] = {
        {"SETUP.EXE", NAME_ACCEPTABLE},
        {std::string("A\0..\\B", 6), NAME_HOLDS_CONTROL},  // a zero counts: mksetup's texts may hold one
        {"C:..\\X", NAME_HOLDS_SEPARATOR},
        {"C:..X", NAME_HOLDS_COLON},
        {"A..B=", NAME_HOLDS_PARENT},
        {"A=B;CON", NAME_HOLDS_INI_SYNTAX},
        {"NUL.ZLASK.INI", NAME_DEVICE},
        {"Zlinstal.042", NAME_SETUP_FILE},
        {"ABCDEFGHIJKLMN", NAME_MALFORMED},
        {"", NAME_MALFORMED},
        {"A*B", NAME_MALFORMED},
        {"COM\xB9", NAME_DEVICE},
        {"COM0", NAME_ACCEPTABLE},
    };
    for (const NameCase &c : names)
        EXPECT_EQ(CheckFileName(c.name.data(), (uint32_t)c.name.size(), ENTRY_FILE_NAME_MAX), c.problem) << c.name;
    // Length comes first, then control characters, then quotes, then brackets: 32 letters and a
    // line break make 33 characters and are reported as too long, not for the break.
    struct TextCase {
        std::string text;
        int problem;
    } texts[] = {
        {"Tool", TEXT_ACCEPTABLE},
        {"[Tool] \"x\"", TEXT_HOLDS_QUOTE},
        {"Tool [beta]", TEXT_HOLDS_BRACKET},
        {"Tool\t\"x\"", TEXT_HOLDS_CONTROL},
        {std::string("Tool\0", 5), TEXT_HOLDS_CONTROL},
        {std::string(32, 't') + "\n", TEXT_TOO_LONG},
        {std::string(31, 't'), TEXT_ACCEPTABLE},
    };
    for (const TextCase &c : texts)
        EXPECT_EQ(ShellArgumentProblem(c.text.data(), (uint32_t)c.text.size(), ITEM_TITLE_MAX), c.problem) << c.text;
    // A full path is a letter of either case, a colon and a backslash. A digit as the drive and a
    // server path both fail this.
    EXPECT_EQ(DefaultDirProblem("c:\\x", 4, DEFAULT_DIR_MAX), TEXT_ACCEPTABLE);
    EXPECT_EQ(DefaultDirProblem("1:\\x", 4, DEFAULT_DIR_MAX), TEXT_NOT_FULL_PATH);
    EXPECT_EQ(DefaultDirProblem("\\\\SERVER\\X", 10, DEFAULT_DIR_MAX), TEXT_NOT_FULL_PATH);
    // This text is no full path either, but the quote is the reason named. An empty directory is
    // acceptable, as the next check shows.
    EXPECT_EQ(DefaultDirProblem("X\"", 2, DEFAULT_DIR_MAX), TEXT_HOLDS_QUOTE);
    EXPECT_EQ(DefaultDirProblem("", 0, DEFAULT_DIR_MAX), TEXT_ACCEPTABLE);
}

// The trailer is not covered by the CRC, and the table's sizes are forged with
// it recomputed: the program image, the probe, the header and table, the sound
// and the streams must lie in this order before the trailer.
TEST_F(CraftedArchive, BlocksOutOfOrderOrOutsideTheFileAreRefused) {
    const uint32_t probe = archive.trailer.probeOffset, header = archive.trailer.headerOffset;
    const uint32_t length = archive.trailer.fileLength;
    uint32_t streams = 0;
    for (const ArchiveEntry &entry : archive.entries) streams += entry.compressedSize;
    // Bytes between the last stream and the trailer. The archive has no sound, so the header, the
    // table and the streams account for everything behind the probe. The cases need this to be
    // zero, since only then does one more byte in a size reach into the trailer. An overlap would
    // wrap to a huge number and fail as well.
    const uint32_t spare = length - TRAILER_SIZE - (header + HEADER_SIZE + MAX_ENTRIES * ENTRY_SIZE) - streams;
    ASSERT_EQ(spare, 0u);
    struct Case {
        const char *what;
        // Both offsets go straight into the trailer. 0x80000000 is the first value that turns
        // negative as a signed 32-bit seek position.
        uint32_t probeOffset;
        uint32_t headerOffset;
        // Changes the header or table before encoding; null leaves them as built.
        std::function<void(fixture::Archive &)> change;
        int check;
    } cases[] = {
        {"as built", probe, header, nullptr, ARCHIVE_AUTHENTIC},
        {"no program image: setup would start itself as the probe", 0, header, nullptr, ARCHIVE_CORRUPT},
        {"an empty probe", header, header, nullptr, ARCHIVE_AUTHENTIC},
        {"probe after the header", header + 1, header, nullptr, ARCHIVE_CORRUPT},
        {"probe offset not seekable", 0x80000000u, header, nullptr, ARCHIVE_CORRUPT},
        {"header beyond the end", probe, length + 100, nullptr, ARCHIVE_CORRUPT},
        {"header in the trailer", probe, length - 8, nullptr, ARCHIVE_CORRUPT},
        {"sound into the trailer", probe, header, [](fixture::Archive &a) { a.header.soundSize = 1; }, ARCHIVE_CORRUPT},
        {"last stream into the trailer", probe, header, [](fixture::Archive &a) { a.entries[23].compressedSize += 1; },
         ARCHIVE_CORRUPT},
        {"last stream one byte short", probe, header, [](fixture::Archive &a) { a.entries[23].compressedSize -= 1; },
         ARCHIVE_AUTHENTIC},
        {"sizes that wrap past 2^32", probe, header,
         [](fixture::Archive &a) {
             // Together with the sound below, 0xFFFFFFF0 + 0x20 is 0x100000010, which a 32-bit sum
             // cuts to 0x10. The reader has to notice the wrap and not judge by the small result.
             a.entries[0].compressedSize = 0xFFFFFFF0u;
             a.header.soundSize = 0x20u;
         },
         ARCHIVE_CORRUPT},
        {"a sound of 4 GiB", probe, header, [](fixture::Archive &a) { a.header.soundSize = 0xFFFFFFFFu; },
         ARCHIVE_CORRUPT},
    };
    for (const Case &c : cases) {
        fixture::Archive crafted = archive;
        // The test for null is needed, because calling an empty std::function throws.
        if (c.change) c.change(crafted);
        std::string bytes = fixture::Encode(crafted);
        ArchiveTrailer trailer = crafted.trailer;
        // The decoded trailer still holds the CRC of the archive as built. Without a new one, a
        // changed size would be refused for its CRC and the case would say nothing about the order
        // of the blocks.
        trailer.fileCrc = fixture::Crc(bytes.substr(0, bytes.size() - TRAILER_SIZE));
        trailer.probeOffset = c.probeOffset;
        trailer.headerOffset = c.headerOffset;
        // Overwrites in place the trailer that Encode wrote. The length field is kept, as the
        // changes alter sizes in the records and not the number of bytes.
        EncodeTrailer(&trailer, (unsigned char *)&bytes[bytes.size() - TRAILER_SIZE]);
        EXPECT_EQ(Authenticate(bytes).check, c.check) << c.what;
    }
}

// The offsets of support::PeImage's CheckSum and certificate-table entry.
const size_t CheckSumAt = 88 + 64, CertificateEntryAt = 88 + 128;
using support::SignByHand;

// Builds a setup file around a PE image in place of the few letters used elsewhere, since a
// signature needs PE fields to live in. The extra amount goes to the image and varies the length
// of the file.
std::string PeSetup(size_t extra) {
    std::string dir = support::NewDirectory("signed");
    support::WriteFile(dir + "/a.txt", "first entry\n");
    std::string manifest = std::string(Header) + "[Files]\na.txt, app, common, file, , 1996-05-17 14:30:00\n";
    std::string error;
    std::string path = support::BuildSetupIn(dir, manifest, support::PeImage(extra, 0x271FA), "probe image", &error);
    EXPECT_EQ(error, "");
    return support::ReadFile(path);
}

TEST(SignedLayout, mksetupWritesTheCheckSumAndTheCertificateEntryAsZeros) {
    std::string bytes = PeSetup(0);
    support::PeFields fields = support::PeFieldsOf(bytes);
    EXPECT_EQ(fields.checksum, 0u);
    EXPECT_EQ(fields.tableOffset, 0u);
    EXPECT_EQ(fields.tableSize, 0u);
    std::string stub = support::PeImage(0, 0x271FA);
    // The two comparisons leave out just the four bytes of CheckSum, so mksetup may alter nothing
    // else in the program image.
    EXPECT_EQ(bytes.substr(0, CheckSumAt), stub.substr(0, CheckSumAt));
    EXPECT_EQ(bytes.substr(CheckSumAt + 4, stub.size() - CheckSumAt - 4), stub.substr(CheckSumAt + 4));
}

// Every padding a signer can add, 0 to 7 bytes: the file ends at its trailer
// before it, and the CRC counts the two fields as mksetup wrote them.
TEST(SignedLayout, ASignedFileEndsBeforeThePaddingWhateverItsLength) {
    for (size_t extra = 0; extra < 8; extra++) {
        std::string unsigned_ = PeSetup(extra);
        Authentication plain = Authenticate(unsigned_);
        ASSERT_EQ(plain.check, ARCHIVE_AUTHENTIC);
        EXPECT_FALSE(plain.contents.signature.hasTable);
        Authentication result = Authenticate(SignByHand(unsigned_));
        // The outer remainder turns 8 into 0 for a length that is already a multiple of 8; a
        // length with remainder 3 gives 5.
        SCOPED_TRACE("padding " + std::to_string((8 - unsigned_.size() % 8) % 8));
        EXPECT_EQ(result.check, ARCHIVE_AUTHENTIC);
        EXPECT_TRUE(result.contents.signature.hasTable);
        // The recorded length is that of the unsigned file, so neither the padding nor the
        // certificate table counts as part of the archive.
        EXPECT_EQ(result.contents.trailer.fileLength, unsigned_.size());
        EXPECT_EQ(result.contents.trailer.fileCrc, plain.contents.trailer.fileCrc);
        EXPECT_EQ(result.contents.header.entryCount, 1);
    }
}

TEST(SignedLayout, WhatNoSignerWritesIsRefused) {
    std::string bytes = PeSetup(3);
    // With a length that is already a multiple of 8 there would be no padding to spoil, and the
    // table without padding would still be aligned.
    ASSERT_NE(bytes.size() % 8, 0u);  // the signer pads it
    std::string changed = bytes;
    changed[1100] ^= 0x01;  // in the probe image
    fixture::Archive inner = fixture::Decode(bytes);
    // The entry for certificates holds a file offset and a size, not a memory address. The stated
    // table ends at 512 + 16 = 528, well inside the file, and Encode then fixes the CRC over the
    // altered bytes.
    PutLE32((unsigned char *)&inner.bytes[CertificateEntryAt], 512);  // a table amid the program image
    PutLE32((unsigned char *)&inner.bytes[CertificateEntryAt + 4], 16);
    struct Case {
        const char *what;
        // The braces given to SignByHand set, in order, the padding's content, whether to pad at
        // all, a shift of the table's stated end and bytes to append. A shift of 8 points past the
        // file, -8 stops short of its end.
        std::string file;
        int check;
    } cases[] = {
        {"signed", SignByHand(bytes), ARCHIVE_AUTHENTIC},
        {"a byte of the archive changed", SignByHand(changed), ARCHIVE_CORRUPT},
        {"bytes after the table", SignByHand(bytes, {"", true, 0, "appended"}), ARCHIVE_CORRUPT},
        {"padding that is not zero", SignByHand(bytes, {"!", true, 0, ""}), ARCHIVE_CORRUPT},
        {"an entry past the end of the file", SignByHand(bytes, {"", true, 8, ""}), ARCHIVE_CORRUPT},
        {"a table that ends before the end", SignByHand(bytes, {"", true, -8, ""}), ARCHIVE_CORRUPT},
        {"a table off the signer's alignment", SignByHand(bytes, {"", false, 0, ""}), ARCHIVE_CORRUPT},
        // The trailer at the end holds, the CRC too: only the entry tells.
        {"an archive after a certificate table", fixture::Encode(inner), ARCHIVE_CORRUPT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Authenticate(c.file).check, c.check);
    }
}

}  // namespace
