// OpenArchive and BuildInstallTable on a test desktop: the messages of every
// failure, the state a failure leaves, and the install plan built from the table.
#include "tests/archive/reader_desktop.h"
#include "tests/support/pe_image.h"

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

// The wording is written out in full, so any change to a message the user sees has to be made here
// too.
const char CorruptText[] = "SETUP file has errors and may be corrupted.\nDO NOT USE THIS FILE.";
const char UnreadableText[] = "Cannot read remainder of SETUP";
const char MemoryText[] = "Cannot allocate enough memory to complete SETUP.\nPlease end some other programs first.";

class OpenArchiveTest : public ReaderDesktop {
protected:
    // The first entry is for both packages and the second for 32-bit only, which lets the test
    // tell a package kind of 2 from the 0 given for a bad index.
    std::string BuildTwoEntries() {
        Source("a.txt", "alpha\n");
        Source("b.dll", support::NoiseBytes(70000, 2));
        return BuildSetup(
            "a.txt, app, common, readme, \"Read Me\", 1996-05-17 14:30:00\n"
            "b.dll, system, 32, file, , 1996-05-17 14:30:00\n");
    }
    void ExpectOneSetupError(const char *text) {
        std::vector<MessageBoxSeen> boxes = Boxes();
        // Stops before indexing an empty list. ASSERT leaves only this helper, so the calling test
        // goes on with its own checks.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Setup Error");
        EXPECT_EQ(boxes[0].text, text);
        EXPECT_EQ(boxes[0].style, std::to_string(MB_ICONERROR));
        // The desktop records the owner as decimal text, so the dialog's handle is cut to a DWORD
        // and printed the same way.
        EXPECT_EQ(boxes[0].owner, std::to_string((DWORD)(UINT_PTR)dialog));
    }
};

TEST_F(OpenArchiveTest, OpensTheFileAndKeepsItAfterTheTable) {
    std::string bytes = BuildTwoEntries();
    // Stale totals, as an earlier run might leave them; OpenArchive has to clear all of them.
    for (int p = 0; p < 3; p++) ctx.winSysSpaceKB[p] = ctx.appSpaceKB[p] = 99;
    ctx.totalInstallKB = 99;
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(ctx.itemCount, 2);
    for (int p = 0; p < 3; p++) {
        EXPECT_EQ(ctx.winSysSpaceKB[p], 0);
        EXPECT_EQ(ctx.appSpaceKB[p], 0);
    }
    EXPECT_EQ(ctx.totalInstallKB, 0);
    const ArchiveContents &contents = archiveReader.contents;
    // A seek by 0 from the current position (origin 1) moves nothing and returns where the file
    // stands: just behind the table, ready for the sound or the first stream.
    EXPECT_EQ(_llseek(archiveReader.archiveFile, 0, 1), (LONG)contents.soundOffset);
    EXPECT_EQ(contents.probeSize, 14u);
    EXPECT_EQ(bytes.substr(contents.probeOffset, contents.probeSize), "verprobe image");
    EXPECT_EQ(EntryPackageKind(1), 2);
    EXPECT_EQ(EntryPackageKind(2), 0);
    // An index outside the table gives 0, the same value as a common entry, so a caller cannot
    // tell the two apart by the kind.
    EXPECT_EQ(EntryPackageKind(-1), 0);
    EXPECT_EQ(EntryDataOffset(0), (LONG)contents.soundOffset);
    // Offsets are a running sum of compressed sizes from the end of the sound, which is empty
    // here. A negative index sums nothing and gives the start.
    EXPECT_EQ(EntryDataOffset(-5), (LONG)contents.soundOffset);
    EXPECT_EQ(EntryDataOffset(1), (LONG)(contents.soundOffset + contents.entries[0].compressedSize));
    // One past the last entry is a valid question: it gives the end of the last stream, with only
    // the trailer behind it. Higher indexes stop at the same place, whereas ArchiveEntryAt returns
    // NULL from there on.
    EXPECT_EQ(EntryDataOffset(2) + TRAILER_SIZE, (LONG)bytes.size());
    EXPECT_EQ(EntryDataOffset(9), EntryDataOffset(2));
    EXPECT_TRUE(ArchiveEntryAt(2) == NULL);
}

TEST_F(OpenArchiveTest, EachFailureShowsItsOneMessage) {
    std::string bytes = BuildTwoEntries();
    std::string changed = bytes;
    changed[5] ^= 0x04;  // inside the program image
    fixture::Archive crafted = fixture::Decode(bytes);
    crafted.header.entryCount = 25;
    // Half the file's length lies far beyond the 16 bytes of the trailer read, so the error
    // strikes while the CRC is being taken and is reported as damage.
    std::string readsBefore = std::to_string(bytes.size() / 2);
    fixture::Archive2 second = fixture::EmptyArchive2();
    fixture::Add(&second, "docs\\Read me.txt", 2, "read me");
    fixture::Changes2 manyEntries;
    // Overwrites the entry count in the second format's directory. The case arms a failing third
    // allocation as well: if the reader asked for memory before checking the count, the memory
    // message would appear.
    manyEntries.directory = [](std::string &d) { PutLE32((unsigned char *)&d[HEADER_ENTRY_COUNT], 100000); };
    struct Case {
        const char *what;
        std::string file;  // the setup file's content, or "-" for none at all
        std::string faults;
        const char *text;
        // Whether the file handle is still open after the failure. It is closed again when the
        // file or the two buffers cannot be had, but kept after later failures, and CloseArchive
        // then has to release it.
        bool staysOpen;
    } cases[] = {
        {"no file", "-", "", UnreadableText, false},
        {"15 bytes", bytes.substr(0, 15), "", UnreadableText, false},
        {"a byte changed", changed, "", CorruptText, true},
        {"a byte appended", bytes + "!", "", CorruptText, true},
        {"25 entries", fixture::Encode(crafted), "", CorruptText, true},
        {"read error in the CRC pass", bytes, "read D:\\SETUP.EXE after " + readsBefore + " = fail\n", CorruptText,
         true},
        {"file in use by a writer", bytes, "file D:\\SETUP.EXE = in use\n", UnreadableText, false},
        {"output buffer", bytes, "alloc 1 = fail\n", MemoryText, false},
        {"input buffer", bytes, "alloc 2 = fail\n", MemoryText, false},
        {"entry array", bytes, "alloc 3 = fail\n", MemoryText, true},
        {"second format: entry array", fixture::Encode2(second), "alloc 3 = fail\n", MemoryText, true},
        // The count is refused before any memory is asked for it.
        {"second format: more entries than records", fixture::Encode2(second, manyEntries), "alloc 3 = fail\n",
         CorruptText, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Loading the desktop in each pass starts the fault counts and the list of message boxes
        // afresh, which the check for exactly one box depends on.
        LoadDesktop(c.faults);
        // BuildTwoEntries has already put a setup file in place, so the case without a file has to
        // remove it.
        if (c.file != "-")
            WriteSetup(c.file);
        else
            std::remove(HostPath("d/SETUP.EXE").c_str());
        EXPECT_FALSE(OpenArchive("D:\\SETUP.EXE"));
        ExpectOneSetupError(c.text);
        EXPECT_EQ(archiveReader.archiveFile != HFILE_ERROR, c.staysOpen);
        EXPECT_EQ(ctx.itemCount, 0);
        // Runs after every failure, also where no file was left open, so CloseArchive has to cope
        // with a reader that is only partly set up. It puts the handle back to HFILE_ERROR and the
        // pointers to NULL.
        CloseArchive();
        EXPECT_EQ(archiveReader.archiveFile, HFILE_ERROR);
        EXPECT_TRUE(archiveReader.inputMemory == NULL && archiveReader.outputMemory == NULL);
        EXPECT_TRUE(archiveReader.contents.entries == NULL);
    }
}

// A signed setup file opens as its unsigned self; a read that fails while its
// signature is looked at, or in its CRC pass, is the damage it always was.
TEST_F(OpenArchiveTest, ASignedFileOpensAndItsFailedReadsAreReported) {
    std::string error;
    std::string unsignedPath = support::BuildSetupIn(
        HostPath("pe"), "[Setup]\nProductName = Signed\nGroupName = Tests\nIniFile = SIGNED.INI\n"
                        "DefaultDir = C:\\SIGNED\n[Files]\n",
        support::PeImage(3), "verprobe image", &error);
    ASSERT_EQ(error, "");
    std::string unsignedBytes = support::ReadFile(unsignedPath);
    std::string signedBytes = support::SignByHand(unsignedBytes);
    WriteSetup(signedBytes);
    ASSERT_TRUE(OpenArchive("D:\\SETUP.EXE"));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(archiveReader.contents.trailer.fileLength, unsignedBytes.size());
    // Signing must not shift anything for the caller: the file stands behind the table just as it
    // does with an unsigned setup.
    EXPECT_EQ(_llseek(archiveReader.archiveFile, 0, 1), (LONG)archiveReader.contents.soundOffset);
    CloseArchive();
    // The first look reads the whole small file; the CRC pass comes after it.
    for (size_t readsBefore : {(size_t)100, signedBytes.size() + 16 + 23 + 100}) {
        SCOPED_TRACE(readsBefore);
        // The first count, 100, falls within the first look. The second is larger than the whole
        // file, so it can be reached only when the file is being read again.
        LoadDesktop("read D:\\SETUP.EXE after " + std::to_string(readsBefore) + " = fail\n");
        WriteSetup(signedBytes);
        EXPECT_FALSE(OpenArchive("D:\\SETUP.EXE"));
        ExpectOneSetupError(CorruptText);
        // A corrupt result leaves the file open, so it is closed before the next pass writes the
        // setup file anew.
        CloseArchive();
    }
}

class InstallTableTest : public ReaderDesktop {};

TEST_F(InstallTableTest, SpaceTotalsRoundEachEntryUpToWholeKilobytes) {
    // Index 0 of the space arrays is for common entries, 1 for 16-bit and 2 for 32-bit. Rounding
    // each entry matters: the six common application files hold 2235 bytes, 3 KB if rounded as one
    // sum, but 5 KB entry by entry.
    struct Row {
        const char *name;
        size_t size;
        const char *kinds;  // destination, package, role
    } rows[] = {
        {"zero.txt", 0, "app, common, file"},        // 0 KB
        {"one.txt", 1, "app, common, file"},         // 1 KB
        {"kilo.txt", 1024, "app, common, file"},     // 1 KB
        {"six1.txt", 600, "app, common, file"},      // 1 KB
        {"six2.txt", 600, "app, common, file"},      // 1 KB: rounded on its own
        {"next.dll", 1025, "system, common, file"},  // 2 KB
        {"win.ini", 1, "windows, 32, file"},         // 1 KB
        {"app16.exe", 3000, "app, 16, readme"},      // 3 KB
        {"sys16.dll", 2049, "system, 16, license"},  // 3 KB
        {"lic2.txt", 10, "app, common, license"},    // a later license wins
    };
    std::string files;
    for (const Row &row : rows) {
        Source(row.name, std::string(row.size, 'x'));
        files += std::string(row.name) + ", " + row.kinds + ", \"Item " + row.name + "\", 1996-05-17 14:30:00\n";
    }
    BuildSetup(files);
    ASSERT_TRUE(BuildInstallTable("D:\\SETUP.EXE"));
    EXPECT_EQ(ctx.itemCount, 10);
    EXPECT_EQ(GlobalSize(ctx.itemsMemory), 10 * sizeof(InstallItem)) << "the plan is as long as the table";
    // One term for each common application file in table order; the last is lic2.txt with its 10
    // bytes.
    EXPECT_EQ(ctx.appSpaceKB[0], 0 + 1 + 1 + 1 + 1 + 1);
    EXPECT_EQ(ctx.winSysSpaceKB[0], 2);
    EXPECT_EQ(ctx.winSysSpaceKB[2], 1);
    EXPECT_EQ(ctx.appSpaceKB[1], 3);
    EXPECT_EQ(ctx.winSysSpaceKB[1], 3);
    EXPECT_EQ(ctx.appSpaceKB[2], 0);
    EXPECT_TRUE(ctx.has16BitPackage);
    EXPECT_TRUE(ctx.has32BitPackage);
    EXPECT_EQ(ctx.readmeIndex, 7);
    // sys16.dll at index 8 is a license too, but each later one replaces the index.
    EXPECT_EQ(ctx.licenseIndex, 9);
    EXPECT_STREQ(ctx.items[5].fileName, "NEXT.DLL");
    EXPECT_EQ(ctx.items[5].destination, 1);
    EXPECT_EQ(ctx.items[5].size, 1025);
    EXPECT_STREQ(ctx.items[5].itemTitle, "Item next.dll");
    // Building the table leaves the target path empty; it does not yet combine directory and name.
    EXPECT_STREQ(ctx.items[5].targetPath, "");
    EXPECT_STREQ(ctx.productName, "Reader Test");
    EXPECT_STREQ(ctx.groupName, "Reader Group");
    EXPECT_STREQ(ctx.appDir, "C:\\READER");
    EXPECT_STREQ(ctx.iniFileName, "READER.INI");
    EXPECT_STREQ(ctx.iniPath, "C:\\WINDOWS\\READER.INI");
}

// Each allocation that fails, the plan's own among them, gives setup's memory
// message once and leaves no plan; the next one on is the first that succeeds.
TEST_F(OpenArchiveTest, AnAllocationThatFailsGivesTheMemoryMessageAndNoInstallPlan) {
    Source("a.txt", "a");
    Source("b.txt", "b");
    const std::string bytes = BuildSetup("a.txt, app, common, file, , 1996-05-17 14:30:00\n"
                                         "b.txt, app, common, file, , 1996-05-17 14:30:00\n");
    bool planFailed = false;
    // Fails the first allocation, then the second and so on, until a build needs fewer than n and
    // succeeds. That success is the only regular way out of the loop.
    for (int n = 1;; n++) {
        SCOPED_TRACE(n);
        LoadDesktop("alloc " + std::to_string(n) + " = fail\n");
        WriteSetup(bytes);
        if (BuildInstallTable("D:\\SETUP.EXE")) {
            EXPECT_TRUE(Boxes().empty());
            ASSERT_NE(ctx.items, nullptr);
            EXPECT_STREQ(ctx.items[1].fileName, "B.TXT");
            break;
        }
        ExpectOneSetupError(MemoryText);
        EXPECT_EQ(ctx.items, nullptr);
        planFailed = planFailed || archiveReader.archiveFile != HFILE_ERROR;
        // Bounds the loop, which would otherwise run forever if the build never succeeded.
        ASSERT_LT(n, 8) << "setup allocates a few blocks only";
    }
    EXPECT_TRUE(planFailed) << "the plan's own allocation failed once the archive was open";
}

TEST_F(InstallTableTest, CommonEntriesOnlyMakeNeitherPackage) {
    Source("a.txt", "a");
    BuildSetup("a.txt, windows, common, file, , 1996-05-17 14:30:00\n");
    // Set beforehand, so the test shows that building the table clears both flags and does not
    // merely leave them alone.
    ctx.has16BitPackage = ctx.has32BitPackage = TRUE;
    ASSERT_TRUE(BuildInstallTable("D:\\SETUP.EXE"));
    EXPECT_FALSE(ctx.has16BitPackage);
    EXPECT_FALSE(ctx.has32BitPackage);
    // No readme and no license is -1, since 0 is a valid index.
    EXPECT_EQ(ctx.readmeIndex, -1);
    EXPECT_EQ(ctx.licenseIndex, -1);
    EXPECT_EQ(ctx.winSysSpaceKB[0], 1);
}

// Header texts are copied bounded, whatever the archive holds; a negative
// destination keeps its sign and counts as Windows/System.
TEST_F(InstallTableTest, CopiesTheHeaderBoundedAndWidensTheDestination) {
    Source("a.txt", std::string(2048, 'a'));
    fixture::Archive archive = fixture::Decode(BuildSetup("a.txt, app, 16, file, , 1996-05-17 14:30:00\n"));
    // Fills the fields to their last byte, leaving no closing zero for a copy to stop at.
    std::memset(archive.header.productName, 'P', HEADER_NAME_WIDTH);
    std::memset(archive.header.groupName, 'G', HEADER_NAME_WIDTH);
    std::memset(archive.header.defaultAppDir, 'D', HEADER_DIR_WIDTH);
    // The drive prefix is needed because a default directory that is no full path would be refused
    // before anything is copied.
    std::memcpy(archive.header.defaultAppDir, "C:\\", 3);
    std::memset(archive.header.iniFileName, 0, HEADER_NAME_WIDTH);
    archive.entries[0].destination = -1;
    WriteSetup(fixture::Encode(archive));
    lstrcpyA(ctx.iniPath, "stale");
    ASSERT_TRUE(BuildInstallTable("D:\\SETUP.EXE"));
    // One byte of the 40 is kept for the closing zero, giving 39. The directory likewise keeps 95
    // of its 96: three for "C:\" and 92 letters.
    EXPECT_EQ(std::string(ctx.productName), std::string(39, 'P'));
    EXPECT_EQ(std::string(ctx.groupName), std::string(39, 'G'));
    EXPECT_EQ(std::string(ctx.appDir), "C:\\" + std::string(92, 'D'));
    EXPECT_STREQ(ctx.iniFileName, "");
    // With no INI name the path is rebuilt all the same and ends at the backslash, so the stale
    // text is gone.
    EXPECT_STREQ(ctx.iniPath, "C:\\WINDOWS\\");
    EXPECT_EQ(ctx.items[0].destination, -1);
    // The 2048 bytes make 2 KB under the 16-bit index. Everything but the application directory
    // counts as Windows or System, and -1 falls there too.
    EXPECT_EQ(ctx.winSysSpaceKB[1], 2);
    EXPECT_EQ(ctx.appSpaceKB[1], 0);
}

// The items that stand first for the product: those up to the first item of
// the Windows or System directory, with the application's files and the product
// INI file passed over on the way (the INI file itself never stands first).
// mksetup puts the product INI file before the first such item; each plan's
// table is given in its order, "+" marking a leading item.
TEST_F(InstallTableTest, TheLeadingItemsAreThoseUpToTheFirstPlacedOne) {
    // In the first plan A.EXE leads, READER.INI is passed over, and B.DLL leads and ends the run,
    // so the two after it do not. OTHER.INI is not the product's INI file and ends the run like
    // any other Windows item. READER.INI in the System directory is treated the same way, because
    // only the one in the Windows directory is passed over.
    struct Plan {
        std::vector<std::pair<const char *, const char *>> items;  // name, destination
        const char *table;
    } plans[] = {
        {{{"a.exe", "app"}, {"reader.ini", "windows"}, {"b.dll", "system"}, {"c.exe", "app"}, {"d.dll", "windows"}},
         "A.EXE+ READER.INI B.DLL+ C.EXE D.DLL"},
        {{{"b.dll", "system"}, {"a.exe", "app"}, {"reader.ini", "windows"}}, "READER.INI B.DLL+ A.EXE"},
        {{{"a.exe", "app"}, {"c.exe", "app"}, {"reader.ini", "windows"}}, "A.EXE+ C.EXE+ READER.INI"},
        {{{"a.exe", "app"}, {"other.ini", "windows"}, {"c.exe", "app"}}, "A.EXE+ OTHER.INI+ C.EXE"},
        {{{"reader.ini", "system"}, {"a.exe", "app"}}, "READER.INI+ A.EXE"},
    };
    for (const Plan &plan : plans) {
        std::string files;
        for (const auto &item : plan.items) {
            Source(item.first, item.first);
            files += std::string(item.first) + ", " + item.second + ", common, file, , 1996-05-17 14:30:00\n";
        }
        BuildSetup(files);
        ASSERT_TRUE(BuildInstallTable("D:\\SETUP.EXE"));
        std::string table;
        for (LONG i = 0; i < ctx.itemCount; i++)
            table += std::string(i ? " " : "") + ctx.items[i].fileName + (IsLeadingItem(i) ? "+" : "");
        EXPECT_EQ(table, plan.table);
        // Releases the archive before the next plan's setup file is built and opened under the
        // same name.
        CloseArchive();
    }
}

TEST_F(InstallTableTest, AFailedOpenLeavesNoPlan) {
    // Values of an earlier plan. They have to be gone even though this open fails, so nobody works
    // on with the INI file of another product.
    lstrcpyA(ctx.iniFileName, "OLD.INI");
    lstrcpyA(ctx.iniPath, "C:\\WINDOWS\\OLD.INI");
    ctx.has16BitPackage = TRUE;
    EXPECT_FALSE(BuildInstallTable("D:\\NONE.EXE"));
    EXPECT_STREQ(ctx.iniFileName, "");
    EXPECT_STREQ(ctx.iniPath, "");
    EXPECT_FALSE(ctx.has16BitPackage);
    EXPECT_EQ(ctx.itemCount, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, UnreadableText);
}

}  // namespace
