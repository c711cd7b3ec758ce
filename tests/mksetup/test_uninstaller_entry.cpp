// mksetup --uninstaller: the uninstaller becomes the first ordinary entry, with the
// record of the other entries behind its image; the manifest may title it or
// leave it out, and what cannot hold it is refused.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

#include "archive/format.h"
#include "archive/install_records.h"
#include "tests/archive/setup_fixture.h"
#include "tests/support/cases.h"
#include "tests/support/host_files.h"
#include "tests/support/setup_file.h"

namespace {

const char SetupSection[] =
    "[Setup]\nProductName = Test Product\nGroupName = Tests\nIniFile = TEST.INI\n"
    "DefaultDir = C:\\TEST\n";
// The two files differ in directory and time, so swapped fields in the record would show. Their
// times are 2 seconds apart, the smallest step that a DOS time can hold.
const char Files[] =
    "[Files]\n"
    "a.txt, app, common, file, \"Alpha\", 1996-05-17 14:30:00\n"
    "b.dll, system, 32, file, , 1996-05-17 14:30:02\n";

// The code starts at -1, which no case expects, so a run that never happened cannot pass for a
// success.
struct Built {
    int code = -1;
    std::string output;
    std::string bytes;
};

Built Build(const std::string &dir, const std::string &manifest) {
    support::WriteFile(dir + "/a.txt", "alpha\n");
    support::WriteFile(dir + "/b.dll", "bravo!");
    support::WriteFile(dir + "/manifest.ini", manifest);
    support::WriteFile(dir + "/program.img", "MZ image");
    support::WriteFile(dir + "/probe.img", "probe!");
    support::WriteFile(dir + "/unsetup.img", "MZ uninstaller");
    Built built;
    built.code = support::RunTool(
        {support::BuilderProgram(), dir + "/manifest.ini", "--program", dir + "/program.img", "--probe",
         dir + "/probe.img", "--uninstaller", dir + "/unsetup.img", "-o", dir + "/SETUP.EXE"},
        &built.output);
    built.bytes = support::ReadFile(dir + "/SETUP.EXE");
    return built;
}

// The inflated content of the entry at index.
std::string EntryContent(const std::string &bytes, const fixture::Archive &archive, int index) {
    // The compressed contents follow the header and the entry table in entry order, without gaps.
    // For index 2 the start is therefore the end of the table plus the compressed sizes of entries
    // 0 and 1.
    size_t offset = archive.trailer.headerOffset + HEADER_SIZE + ENTRY_SIZE * archive.header.entryCount;
    for (int i = 0; i < index; i++) offset += archive.entries[i].compressedSize;
    std::string out((size_t)archive.entries[index].size, 0);
    uLongf length = (uLongf)out.size();
    // uncompress needs room for the whole content and takes that room's size in length; an entry
    // whose size is stated too small gives Z_BUF_ERROR instead of Z_OK.
    EXPECT_EQ(uncompress((Bytef *)&out[0], &length, (const Bytef *)bytes.data() + offset,
                         archive.entries[index].compressedSize),
              Z_OK);
    return out;
}

// First, so that a run cancelled after any file has the uninstaller that
// removes it.
TEST(UninstallerEntry, IsTheFirstEntryWithTheRecordOfTheOthers) {
    std::string dir = support::NewDirectory("uninstaller");
    Built built = Build(dir, std::string(SetupSection) + Files);
    ASSERT_EQ(built.code, 0) << built.output;
    fixture::Archive archive = fixture::Decode(built.bytes);
    // An ASSERT, because the entries 0 to 2 are read below.
    ASSERT_EQ(archive.header.entryCount, 3);
    EXPECT_STREQ(archive.entries[1].fileName, "A.TXT");
    EXPECT_STREQ(archive.entries[2].fileName, "B.DLL");
    const ArchiveEntry &entry = archive.entries[0];
    EXPECT_STREQ(entry.fileName, "UNSETUP.EXE");
    // The same number as in the record's line for A.TXT, which the manifest puts in app: the
    // uninstaller lies beside the product's files.
    EXPECT_EQ(entry.destination, 2);
    EXPECT_EQ(entry.package, 0);
    EXPECT_EQ(entry.role, 0);
    EXPECT_STREQ(entry.itemTitle, "Uninstall");
    std::string content = EntryContent(built.bytes, archive, 0);
    // The manifest sets no key, version or publisher, so these are the defaults: the product's
    // name without its space, 1.0, and the name itself. Each ENTRY line has destination, size, DOS
    // date, DOS time and name. The uninstaller has no line for itself.
    std::string text =
        "PRODUCT Test Product\n"
        "KEY TestProduct\nVERSION 1.0\nPUBLISHER Test Product\n"
        "ENTRY 2 6 " +
        std::to_string(archive.entries[1].dosDate) + " " + std::to_string(archive.entries[1].dosTime) +
        " A.TXT\n"
        "ENTRY 1 6 " +
        std::to_string(archive.entries[2].dosDate) + " " + std::to_string(archive.entries[2].dosTime) + " B.DLL\n";
    // Image, text and tail must fill the content exactly; the substr calls and the pointer below
    // rely on that length.
    ASSERT_EQ(content.size(), 14 + text.size() + ENTRY_RECORD_TAIL_SIZE);
    EXPECT_EQ(content.substr(0, 14), "MZ uninstaller");
    EXPECT_EQ(content.substr(14, text.size()), text);
    // The tail holds the text's length, so a reader can start at the end of the file and step back
    // to the text without knowing the image's size.
    EXPECT_EQ(DecodeEntryRecordTail((const unsigned char *)content.data() + 14 + text.size()), text.size());
    // The build's own file beside the output is gone.
    EXPECT_FALSE(support::Exists(dir + "/SETUP.EXE.uninstaller"));
}

struct ManifestCase {
    const char *what;
    std::string manifest;
    int code;
    const char *output;  // what mksetup says, after the manifest's path
    const char *title;   // the uninstaller's title; nullptr for no uninstaller entry
};

std::ostream &operator<<(std::ostream &out, const ManifestCase &c) { return out << c.what; }

class UninstallerManifest : public testing::TestWithParam<ManifestCase> {};

// A refused manifest must give exactly one message and leave no SETUP.EXE. An accepted one is
// judged by its first entry alone, since that is the uninstaller's place.
TEST_P(UninstallerManifest, TitlesLeavesOutOrRefuses) {
    const ManifestCase &c = GetParam();
    std::string dir = support::NewDirectory("uninstaller");
    Built built = Build(dir, c.manifest);
    EXPECT_EQ(built.code, c.code) << built.output;
    if (c.code != 0) {
        EXPECT_EQ(built.output, dir + "/manifest.ini:" + c.output + "\n");
        EXPECT_FALSE(support::Exists(dir + "/SETUP.EXE"));
        return;
    }
    fixture::Archive archive = fixture::Decode(built.bytes);
    const ArchiveEntry &first = archive.entries[0];
    // A null title means that the entry is absent; an empty one means that it is there without a
    // title.
    if (!c.title) {
        EXPECT_STRNE(first.fileName, "UNSETUP.EXE");
        return;
    }
    EXPECT_STREQ(first.fileName, "UNSETUP.EXE");
    EXPECT_EQ(first.destination, 2);
    EXPECT_STREQ(first.itemTitle, c.title);
}

// Packs the same a.txt again and again under the names F0.TXT, F1.TXT and so on, so the count
// grows without two entries sharing a name.
std::string ManyFiles(int count) {
    std::string files = "[Files]\n";
    for (int i = 0; i < count; i++)
        files += "a.txt, app, 32, file, , 1996-05-17 14:30:00, name=F" + std::to_string(i) + ".TXT\n";
    return files;
}

// The uninstaller takes one of the entries: 23 files with it and 24 without it both make 24. Its
// name is refused only for a file in app, where the two would meet; the same name in the System
// directory is another file. The numbers that open the messages are manifest lines, counted from
// SetupSection's five.
INSTANTIATE_TEST_SUITE_P(
    Mksetup, UninstallerManifest,
    testing::Values(
        ManifestCase{"a title of the manifest", std::string(SetupSection) + "UninstallTitle = Remove Tests\n" + Files,
                     0, "", "Remove Tests"},
        ManifestCase{"no title", std::string(SetupSection) + "UninstallTitle =\n" + Files, 0, "", ""},
        ManifestCase{"left out", std::string(SetupSection) + "Uninstaller = no\n" + Files, 0, "", nullptr},
        ManifestCase{"23 entries and the uninstaller", std::string(SetupSection) + ManyFiles(23), 0, "", "Uninstall"},
        ManifestCase{"24 entries without the uninstaller",
                     std::string(SetupSection) + "Uninstaller = no\n" + ManyFiles(24), 0, "", nullptr},
        ManifestCase{
            "an entry with the uninstaller's name",
            std::string(SetupSection) + "[Files]\na.txt, app, 32, file, , 1996-05-17 14:30:00, name=UNSETUP.EXE\n",
            1, "7: UNSETUP.EXE is the uninstaller's name (set Uninstaller = no to leave it out)", nullptr},
        ManifestCase{"the uninstaller's name in the System directory",
                     std::string(SetupSection) +
                         "[Files]\na.txt, system, 32, file, , 1996-05-17 14:30:00, name=UNSETUP.EXE\n",
                     0, "", "Uninstall"},
        ManifestCase{"neither yes nor no", std::string(SetupSection) + "Uninstaller = maybe\n" + Files, 1,
                     "6: Uninstaller wants yes or no", nullptr},
        ManifestCase{"a title with a bracket", std::string(SetupSection) + "UninstallTitle = Remove [all]\n" + Files, 1,
                     "6: UninstallTitle holds a square bracket", nullptr}),
    support::NameFromWhat());

}  // namespace
