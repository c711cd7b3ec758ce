// The brand of the program images: [Brand]'s refusals, the resources written
// again with the icon, the version resource and the logo lines and nothing else
// of the image changed, and the listing that shows them. The real platform reads them back in
// wine_test.py's brand check.
#include <gtest/gtest.h>

#include "tests/support/host_files.h"
#include "tests/support/setup_file.h"
#include "tools/mksetup/brand.h"
#include "resources/resource.h"
#include "tools/mksetup/pe_resources.h"

namespace {

// Builds small 32-bit Windows program images byte by byte, runs them through mksetup's resource
// writer, brander and command line, and checks what can be read back. EmptyImage gives bare
// headers, StubImage fills them with the leaves of StubLeaves, and the Branding tests brand that
// image from a manifest written to a scratch directory. Put and Get are the little-endian access
// beneath it all. Neither checks bounds, so the string must already reach at + size, and size is
// at most 4. Expected offsets are literal positions in the PE, icon, version and string table
// layouts, so a change to a builder must be followed in the tests.
void Put(std::string *bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; i++) (*bytes)[at + i] = (char)((value >> (8 * i)) & 0xFF);
}

// Reads from the highest byte down, so the bytes 34 12 give 0x1234. The cast to unsigned char
// keeps a byte of 0x80 or more from being sign-extended over the bytes above it.
uint32_t Get(const std::string &bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; i--) value = value << 8 | (unsigned char)bytes[at + i];
    return value;
}

// The offsets follow from the PE header at 0x40: 4 bytes of signature and 20 of file header put
// the optional header at 0x58, and its 0xE0 bytes put the section table at 0x138. Raw is where the
// section's bytes start in the file, right after the 0x200 bytes of headers.
const size_t OptionalHeader = 0x58, Section = 0x138, Raw = 0x200;

// A program image of headers and one resource section of 0x200 zero bytes at RVA
// 0x1000, as a linker lays it out.
std::string EmptyImage() {
    // Headers of 0x200 bytes and the section's 0x200. The fields not set below stay zero, among
    // them the size of the resource directory at OptionalHeader + 116.
    std::string image(0x400, '\0');
    image.replace(0, 2, "MZ");
    Put(&image, 60, 0x40, 4);
    // The length is given because the signature holds NULs: a plain literal would end after "PE",
    // and putting two bytes in place of four would shift everything behind them.
    image.replace(0x40, 4, std::string("PE\0\0", 4));
    Put(&image, 0x44, 0x14C, 2);                     // i386
    Put(&image, 0x46, 1, 2);                         // one section
    Put(&image, 0x54, 0xE0, 2);                      // the optional header's size
    Put(&image, OptionalHeader, 0x10B, 2);           // PE32
    Put(&image, OptionalHeader + 32, 0x1000, 4);     // section alignment
    Put(&image, OptionalHeader + 36, 0x200, 4);      // file alignment
    Put(&image, OptionalHeader + 56, 0x2000, 4);     // size of the image
    Put(&image, OptionalHeader + 60, 0x200, 4);      // size of the headers
    Put(&image, OptionalHeader + 92, 16, 4);         // data directories
    // The data directories start at offset 96 with 8 bytes each, and resources are number 2: 96 +
    // 2 * 8 = 112 for the RVA, 116 for the size.
    Put(&image, OptionalHeader + 112, 0x1000, 4);    // the resources' RVA
    image.replace(Section, 5, ".rsrc");
    // The section header's four fields in turn: size in memory, RVA, size in the file and offset
    // in the file.
    Put(&image, Section + 8, 0x200, 4);
    Put(&image, Section + 12, 0x1000, 4);
    Put(&image, Section + 16, 0x200, 4);
    Put(&image, Section + 20, Raw, 4);
    return image;
}

// A resource is named either by number or by text. For a named one the caller passes id 0, and for
// a numbered one an empty name; Find compares both, so it must be asked with the same pair.
mksetup::ResourceLeaf Leaf(uint32_t type, uint32_t id, const std::u16string &name, const std::string &data) {
    mksetup::ResourceLeaf leaf;
    leaf.type.id = type;
    leaf.name.id = id;
    leaf.name.text = name;
    leaf.language = 0x409;
    leaf.data = data;
    return leaf;
}

// A stub's resources: a named dialog, and icon group 132 of icon 1, which is
// shared with group 133 (a dialog's own icon).
std::vector<mksetup::ResourceLeaf> StubLeaves() {
    // A group is a 6-byte header, whose last word counts the images, and 14 bytes for each image,
    // ending in the id of its icon resource. Here group 132 names icon 1 (32x32, 8 bits) and group
    // 133 names icon 2 (16x16, 4 bits); the size field of 4 matches "ICO1" and "ICO2". The
    // explicit length of 20 is needed because of the NULs.
    std::string group132("\0\0\1\0\1\0" "\x20\x20\0\0\1\0\x08\0\4\0\0\0" "\1\0", 20);
    std::string group133("\0\0\1\0\1\0" "\x10\x10\0\0\1\0\x04\0\4\0\0\0" "\2\0", 20);
    return {Leaf(5, 0, u"MYDLG", "dialog template"), Leaf(3, 1, u"", "ICO1"), Leaf(3, 2, u"", "ICO2"),
            Leaf(14, 132, u"", group132), Leaf(14, 133, u"", group133)};
}

// EXPECT_TRUE and not ASSERT_TRUE, since a fatal assertion returns without a value and so cannot
// stand in a function that returns a string.
std::string StubImage() {
    std::string image, problem;
    EXPECT_TRUE(mksetup::WriteResources(EmptyImage(), StubLeaves(), &image, &problem)) << problem;
    return image;
}

// Gives the data of the first leaf that matches, whatever its language; a test that cares about
// the language has to look at the leaves itself.
std::string Find(const std::vector<mksetup::ResourceLeaf> &leaves, uint32_t type, uint32_t id,
                 const std::u16string &name = u"") {
    for (const auto &leaf : leaves)
        if (leaf.type.id == type && leaf.name.text == name && leaf.name.id == id) return leaf.data;
    // A text that no leaf here holds, so that a missing resource differs from one with empty data.
    return "(none)";
}

// An icon file of two images.
std::string IconFile() {
    // An .ico header with the count 2. The entries in a file are 16 bytes, two more than in a
    // group resource, because they end in a 4-byte file offset instead of a 2-byte id.
    std::string ico("\0\0\1\0\2\0", 6);
    std::string first = "first image", second = "second image bytes";
    for (const auto &image : {std::make_pair(32, first), std::make_pair(16, second)}) {
        std::string entry(16, '\0');
        entry[0] = entry[1] = (char)image.first;
        Put(&entry, 4, 1, 2);
        Put(&entry, 6, 32, 2);
        Put(&entry, 8, (uint32_t)image.second.size(), 4);
        ico += entry;
    }
    // The offsets into the file: the images follow the header and two entries, so the first lies
    // at 6 + 32 = 38 and the second, after the 11 bytes of "first image", at 49.
    Put(&ico, 6 + 12, 6 + 32, 4);
    Put(&ico, 22 + 12, 6 + 32 + (uint32_t)first.size(), 4);
    return ico + first + second;
}

TEST(Resources, ReadBackAsWrittenAndTheHeadersFollow) {
    std::string image = StubImage();
    std::vector<mksetup::ResourceLeaf> leaves;
    std::string problem;
    ASSERT_TRUE(mksetup::ReadResources(image, &leaves, &problem)) << problem;
    ASSERT_EQ(leaves.size(), 5u);
    EXPECT_EQ(Find(leaves, 5, 0, u"MYDLG"), "dialog template");
    EXPECT_EQ(Find(leaves, 3, 2), "ICO2");
    // The size in the data directory is the exact one, and the checks below derive the others from
    // it: a tree of 0x234 bytes would take 0x400 in the file and leave the image at 0x2000 in
    // memory.
    uint32_t treeSize = Get(image, OptionalHeader + 116, 4);
    EXPECT_EQ(Get(image, Section + 8, 4), treeSize);
    EXPECT_EQ(Get(image, Section + 16, 4), (treeSize + 0x1FF) / 0x200 * 0x200);
    EXPECT_EQ(image.size(), Raw + Get(image, Section + 16, 4));
    EXPECT_EQ(Get(image, OptionalHeader + 56, 4), 0x1000 + (treeSize + 0xFFF) / 0x1000 * 0x1000);
    // The expected headers are the empty image's with just two fields taken from the result, the
    // image size and the resource size. The comparison stops before the section header, whose
    // sizes are checked above.
    std::string headers = EmptyImage().substr(0, Section);
    Put(&headers, OptionalHeader + 56, Get(image, OptionalHeader + 56, 4), 4);
    Put(&headers, OptionalHeader + 116, treeSize, 4);
    EXPECT_EQ(image.substr(0, Section), headers) << "nothing else of the headers changes";
}

TEST(Resources, ImagesThatCannotCarryThemAreRefused) {
    std::string written, problem;
    std::vector<mksetup::ResourceLeaf> leaves;
    EXPECT_FALSE(mksetup::ReadResources("MZ program", &leaves, &problem));
    EXPECT_EQ(problem, "not a 32-bit Windows program image");
    std::string overlay = StubImage() + "appended";
    EXPECT_FALSE(mksetup::WriteResources(overlay, StubLeaves(), &written, &problem));
    EXPECT_EQ(problem, "it holds data after its last section");
    // The root directory is 16 bytes, then come its entries of an id and an offset; Raw + 16 + 4
    // is the offset of the first entry.
    std::string damaged = StubImage();
    Put(&damaged, Raw + 16 + 4, 0x7FFFFFF0, 4);  // the first type's directory far outside
    EXPECT_FALSE(mksetup::ReadResources(damaged, &leaves, &problem));
    EXPECT_EQ(problem, "its resources are damaged");
}

// Each test gets its own directory with a stub, a probe, an icon and one product file. The probe
// is no PE image, and the command-line test still builds with it, so it need not be able to carry
// a brand.
class Branding : public ::testing::Test {
protected:
    void SetUp() override {
        dir = support::NewDirectory("brand");
        support::WriteFile(dir + "/stub.exe", StubImage());
        support::WriteFile(dir + "/probe.img", "MZ probe");
        support::WriteFile(dir + "/app.ico", IconFile());
        support::WriteFile(dir + "/a.txt", "alpha\n");
    }
    std::string Manifest(const std::string &brand) {
        return "[Setup]\nProductName = Caf\xC3\xA9 Tools\n[Files]\na.txt, app, 32, file, , 1996-05-17 14:30:02\n"
               "[Brand]\n" + brand;
    }
    std::string dir;
};

// The first icon group takes the icon file's images in place of its own, and the
// icon that another group shares stays; a version resource is added; the dialog
// stays as it was.
TEST_F(Branding, TheIconAndTheVersionGoIntoTheResources) {
    mksetup::Manifest manifest;
    std::string error;
    support::WriteFile(dir + "/m.ini", Manifest("Icon = app.ico\nVersion = 2.1.7\nCompany = Acme\n"
                                                "Copyright = \xC2\xA9 2027 Acme\n"));
    ASSERT_TRUE(mksetup::ReadManifest(dir + "/m.ini", &manifest, &error)) << error;
    std::string branded, problem;
    ASSERT_TRUE(mksetup::BrandImage(StubImage(), manifest, false, &branded, &problem)) << problem;
    std::vector<mksetup::ResourceLeaf> leaves;
    ASSERT_TRUE(mksetup::ReadResources(branded, &leaves, &problem)) << problem;
    // The new images get the ids 3 and 4: icon 1 goes with its group's old content, but its number
    // is not used again, and 2 still belongs to group 133.
    EXPECT_EQ(Find(leaves, 3, 1), "(none)") << "the old icon of the group goes";
    EXPECT_EQ(Find(leaves, 3, 2), "ICO2");
    EXPECT_EQ(Find(leaves, 3, 3), "first image");
    EXPECT_EQ(Find(leaves, 3, 4), "second image bytes");
    std::string group = Find(leaves, 14, 132);
    // Two entries of 14 bytes after the header, at 6 and 20; the icon's id is at 12 within each,
    // and the first byte is the width.
    ASSERT_EQ(group.size(), 6u + 2 * 14);
    EXPECT_EQ(Get(group, 4, 2), 2u);
    EXPECT_EQ(Get(group, 6 + 12, 2), 3u);
    EXPECT_EQ(Get(group, 20 + 12, 2), 4u);
    EXPECT_EQ(group[20], 16);
    EXPECT_EQ(Find(leaves, 14, 133), Find(StubLeaves(), 14, 133));
    EXPECT_EQ(Find(leaves, 5, 0, u"MYDLG"), "dialog template");
    std::string version = Find(leaves, 16, 1);
    // The fixed version data starts at 40: three words (6 bytes), the key VS_VERSION_INFO in
    // UTF-16 with its terminator (32 bytes), and padding from 38 to a multiple of 4. It is 52
    // bytes long. This check is fatal because the reads below would run past a shorter resource.
    ASSERT_GT(version.size(), 40u + 52u);
    EXPECT_EQ(Get(version, 0, 2), version.size());
    EXPECT_EQ(Get(version, 2, 2), 52u);
    EXPECT_EQ(Get(version, 40, 4), 0xFEEF04BDu);
    // The four version numbers are packed two to a 32-bit value, the earlier one in the high half,
    // and numbers not given count as 0.
    EXPECT_EQ(Get(version, 48, 4), 0x00020001u);  // 2.1
    EXPECT_EQ(Get(version, 52, 4), 0x00070000u);  // .7.0

    mksetup::BrandInfo info;
    ASSERT_TRUE(mksetup::ReadBrand(branded, &info));
    std::vector<std::pair<std::string, std::string>> texts = {
        {"CompanyName", "Acme"},           {"FileDescription", "Caf\xC3\xA9 Tools Setup"},
        {"FileVersion", "2.1.7"},          {"LegalCopyright", "\xC2\xA9 2027 Acme"},
        {"OriginalFilename", "SETUP.EXE"}, {"ProductName", "Caf\xC3\xA9 Tools"},
        {"ProductVersion", "2.1.7"}};
    // Compares the order too, which the indexes 1 (FileDescription) and 4 (OriginalFilename) below
    // depend on.
    EXPECT_EQ(info.versionTexts, texts);
    EXPECT_EQ(info.iconImages, (std::vector<std::string>{"32x32, 32-bit", "16x16, 32-bit"}));

    // The third argument selects the uninstaller: the same manifest then gives another description
    // and file name.
    ASSERT_TRUE(mksetup::BrandImage(StubImage(), manifest, true, &branded, &problem)) << problem;
    info = mksetup::BrandInfo();
    ASSERT_TRUE(mksetup::ReadBrand(branded, &info));
    EXPECT_EQ(info.versionTexts[1].second, "Removes Caf\xC3\xA9 Tools");
    EXPECT_EQ(info.versionTexts[4].second, "UNSETUP.EXE");
}

TEST_F(Branding, RefusalsNameTheLine) {
    support::WriteFile(dir + "/not.ico", "plain text");
    // The limits are tried one step beyond: 65536 for a version number, five numbers, 128 bytes of
    // company and 13 characters of logo line. A repeated key is reported at its second line, in
    // the letter case written there, and is found whatever the case of the two.
    struct Case {
        std::string brand;  // the [Brand] lines, from line 5 on
        std::string refusal;
    } cases[] = {
        {"Icon = gone.ico\n", "m.ini:6: cannot read the icon '$DIR/gone.ico'"},
        {"Icon = not.ico\n", "m.ini:6: '$DIR/not.ico' is not an icon file (.ico)"},
        {"Version = 2.x\n", "m.ini:6: Version '2.x' is not 1 to 4 numbers of 0 to 65535 with dots between (2.1, 2.1.0.7)"},
        {"Version = 1.2.3.4.5\n",
         "m.ini:6: Version '1.2.3.4.5' is not 1 to 4 numbers of 0 to 65535 with dots between (2.1, 2.1.0.7)"},
        {"Version = 65536\n", "m.ini:6: Version '65536' is not 1 to 4 numbers of 0 to 65535 with dots between (2.1, 2.1.0.7)"},
        {"Company = A\tB\n", "m.ini:6: company holds a control character"},
        {"Company = " + std::string(128, 'c') + "\n", "m.ini:6: company is longer than 127 bytes"},
        {"Logo = x\n", "m.ini:6: unknown key logo in [Brand] (Icon, Version, Company, Description, Copyright, "
                        "LogoLine1, LogoLine2)"},
        {"LogoLine1 =\n", "m.ini:6: LogoLine1 is empty (leave it out for the maker's line)"},
        {"LogoLine2 = Thirteen char\n",
         "m.ini:6: LogoLine2 'Thirteen char' is longer than 12 characters, which the logo has room for"},
        {"LogoLine1 = Caf\xC3\xA9\n", "m.ini:6: LogoLine1 holds a character that the logo cannot draw (letters, "
                                      "digits, spaces and ASCII punctuation only)"},
        {"logoline2 = A\tB\n", "m.ini:6: LogoLine2 holds a character that the logo cannot draw (letters, "
                               "digits, spaces and ASCII punctuation only)"},
        {"LogoLine1 = Acme\nLOGOLINE1 = Acme\n", "m.ini:7: LOGOLINE1 is given twice"},
        {"Version = 1\nversion = 2\n", "m.ini:7: version is given twice"},
        {"Version 1\n", "m.ini:6: expected KEY = VALUE"},
    };
    for (const Case &c : cases) {
        support::WriteFile(dir + "/m.ini", Manifest(c.brand));
        mksetup::Manifest manifest;
        std::string error, refusal = c.refusal;
        // The scratch directory is known only at run time, so $DIR stands for it. One replacement
        // is enough, as no refusal holds it twice.
        if (refusal.find("$DIR") != std::string::npos) refusal.replace(refusal.find("$DIR"), 4, dir);
        EXPECT_FALSE(mksetup::ReadManifest(dir + "/m.ini", &manifest, &error)) << c.brand;
        EXPECT_EQ(error, dir + "/" + refusal);
    }
}

// A block of the string table from its 16 strings (ASCII).
std::string StringBlock(const std::vector<std::string> &strings) {
    // Each string is a 16-bit length and its UTF-16 units with no terminator, so "Ab" becomes 02
    // 00 41 00 62 00. A block always has 16 strings; an absent one is a zero length, two bytes.
    std::string data;
    for (size_t i = 0; i < 16; i++) {
        std::string text = i < strings.size() ? strings[i] : "";
        data += (char)text.size();
        data += '\0';
        // The braces make a string of the two characters; parentheses would ask for c copies of
        // NUL.
        for (char c : text) data += std::string{c, '\0'};
    }
    return data;
}

// String tables are stored in blocks of 16 numbered from 1: id 100 would be string 4 (100 % 16) of
// block 7 (100 / 16 + 1). Both logo lines are looked for in this one block, so their ids must not
// fall into different blocks.
const uint32_t LogoBlock = IDS_LOGO_LINE_ONE / 16 + 1;

std::vector<std::string> MakersBlock() {
    std::vector<std::string> strings(16);
    strings[IDS_LOGO_LINE_ONE % 16] = "ZAFROLask";
    strings[IDS_LOGO_LINE_TWO % 16] = "Brellowick";
    // A neighbour that no brand sets, to show that rewriting the block keeps its other strings.
    strings[(IDS_LOGO_LINE_TWO + 1) % 16] = "another string";
    return strings;
}

// setup's string table takes the lines that the brand gives, in the block's own
// language and with its other strings; a stub without the block gets one; the
// uninstaller, which has no logo, keeps its strings.
TEST_F(Branding, TheLogoLinesGoIntoSetupsStringTable) {
    std::vector<mksetup::ResourceLeaf> stub = StubLeaves();
    stub.push_back(Leaf(mksetup::RESOURCE_STRING, LogoBlock, u"", StringBlock(MakersBlock())));
    // Leaf sets 0x409; another language here makes it visible if the block were written back under
    // a fixed one.
    stub.back().language = 0;
    std::string image, problem;
    ASSERT_TRUE(mksetup::WriteResources(EmptyImage(), stub, &image, &problem)) << problem;

    struct Case {
        std::string brand;
        std::string lineOne, lineTwo;
    } cases[] = {
        {"LogoLine1 = Acme Tools\nLogoLine2 = Editor 2.0!\n", "Acme Tools", "Editor 2.0!"},
        {"LogoLine2 = Editor\n", "ZAFROLask", "Editor"},
        {"Version = 1.0\n", "ZAFROLask", "Brellowick"},
    };
    for (const Case &c : cases) {
        support::WriteFile(dir + "/m.ini", Manifest(c.brand));
        mksetup::Manifest manifest;
        std::string error, branded;
        ASSERT_TRUE(mksetup::ReadManifest(dir + "/m.ini", &manifest, &error)) << error;
        ASSERT_TRUE(mksetup::BrandImage(image, manifest, false, &branded, &problem)) << problem;
        std::vector<mksetup::ResourceLeaf> leaves;
        ASSERT_TRUE(mksetup::ReadResources(branded, &leaves, &problem)) << problem;
        // Starts from the maker's strings, so a line that the brand leaves out is expected to keep
        // its old text.
        std::vector<std::string> expected = MakersBlock();
        expected[IDS_LOGO_LINE_ONE % 16] = c.lineOne;
        expected[IDS_LOGO_LINE_TWO % 16] = c.lineTwo;
        EXPECT_EQ(Find(leaves, mksetup::RESOURCE_STRING, LogoBlock), StringBlock(expected)) << c.brand;
        // Goes over all string blocks, since Find would not notice a changed language or a second
        // block added beside the first.
        for (const auto &leaf : leaves) {
            if (leaf.type.id == mksetup::RESOURCE_STRING) {
                EXPECT_EQ(leaf.language, 0u) << "the block's language stays";
            }
        }
        mksetup::BrandInfo info;
        ASSERT_TRUE(mksetup::ReadBrand(branded, &info));
        EXPECT_EQ(info.logoLines[0], c.lineOne);
        EXPECT_EQ(info.logoLines[1], c.lineTwo);

        ASSERT_TRUE(mksetup::BrandImage(image, manifest, true, &branded, &problem)) << problem;
        ASSERT_TRUE(mksetup::ReadResources(branded, &leaves, &problem)) << problem;
        EXPECT_EQ(Find(leaves, mksetup::RESOURCE_STRING, LogoBlock), StringBlock(MakersBlock()))
            << "the uninstaller's strings stay";
    }

    // StubImage has no string table, so the added block holds the given line alone and the other
    // 15 strings are empty, the maker's first line included.
    support::WriteFile(dir + "/m.ini", Manifest("LogoLine2 = Editor\n"));
    mksetup::Manifest manifest;
    std::string error, branded;
    ASSERT_TRUE(mksetup::ReadManifest(dir + "/m.ini", &manifest, &error)) << error;
    ASSERT_TRUE(mksetup::BrandImage(StubImage(), manifest, false, &branded, &problem)) << problem;
    std::vector<mksetup::ResourceLeaf> leaves;
    ASSERT_TRUE(mksetup::ReadResources(branded, &leaves, &problem)) << problem;
    std::vector<std::string> added(16);
    added[IDS_LOGO_LINE_TWO % 16] = "Editor";
    EXPECT_EQ(Find(leaves, mksetup::RESOURCE_STRING, LogoBlock), StringBlock(added));
    EXPECT_EQ(Find(leaves, 5, 0, u"MYDLG"), "dialog template");
}

// Through the command line: the listing shows the brand of the setup file's
// program image; a host stub cannot carry one, and nothing is left behind.
TEST_F(Branding, TheListingShowsItAndAHostStubIsRefused) {
    support::WriteFile(dir + "/m.ini", Manifest("Icon = app.ico\nVersion = 3.0\nLogoLine1 = Acme Tools\n"));
    std::string out;
    std::vector<std::string> build = {support::BuilderProgram(), dir + "/m.ini", "--program", dir + "/stub.exe",
                                      "--probe", dir + "/probe.img", "--uninstaller", dir + "/stub.exe",
                                      "-o", dir + "/SETUP.EXE"};
    ASSERT_EQ(support::RunTool(build, &out), 0) << out;
    std::string listed;
    ASSERT_EQ(support::RunTool({support::BuilderProgram(), "--list", dir + "/SETUP.EXE"}, &listed), 0);
    for (const char *line : {"version info:  FileVersion: 3.0\n", "version info:  ProductName: Caf\xC3\xA9 Tools\n",
                             "icon:          32x32, 32-bit; 16x16, 32-bit\n", "logo line 1:   Acme Tools\n"})
        EXPECT_NE(listed.find(line), std::string::npos) << listed;
    // The stub's new block leaves line two empty: the plain listing omits such a line, while the
    // JSON form keeps its key with null.
    EXPECT_EQ(listed.find("logo line 2:"), std::string::npos) << "the stub has no second line: " << listed;
    ASSERT_EQ(support::RunTool({support::BuilderProgram(), "--list", "--json", dir + "/SETUP.EXE"}, &listed), 0);
    EXPECT_NE(listed.find("\"logoLine1\": \"Acme Tools\", \"logoLine2\": null,\n"), std::string::npos) << listed;
    for (const char *left : {"/SETUP.EXE.program", "/SETUP.EXE.unsetup", "/SETUP.EXE.uninstaller"})
        EXPECT_FALSE(support::Exists(dir + left)) << left;

    // The literal is split because E is a hex digit and would otherwise be read as part of the \x
    // escape.
    support::WriteFile(dir + "/host.img", "\x7F" "ELF host program");
    // Index 3 is the value after --program; the uninstaller stays the good stub, so the refusal
    // can only concern the program image.
    build[3] = dir + "/host.img";
    out.clear();
    EXPECT_EQ(support::RunTool(build, &out), 1);
    // The line named is that of [Brand] itself, as the image is at fault and not one of the keys.
    EXPECT_EQ(out, dir + "/m.ini:5: the program image '" + dir +
                       "/host.img' cannot carry the brand: not a 32-bit Windows program image (the brand needs the "
                       "Windows stubs)\n");
    for (const char *left : {"/SETUP.EXE.program", "/SETUP.EXE.unsetup"})
        EXPECT_FALSE(support::Exists(dir + left)) << left;
}

}  // namespace
