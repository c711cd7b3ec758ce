// Whole copy passes: every file of the chosen package in its directory with its
// content and stored time, the shared-file counts, the uninstall log, and runs
// repeated over an earlier installation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_copy_support.h"
#include "tests/support/picture.h"

namespace {

using support::File;
using support::NoiseBytes;
using support::Product;
using support::ProductFile;
using support::RunResult;
using support::Sandbox;

// Text with LF line ends turned into CR LF, as the log is written.
std::string Crlf(const std::string &text) {
    std::string out;
    for (char c : text) {
        // The carriage return goes in ahead of the newline, so "a\nb" becomes "a\r\nb". The input
        // has to use bare LF: text that already holds CR LF would come out with two carriage
        // returns per line.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// One file of each destination, one of each package, a license, and a program
// larger than two output chunks.
Product CopyProduct() {
    Product product;
    ProductFile license = File("LICENSE.TXT", "You may use this.\r\n", "app");
    license.role = "license";
    // The order of these entries matters: the tests expect the log's FILE lines and the progress
    // snapshots in the same order. The runs install the "32" and "common" entries and those given
    // no package, and leave out the "16" entry.
    product.files = {
        license,
        File("SAMPLE.EXE", NoiseBytes(150000, 7), "app", "32", "Sample Program", "1997-02-03 04:05:06"),
        File("SAMPLE16.EXE", "a 16-bit program", "app", "16", "Sample 16"),
        File("SAMPLE.HLP", "help text\n", "app"),
        File("SAMPLE.INF", "[inf]\n", "windows"),
        File("SAMPLE.DLL", NoiseBytes(70000, 3), "system", "common", "", "1998-12-31 23:59:58"),
    };
    return product;
}

struct Placed {
    const char *name;
    const char *hostDir;  // below the sandbox
};

// Where a run into C:\MY APP puts each installed entry of CopyProduct. SAMPLE16.EXE is missing
// because its package is not the one installed; a test checks separately that it is absent.
const Placed kPlaced[] = {
    {"LICENSE.TXT", "c/MY APP"}, {"SAMPLE.EXE", "c/MY APP"},         {"SAMPLE.HLP", "c/MY APP"},
    {"SAMPLE.INF", "c/WINDOWS"}, {"SAMPLE.DLL", "c/WINDOWS/SYSTEM"},
};

// Returns a reference into the product passed in, so that product must outlive the result. An
// unknown name is recorded as a test failure, and the first entry is returned only to give the
// caller something valid, which needs a product with at least one file.
const ProductFile &Source(const Product &product, const std::string &name) {
    for (const ProductFile &file : product.files)
        if (file.name == name) return file;
    ADD_FAILURE() << "no file " << name;
    return product.files[0];
}

using support::Picture;

Picture ReadSnapshot(const std::string &hostPath) { return support::ReadPicture(hostPath); }

// The segmented bars on the screen, top to bottom: rows of 20 equal segments with
// 2 black pixels after each, read as B (blue), G (green), g (dark grey) and ?.
std::vector<std::string> BarsOn(const Picture &picture) {
    const uint32_t black = 0;
    std::vector<std::string> bars;
    std::string last;
    for (int y = 0; y < picture.height; y++) {
        std::string row;
        for (int x = 1; x < picture.width && row.empty(); x++) {
            // A bar can start only at a coloured pixel with black on its left, which is why the
            // scan begins at column 1. Starting at a later segment of the same bar does no harm:
            // from the second one only 19 segments remain, and the row is dropped.
            if (picture.At(x, y) == black || picture.At(x - 1, y) != black) continue;
            std::string segments;
            int at = x;
            int length = -1;
            while ((int)segments.size() < 20 && at < picture.width) {
                uint32_t colour = picture.At(at, y);
                int l = 0;
                while (at + l < picture.width && picture.At(at + l, y) == colour) l++;
                // The first segment sets the length that the other 19 must match; -1 means none
                // has been read yet. The width test comes before the two pixel reads, so they stay
                // inside the picture, while a gap that ends exactly at the right edge still
                // counts.
                if (colour == black || (length >= 0 && l != length) || at + l + 2 > picture.width ||
                    picture.At(at + l, y) != black || picture.At(at + l + 1, y) != black)
                    break;
                length = l;
                segments += colour == 0x0000FF ? 'B' : colour == 0x00FF00 ? 'G' : colour == 0x404040 ? 'g' : '?';
                at += l + 2;
            }
            if (segments.size() == 20) row = segments;
        }
        // A bar is many rows high: count it once.
        if (!row.empty() && row != last) bars.push_back(row);
        // An empty row is remembered too, so two bars with the same pattern are counted separately
        // as long as at least one row without a bar lies between them.
        last = row;
    }
    return bars;
}

// The expected reading of one bar: Lit('G', 13) is 13 G followed by 7 g. The count must lie
// between 0 and 20, since the unlit part is 20 minus it.
std::string Lit(char colour, int lit) { return std::string(lit, colour) + std::string(20 - lit, 'g'); }

class CopyPass : public ::testing::Test {
protected:
    // Installs the product into C:\MY APP, with the given user rules added to the usual desktop,
    // and checks the exit code before handing back the run. The System directory is given in mixed
    // case so that the log can show it upper-cased.
    RunResult Run(const Product &product, const std::vector<std::string> &rules = {}) {
        support::DesktopFile desktop = support::UsualDesktop("C:\\MY APP");
        for (const std::string &rule : rules) desktop.User(rule);
        desktop.Desktop("system", "C:\\Windows\\System");
        RunResult run = sandbox.Install(product, desktop);
        EXPECT_EQ(run.transcript.ExitCode(), 0) << run.errors << run.transcript.Dump();
        return run;
    }
    // One disk for the whole test: a second Run in the same test finds what the first left behind.
    // googletest builds a new fixture for each test, so nothing carries over between tests.
    Sandbox sandbox;
};

TEST_F(CopyPass, InstallsEveryFileOfThePackageWithItsStoredTime) {
    Product product = CopyProduct();
    RunResult run = Run(product);
    EXPECT_EQ(run.transcript.BoxLines(),
              (std::vector<std::string>{"Create Query|C:\\MY APP does not exist.\nCreate directory?",
                                        "Setup Completed|Sample Product successfully installed."}));
    for (const Placed &placed : kPlaced) {
        SCOPED_TRACE(placed.name);
        const ProductFile &source = Source(product, placed.name);
        std::string relative = std::string(placed.hostDir) + "/" + placed.name;
        ASSERT_TRUE(sandbox.Exists(relative));
        // The times before the content: reading the file may move its access time.
        long long stored = support::UtcSeconds(source.date);
        support::HostTimes times = support::TimesOf(sandbox.Host(relative));
        EXPECT_EQ(times.modified, stored);
        EXPECT_EQ(times.accessed, stored);
        // The creation time is looked up by the path below drive C, so the leading "c/" is cut
        // off.
        EXPECT_EQ(sandbox.CreationSeconds(relative.substr(2)), stored);
        EXPECT_EQ(sandbox.Read(relative), source.content);
    }
    EXPECT_FALSE(sandbox.Exists("c/MY APP/SAMPLE16.EXE"));
    // The exact listing also proves that no temporary file stays behind and that the log is the
    // only addition to the product's own files.
    EXPECT_EQ(sandbox.List("c/MY APP"),
              (std::vector<std::string>{"LICENSE.TXT", "SAMPLE.EXE", "SAMPLE.HLP", "ZLINSTAL.LOG"}));
}

// Each file's last progress report reaches its size, and the bars show it: at the
// overall report that ends a file, its bar is full and the overall bar lights the
// share of the whole package done.
TEST_F(CopyPass, ProgressReachesEachFileAndTheBarsShowIt) {
    Product product = CopyProduct();
    std::vector<std::string> rules;
    std::vector<int> overallLit;
    long long done = 0;
    long long totalKB = 0;
    // The total is rounded up to whole KB file by file: 1 + 147 + 1 + 1 + 69 = 219 for this
    // product. The 16-bit program is not copied, so it must not count.
    for (const ProductFile &file : product.files)
        if (file.package != "16") totalKB += ((long long)file.content.size() + 1023) / 1024;
    for (const ProductFile &file : product.files) {
        if (file.package == "16") continue;
        done += (long long)file.content.size();
        // The rule fires on the first overall report with this byte count. The next file starts by
        // reporting the same count again, after its own bar has gone back to 0, so a later match
        // would show an empty file bar.
        rules.push_back("on command 1015 " + std::to_string(done) + " #1 : snapshot \"" + file.name + "\"");
        // Rounds to the nearest of 20 segments in integers, by doubling, adding one and halving.
        // After SAMPLE.EXE 150019 bytes are done, which is 146 whole KB: 2 * 146 * 20 / 219 is 26,
        // and (26 + 1) / 2 gives 13. At the end 214 KB give 39, hence 20, although 214 is below
        // the total of 219.
        overallLit.push_back((int)((2 * (done / 1024) * 20 / totalKB + 1) / 2));
    }
    // The largest file has 150000 bytes, so this rule should stay silent. If a report did go one
    // byte past the end, the extra snapshot would break the checks on the count and the names
    // below.
    rules.push_back("on command 1014 150001 : snapshot \"past the end\"");
    RunResult run = Run(product, rules);
    std::vector<const support::Event *> snapshots = run.transcript.All("user");
    std::vector<std::string> names;
    size_t k = 0;
    for (const support::Event *action : snapshots) {
        if (action->Text("action") != "snapshot") continue;
        names.push_back(action->Text("name"));
        ASSERT_LT(k, overallLit.size());
        SCOPED_TRACE(action->Text("name"));
        EXPECT_EQ(BarsOn(ReadSnapshot(action->Text("file"))),
                  (std::vector<std::string>{Lit('B', 20), Lit('G', overallLit[k])}));
        k++;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"LICENSE.TXT", "SAMPLE.EXE", "SAMPLE.HLP", "SAMPLE.INF", "SAMPLE.DLL"}));
    EXPECT_EQ(overallLit.back(), 20);
}

TEST_F(CopyPass, CountsWindowsAndSystemFilesAndLogsTheRun) {
    // Counts are kept only for files in the Windows and System directories, under the file name
    // with its dot turned into an underscore. The number in each FILE line of the log refers to
    // the DIR line with the same number.
    RunResult run = Run(CopyProduct());
    const std::string counter = sandbox.Read("c/WINDOWS/ZLASK.INI");
    const std::string own = sandbox.Read("c/WINDOWS/SAMPLE.INI");
    EXPECT_EQ(support::IniValue(counter, "WinCnt", "SAMPLE_INF"), "1");
    EXPECT_EQ(support::IniValue(counter, "WinSysCnt", "SAMPLE_DLL"), "1");
    EXPECT_EQ(support::IniValue(own, "WinCnt", "SAMPLE_INF"), "1");
    EXPECT_EQ(support::IniValue(own, "WinSysCnt", "SAMPLE_DLL"), "1");
    for (const char *key : {"SAMPLE_EXE", "SAMPLE_HLP", "LICENSE_TXT"}) {
        EXPECT_EQ(support::IniValue(counter, "WinCnt", key), "") << key;
        EXPECT_EQ(support::IniValue(counter, "WinSysCnt", key), "") << key;
    }
    // Blanks become underscores in the APP line only; the System directory was
    // upper-cased before the copy.
    EXPECT_EQ(sandbox.Read("c/MY APP/ZLINSTAL.LOG"), Crlf("# new install run\n"
                                                          "APP Sample_Product\n"
                                                          "DIR 0 C:\\WINDOWS\n"
                                                          "DIR 1 C:\\WINDOWS\\SYSTEM\n"
                                                          "DIR 2 C:\\MY APP\n"
                                                          "INIFILE SAMPLE.INI\n"
                                                          "FILE 2 LICENSE.TXT \"\"\n"
                                                          "FILE 2 SAMPLE.EXE \"Sample Program\"\n"
                                                          "FILE 2 SAMPLE.HLP \"\"\n"
                                                          "FILE 0 SAMPLE.INF \"\"\n"
                                                          "FILE 1 SAMPLE.DLL \"\"\n"
                                                          "END\n"));
}

TEST_F(CopyPass, ARepeatedRunLeavesInstalledFilesAndCountsAsTheyWere) {
    Product product = CopyProduct();
    Run(product);
    const std::string counter = sandbox.Read("c/WINDOWS/ZLASK.INI");
    const std::string own = sandbox.Read("c/WINDOWS/SAMPLE.INI");
    support::HostTimes windowsFile = support::TimesOf(sandbox.Host("c/WINDOWS/SAMPLE.INF"));
    support::HostTimes systemFile = support::TimesOf(sandbox.Host("c/WINDOWS/SYSTEM/SAMPLE.DLL"));
    // The log and the counts have to be read before the second run, which appends to the log and
    // could change the counts.
    const std::string firstLog = sandbox.Read("c/MY APP/ZLINSTAL.LOG");

    RunResult again = Run(product);
    // The directory exists now: nothing is asked before the copy.
    EXPECT_EQ(again.transcript.FirstBox("Create Query"), nullptr);
    // Identical Windows and System directory copies are not touched at all.
    support::HostTimes windowsAfter = support::TimesOf(sandbox.Host("c/WINDOWS/SAMPLE.INF"));
    support::HostTimes systemAfter = support::TimesOf(sandbox.Host("c/WINDOWS/SYSTEM/SAMPLE.DLL"));
    // Content alone could not tell an untouched file from one replaced by an equal copy. A
    // replacement put in place by a rename would bring another inode.
    EXPECT_EQ(windowsAfter.inode, windowsFile.inode);
    EXPECT_EQ(windowsAfter.changed, windowsFile.changed);
    EXPECT_EQ(systemAfter.inode, systemFile.inode);
    EXPECT_EQ(systemAfter.changed, systemFile.changed);
    // Application files come out as they were.
    for (const char *name : {"LICENSE.TXT", "SAMPLE.EXE", "SAMPLE.HLP"}) {
        std::string relative = std::string("c/MY APP/") + name;
        EXPECT_EQ(sandbox.Read(relative), Source(product, name).content) << name;
        EXPECT_EQ(support::TimesOf(sandbox.Host(relative)).modified, support::UtcSeconds(Source(product, name).date))
            << name;
    }
    EXPECT_EQ(sandbox.Read("c/WINDOWS/ZLASK.INI"), counter);
    EXPECT_EQ(sandbox.Read("c/WINDOWS/SAMPLE.INI"), own);
    // The second run adds a complete section of its own after the first, identical to it because
    // the product and the directories are the same.
    EXPECT_EQ(sandbox.Read("c/MY APP/ZLINSTAL.LOG"), firstLog + firstLog);
}

TEST_F(CopyPass, ASecondProductSharingASystemFileRaisesItsCount) {
    Run(CopyProduct());
    Product other;
    other.productName = "Other";
    other.iniFile = "OTHER.INI";
    other.files = {File("OTHER.EXE", "other", "app", "32"),
                   File("SAMPLE.DLL", NoiseBytes(70000, 3), "system", "common", "", "1998-12-31 23:59:58")};
    // The library has the same bytes and stored time as the one already installed, so the count
    // must rise for the new product even though the file itself is nothing new.
    Run(other);
    EXPECT_EQ(support::IniValue(sandbox.Read("c/WINDOWS/ZLASK.INI"), "WinSysCnt", "SAMPLE_DLL"), "2");
    // A product's own INI file holds the count as it stood when that product was installed: the
    // newcomer records 2, while the earlier product's file still says 1.
    EXPECT_EQ(support::IniValue(sandbox.Read("c/WINDOWS/OTHER.INI"), "WinSysCnt", "SAMPLE_DLL"), "2");
    EXPECT_EQ(support::IniValue(sandbox.Read("c/WINDOWS/SAMPLE.INI"), "WinSysCnt", "SAMPLE_DLL"), "1");
    EXPECT_EQ(support::IniValue(sandbox.Read("c/WINDOWS/ZLASK.INI"), "WinCnt", "SAMPLE_INF"), "1");
}

}  // namespace
