// The manifest's sources beyond one file: wildcards, a folder taken with its
// tree, long names and folders below the application directory; the names
// that the platform or setup's reader cannot hold, refused at their line; the
// order of what a wildcard or a tree gives; and one target path taken twice.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

#include "tests/support/host_files.h"
#include "tools/mksetup/mksetup.h"

namespace {

const char SetupSection[] =
    "[Setup]\nProductName = Test Product\nGroupName = Tests\nIniFile = SAMPLE.INI\nDefaultDir = C:\\TEST\n[Files]\n";

// files/ has a wildcard's candidates, tree/ a product's folders.
std::string Sources() {
    std::string dir = support::NewDirectory("manifest-tree");
    // Each file holds its own relative path as its content, so its size is the length of that
    // path: files/B.DLL is 11 bytes long. EachFileOfALineTakesItsFields checks sourceSize that
    // way.
    for (const char *name : {"files/a.dll", "files/B.DLL", "files/c.txt", "files/.hidden.dll", "files/sub/d.dll",
                             "files/sample.ini", "tree/readme.txt", "tree/Help/index.htm", "tree/Help/User Guide.pdf",
                             "tree/Help/img/logo.png", "tree/z.txt", "tree/lib/core.dll"})
        support::WriteFile(dir + "/" + name, name);
    // A folder without a file has to be made by itself; the line "empty/" needs it to get the
    // refusal for a folder that holds no file.
    mkdir((dir + "/empty").c_str(), 0755);
    mkdir((dir + "/files/sub.dll").c_str(), 0755);  // a folder that the wildcard matches: not a file, left out
    return dir;
}

// Writes the section and the given lines as the manifest and reads it back. On a refusal the
// message stays in *error and the result is an empty manifest; on success *error is emptied.
// Callers can therefore tell the two apart by the text alone, even with a string that they use
// again.
mksetup::Manifest Read(const std::string &dir, const std::string &files, std::string *error) {
    support::WriteFile(dir + "/manifest.ini", SetupSection + files);
    mksetup::Manifest manifest;
    if (!mksetup::ReadManifest(dir + "/manifest.ini", &manifest, error)) return mksetup::Manifest();
    error->clear();
    return manifest;
}

// The entries as "DESTINATION:PATH" joined by blanks, each source named after '<' when it is not the path.
std::string Listing(const mksetup::Manifest &manifest, const std::string &dir) {
    // Entries are joined by " | " and each one shows its source after " < ", as in "2:Z.TXT <
    // tree/z.txt". The source has to begin with dir and a slash, which are cut off; a source
    // shorter than that would make substr throw.
    std::string listing;
    for (const mksetup::ManifestEntry &entry : manifest.entries)
        listing += (listing.empty() ? "" : " | ") + std::to_string(entry.destination) + ":" + entry.fileName + " < " +
                   entry.source.substr(dir.size() + 1);
    return listing;
}

// The number before the colon is the destination: 0 for windows, 1 for system, 2 for app. A
// wildcard compares without regard to case, so *.dll finds B.DLL too, and it passes over
// .hidden.dll unless the pattern itself starts with a dot.
TEST(ManifestTree, WildcardsFoldersAndLongNames) {
    std::string dir = Sources();
    // Byte order puts capitals before small letters. In tree/Help that gives "User Guide.pdf" (U
    // is 0x55), then img, then index.htm, since 'm' comes before 'n'. Names written in UTF-8
    // become Windows-1252: the bytes C3 A9 in the manifest turn into the single byte E9.
    struct Case {
        std::string files;
        std::string entries;
    } cases[] = {
        // Sorted by the host's bytes: B.DLL before a.dll; hidden files and folders stay out.
        {"files/*.dll, system, 32, file, \n", "1:B.DLL < files/B.DLL | 1:A.DLL < files/a.dll"},
        {"files/?.dll, app\\plugins/audio, 32, file, \n",
         "2:plugins\\audio\\B.DLL < files/B.DLL | 2:plugins\\audio\\A.DLL < files/a.dll"},
        {"files/.*, app, 32, file, \n", "2:.hidden.dll < files/.hidden.dll"},
        {"files/*.t?t, APP\\Docs, 32, file, \n", "2:Docs\\C.TXT < files/c.txt"},
        // A tree, name by name: a file and a folder side by side sort by their names.
        {"tree/, app, 32, file, \n",
         "2:Help\\User Guide.pdf < tree/Help/User Guide.pdf | 2:Help\\img\\LOGO.PNG < tree/Help/img/logo.png | "
         "2:Help\\INDEX.HTM < tree/Help/index.htm | 2:lib\\CORE.DLL < tree/lib/core.dll | "
         "2:README.TXT < tree/readme.txt | 2:Z.TXT < tree/z.txt"},
        {"tree/Help\\, app\\Sample Docs, 32, file, \n",
         "2:Sample Docs\\User Guide.pdf < tree/Help/User Guide.pdf | "
         "2:Sample Docs\\img\\LOGO.PNG < tree/Help/img/logo.png | 2:Sample Docs\\INDEX.HTM < tree/Help/index.htm"},
        // An 8.3 name in upper case, a long one as written, in any destination.
        {"files/c.txt, app, 32, file, , name=Read Me First.txt\n", "2:Read Me First.txt < files/c.txt"},
        {"files/c.txt, windows, 32, file, , name=Sample Settings.ini\n", "0:Sample Settings.ini < files/c.txt"},
        {"files/c.txt, app, 32, file, , name=ReadMe.txt\n", "2:README.TXT < files/c.txt"},
        // The product INI file still comes before the counted files.
        {"files/*.dll, system, 32, file, \nfiles/*.ini, windows, common, file, \n",
         "0:SAMPLE.INI < files/sample.ini | 1:B.DLL < files/B.DLL | 1:A.DLL < files/a.dll"},
        {"files/c.txt, app, 32, file, , name=caf\xC3\xA9.txt\n", "2:caf\xE9.txt < files/c.txt"},
        // Only a counted file's name becomes a key of the product INI file.
        {"files/c.txt, app\\a=b;c, 32, file, , name=x=y;z.txt\n", "2:a=b;c\\x=y;z.txt < files/c.txt"},
    };
    // The sources are only read, so one directory serves the whole table while Read replaces the
    // manifest for each case. After a refusal the listing is empty, so both checks fail and the
    // first shows the message.
    for (const Case &c : cases) {
        std::string error;
        mksetup::Manifest manifest = Read(dir, c.files, &error);
        EXPECT_EQ(error, "") << c.files;
        EXPECT_EQ(Listing(manifest, dir), c.entries) << c.files;
    }
}

// Every file of a line gets the line's fields; without a date each its own time.
TEST(ManifestTree, EachFileOfALineTakesItsFields) {
    std::string dir = Sources();
    // 315532800 is the first second of 1980 in UTC, and one day more gives 1980-01-02. B.DLL gets
    // this time while a.dll keeps the time at which the test wrote it.
    struct utimbuf older = {315532800 + 86400, 315532800 + 86400};  // 1980-01-02
    ASSERT_EQ(utime((dir + "/files/B.DLL").c_str(), &older), 0);
    std::string error;
    // The line uses a number for the role and a folder below the application directory, so that
    // values other than the plain ones have to reach both files. Package 16 is stored as 1, and
    // role 7 stays 7.
    mksetup::Manifest manifest = Read(dir, "files/*.dll, app\\x, 16, 7, \"Tool\"\n", &error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(manifest.entries.size(), 2u);
    for (const mksetup::ManifestEntry &entry : manifest.entries) {
        EXPECT_EQ(entry.destination, 2);
        EXPECT_EQ(entry.package, 1);
        EXPECT_EQ(entry.role, 7);
        EXPECT_EQ(entry.title, "Tool");
        // Both entries carry the number of the one line they came from, so a later message about
        // either file can point to it.
        EXPECT_EQ(entry.line, 7);
        EXPECT_EQ(entry.sourceSize, entry.source.size() - dir.size() - 1);
    }
    // Entry 0 is B.DLL because capitals sort first. A DOS date is years since 1980 shifted by 9,
    // month shifted by 5, and day: 0, 1 and 2 give 34.
    EXPECT_EQ(manifest.entries[0].dosDate, (0 << 9) | (1 << 5) | 2);
    EXPECT_NE(manifest.entries[1].dosDate, manifest.entries[0].dosDate);
    // A date on the line goes to both files and overrides B.DLL's own time of 1980. A refused
    // manifest would come back empty, so the size check below also catches a failed read.
    manifest = Read(dir, "files/*.dll, app, 32, file, , 1999-12-31 23:59:58\n", &error);
    ASSERT_EQ(manifest.entries.size(), 2u);
    for (const mksetup::ManifestEntry &entry : manifest.entries) EXPECT_EQ(entry.dosDate, (19 << 9) | (12 << 5) | 31);
}

// The same tree gives the same table whatever order its files were made in.
TEST(ManifestTree, ATreeGivesOneOrder) {
    std::vector<std::string> names;
    // Since 101 is a prime and i stays below it, i * 37 % 101 gives no number twice, and the
    // numbers do not rise with i. The first names are d0/f0, d1/f37, d2/f74, d3/f10 and d0/f47, so
    // the order of creation differs from the order of names.
    for (int i = 0; i < 40; i++) names.push_back("d" + std::to_string(i % 4) + "/f" + std::to_string(i * 37 % 101));
    std::string listings[2];
    for (int pass = 0; pass < 2; pass++) {
        std::string dir = support::NewDirectory("manifest-order");
        // The second pass makes the same files from the last to the first, so a table that
        // followed the order in which the host lists a folder could differ between the passes.
        for (size_t i = 0; i < names.size(); i++)
            support::WriteFile(dir + "/t/" + names[pass == 0 ? i : names.size() - 1 - i], "x");
        std::string error;
        mksetup::Manifest manifest = Read(dir, "t/, app, 32, file, \n", &error);
        ASSERT_EQ(error, "");
        // The installed name is collected, not the source, so the directory of each pass has no
        // part in the comparison.
        for (const mksetup::ManifestEntry &entry : manifest.entries) listings[pass] += entry.fileName + " ";
    }
    EXPECT_EQ(listings[0], listings[1]);
    // Equality alone would not show which order it is. In d0 the numbers are 0, 47, 94, 40, 87,
    // 33, 80, 26, 73 and 19, so the sorted names begin with f0, f19 and f26, which take 6 + 7 + 7
    // = 20 characters here.
    EXPECT_EQ(listings[0].substr(0, 20), "d0\\F0 d0\\F19 d0\\F26 ");
}

TEST(ManifestTree, NamesThatCannotBeHeldAreRefusedAtTheirLine) {
    std::string dir = Sources();
    support::WriteFile(dir + "/devices/ok.txt", "ok");
    // The device name stands one folder deeper, beside an acceptable file above it, so the refusal
    // shows that names are checked throughout the tree. An extension does not help: aux.txt is
    // refused as AUX.TXT, the name it would be installed under.
    support::WriteFile(dir + "/devices/sub/aux.txt", "aux");
    // The host allows '?', ':' and a backslash in a file's name, so such names can reach the table
    // from a folder without being written in the manifest. They have to meet the same rules as a
    // name given with name=.
    support::WriteFile(dir + "/odd/we?rd.txt", "odd");
    support::WriteFile(dir + "/colon/a:b.txt", "colon");
    support::WriteFile(dir + "/own/zlask.ini", "own");
    support::WriteFile(dir + "/slash/a\\b.txt", "a backslash in a name of the host");
    symlink((dir + "/tree").c_str(), (dir + "/loop").c_str());
    support::WriteFile(dir + "/linked/a.txt", "a");
    // The link points to the folder that holds it, so a walk that followed it would come back to
    // the same files again and again. The refusal names the link and the folder that was asked
    // for.
    symlink((dir + "/linked").c_str(), (dir + "/linked/back").c_str());
    std::string f = "files/c.txt, ";
    // With 200 characters for the folder and one for the backslash, a name of 59 makes a path of
    // 260, one too many. The same folder with a name of 58 makes 259, which the end of this test
    // expects to be taken.
    std::string longFolder(200, 'f');
    // Each case is one line of [Files]. A slash at the end of the source asks for a folder, which
    // is why "files/c.txt/" is refused as not being one. A control character is shown in the
    // message as \x01, not as the raw byte.
    struct Case {
        std::string line;
        std::string refusal;  // after "manifest.ini:7: "
    } cases[] = {
        {"files/*.exe, app, 32, file, \n", "'" + dir + "/files/*.exe' matches no file"},
        {"empty/, app, 32, file, \n", "folder '" + dir + "/empty' holds no file"},
        {"gone/, app, 32, file, \n", "cannot read folder '" + dir + "/gone': No such file or directory"},
        {"files/c.txt/, app, 32, file, \n", "cannot read folder '" + dir + "/files/c.txt': it is not a folder"},
        {"linked/, app, 32, file, \n",
         "'" + dir + "/linked/back' in folder '" + dir + "/linked' is a link to a folder"},
        {"tree/, system, 32, file, \n", "'Help/User Guide.pdf': the Windows and System directories take no folders"},
        {f + "system\\x, 32, file, \n", "destination 'system\\x': the Windows and System directories take no folders"},
        {f + "windows/x, 32, file, \n", "destination 'windows/x': the Windows and System directories take no folders"},
        {f + "app\\..\\x, 32, file, \n", "folder name '..' holds '..'"},
        {f + "app\\con, 32, file, \n", "folder name 'con' is a device name"},
        {f + "app\\Lpt1.txt, 32, file, \n", "folder name 'Lpt1.txt' is a device name"},
        {f + "app\\a:b, 32, file, \n", "folder name 'a:b' holds a colon"},
        {f + "app\\x.\\y, 32, file, \n", "folder name 'x.' ends in a dot or a blank"},
        {f + "app\\x \\y, 32, file, \n", "folder name 'x ' ends in a dot or a blank"},
        {f + "app\\\\x, 32, file, \n", "an empty folder name"},
        {f + "app\\, 32, file, \n", "an empty folder name"},
        {f + "app\\a*b, 32, file, \n", "folder name 'a*b' holds one of * ? \" < > | [ ]"},
        {f + "app\\a\x01, 32, file, \n", "folder name 'a\\x01' holds a control character"},
        {f + "app\\" + std::string(256, 'n') + ", 32, file, \n",
         "folder name '" + std::string(256, 'n') + "' is longer than 255 characters"},
        {f + "app, 32, file, , name=a<b.txt\n", "file name 'a<b.txt' holds one of * ? \" < > | [ ]"},
        {f + "app, 32, file, , name=a|b.txt\n", "file name 'a|b.txt' holds one of * ? \" < > | [ ]"},
        {f + "app, 32, file, , name=a\"b.txt\n", "file name 'a\"b.txt' holds one of * ? \" < > | [ ]"},
        {f + "app, 32, file, , name=Notes.txt.\n", "file name 'Notes.txt.' ends in a dot or a blank"},
        {f + "app\\docs, 32, file, , name=zlinstal.log\n", "file name 'ZLINSTAL.LOG' is one of setup's own files"},
        {f + "windows, 32, file, , name=Settings=old.ini\n", "file name 'Settings=old.ini' holds '=' or ';'"},
        {f + "app, 32, file, , name=" + std::string(256, 'n') + "\n",
         "file name '" + std::string(256, 'n') + "' is longer than 255 characters"},
        {f + "app\\" + longFolder + ", 32, file, , name=" + std::string(59, 'n') + "\n",
         "path '" + longFolder + "\\" + std::string(59, 'n') + "' is longer than 259 characters"},
        {f + "app, 32, file, , name=\xE6\x97\xA5.txt\n",
         "file name '\xE6\x97\xA5.txt' holds '\xE6\x97\xA5' (U+65E5), a character that Windows-1252, the code page of "
         "the archive's texts, does not have"},
        {"devices/, app, 32, file, \n", "file name 'AUX.TXT' is a device name"},
        {"odd/, app\\x, 32, file, \n", "file name 'we?rd.txt' holds one of * ? \" < > | [ ]"},
        {"colon/, app, 32, file, \n", "file name 'a:b.txt' holds a colon"},
        {"own/, app, 32, file, \n", "file name 'ZLASK.INI' is one of setup's own files"},
        {"slash/, app, 32, file, \n", "file name 'a\\b.txt' holds a path separator"},
        {"files/*.dll, app, 32, file, , name=X.DLL\n", "name= names one file, not the files of a folder or a wildcard"},
        {"tree/, app, 32, file, , name=X.DLL\n", "name= names one file, not the files of a folder or a wildcard"},
    };
    // The manifest that Read returns is of no interest here. The whole message is compared, so the
    // path, the line and the quoted name must be right as well as the reason.
    for (const Case &c : cases) {
        std::string error;
        Read(dir, c.line, &error);
        EXPECT_EQ(error, dir + "/manifest.ini:7: " + c.refusal) << c.line;
    }
    // A path of exactly 259 characters is taken.
    std::string error;
    Read(dir, f + "app\\" + longFolder + ", 32, file, , name=" + std::string(58, 'n') + "\n", &error);
    EXPECT_EQ(error, "");
}

// One target path twice, as the platform compares names (the same package, or
// one of them common), and a file in the place of another entry's folder.
TEST(ManifestTree, OneTargetTwiceIsRefused) {
    std::string dir = Sources();
    // Names clash when they differ only in case, which holds for accented letters too: Café.ini
    // and CAFÉ.INI are one target. Entries for 16 and 32 do not clash with each other, but a
    // common entry clashes with either. The later of two lines is blamed and the earlier one is
    // named in brackets.
    struct Case {
        std::string files;
        std::string refusal;  // after the manifest's path; "" when it builds
    } cases[] = {
        {"files/*.dll, app, 32, file, \nfiles/c.txt, app, 32, file, , name=a.dll\n",
         ":8: A.DLL goes into the application directory twice (line 7 installs it too): leave one out, or give one "
         "another name with name=NAME"},
        {"files/c.txt, app, 32, file, , name=Read Me.txt\nfiles/a.dll, app, common, file, , name=READ ME.TXT\n",
         ":8: READ ME.TXT goes into the application directory twice (line 7 installs it too): leave one out, or give "
         "one another name with name=NAME"},
        {"tree/, app\\docs, 32, file, \nfiles/c.txt, app\\DOCS\\help, 32, file, , name=index.htm\n",
         ":8: DOCS\\help\\INDEX.HTM goes into the application directory twice (line 7 installs it too): leave one out, "
         "or give one another name with name=NAME"},
        {"files/c.txt, windows, 32, file, , name=Caf\xC3\xA9.ini\nfiles/a.dll, windows, 32, file, , "
         "name=CAF\xC3\x89.INI\n",
         ":8: CAF\xC3\x89.INI goes into the Windows directory twice (line 7 installs it too): leave one out, or give "
         "one "
         "another name with name=NAME"},
        {"files/c.txt, app, 32, file, , name=help\ntree/, app, 32, file, \n",
         ":8: 'Help' in the application directory is a folder of 'Help\\User Guide.pdf' and the file of line 7: "
         "rename one of them"},
        {"files/c.txt, app\\x\\y, 32, file, \nfiles/c.txt, app, 32, file, , name=X\n",
         ":7: 'x' in the application directory is a folder of 'x\\y\\C.TXT' and the file of line 8: rename one of "
         "them"},
        // The first entry of the table with an earlier twin is blamed, whatever its name.
        {"files/c.txt, app, 32, file, , name=a.txt\nfiles/c.txt, app, 32, file, , name=b.txt\n"
         "files/c.txt, app, 32, file, , name=b.txt\nfiles/c.txt, app, 32, file, , name=a.txt\n",
         ":9: B.TXT goes into the application directory twice (line 8 installs it too): leave one out, or give one "
         "another name with name=NAME"},
        // A twin of another package does not count, a common one after it does.
        {"files/c.txt, app, 16, file, \nfiles/c.txt, app, 32, file, \nfiles/c.txt, app, common, file, \n",
         ":9: C.TXT goes into the application directory twice (line 7 installs it too): leave one out, or give one "
         "another name with name=NAME"},
        {"files/*.dll, app, 16, file, \nfiles/*.dll, app, 32, file, \n", ""},
        {"files/c.txt, app\\x, 32, file, \nfiles/c.txt, system, 32, file, , name=X\n", ""},
    };
    for (const Case &c : cases) {
        std::string error;
        mksetup::Manifest manifest = Read(dir, c.files, &error);
        // The manifest has to be read without a refusal first, as the clash is found by a separate
        // step over the finished table. With error empty at this point, a text in it afterwards
        // comes from CheckInstallable.
        ASSERT_EQ(error, "") << c.files;
        mksetup::CheckInstallable(manifest, &error);
        EXPECT_EQ(error, c.refusal.empty() ? "" : dir + "/manifest.ini" + c.refusal) << c.files;
    }
}

}  // namespace
