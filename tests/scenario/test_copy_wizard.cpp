// The license and Windows check dialogs: the license text as shown, a license
// that cannot be read, and what each Windows version is told and allowed.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "archive/format.h"
#include "tests/archive/setup_fixture.h"
#include "test_copy_support.h"
#include "archive/exit_codes.h"

namespace {

using copytest::kCompleted;
using copytest::kNotInstalled;
using support::File;

// Runs a whole setup in a sandbox for each case and judges it by the transcript of dialogs, boxes
// and control texts and by the files left on the sandbox's disk. Table functions feed
// parameterized suites, and TextsOf fetches what a dialog displayed. Cases with a good archive go
// through Install in one step. The unreadable license cases build the setup file first, let
// DamageLicenseStream or ChangeDeclaredSize alter it where the case asks for that, and only then
// run it.
const char kCannotRead[] =
    "Setup Error|Cannot read the license file.\nThis SETUP program is invalid,\nplease try again or re-download.";

// The archive helpers below find this entry by the name LICENSE.TXT, so renaming it here means
// changing them too.
support::ProductFile License(const std::string &text) {
    support::ProductFile license = File("LICENSE.TXT", text, "app");
    license.role = "license";
    return license;
}

// The texts that the run set on one control of the first dialog of a template;
// id 0 is the dialog's caption.
std::vector<std::string> TextsOf(const support::Transcript &transcript, const std::string &templateName, int id) {
    const support::Event *dialog = transcript.Dialog(templateName);
    // A dialog that never opened gives an empty list, just like a control that was never set.
    // Callers must therefore assert that the list is not empty before they take back().
    if (!dialog) return {};
    return transcript.ControlTexts(dialog->Number("hwnd"), id);
}

struct LicenseTextCase {
    const char *what;
    std::string text;
    std::string shown;
};

// GoogleTest prints a failing parameter through this operator, so the report carries the label and
// not the control characters of the text.
std::ostream &operator<<(std::ostream &out, const LicenseTextCase &c) { return out << c.what; }

// Only the tail is cut, back to the last character from 33 to 126. In the last row code 127 goes,
// the '~' (126) before it stays and stops the cut, and the line end in the middle survives. A text
// with no such character becomes empty, and setup still has to show the dialog and finish.
std::vector<LicenseTextCase> LicenseTextsTable() {
    return {
        {"blanks, line ends and an end-of-file mark", "Terms of use.  \r\n\r\n\x1a", "Terms of use."},
        {"nothing printable at all", " \r\n\t\x1a ", ""},
        {"a byte of 128 or more last", "Caf\xe9", "Caf"},
        {"code 127 last, line ends inside kept", "line one\r\nline two~\x7f", "line one\r\nline two~"},
    };
}

class LicenseTexts : public testing::TestWithParam<LicenseTextCase> {};

TEST_P(LicenseTexts, ShowsTheTextWithoutItsUnprintableTail) {
    const LicenseTextCase &c = GetParam();
    support::Sandbox sandbox;
    support::Product product;
    product.files = {License(c.text), File("SAMPLE.EXE", "program", "app", "32")};
    support::RunResult run = sandbox.Install(product, support::UsualDesktop());
    EXPECT_EQ(run.transcript.ExitCode(), 0) << run.errors;
    std::vector<std::string> texts = TextsOf(run.transcript, "MYLICCHK", 1006);
    ASSERT_FALSE(texts.empty()) << run.transcript.Dump();
    // A control can be set more than once, and the last text is the one left on the screen.
    EXPECT_EQ(texts.back(), c.shown);
    std::vector<std::string> captions = TextsOf(run.transcript, "MYLICCHK", 0);
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions.back(), "Sample Product License Check");
    EXPECT_EQ(sandbox.Read("c/APP/SAMPLE.EXE"), "program");
}

INSTANTIATE_TEST_SUITE_P(CopyLicense, LicenseTexts, testing::ValuesIn(LicenseTextsTable()), support::NameFromWhat());

// Gives the first block of the license's stream (the last entry's, just before
// the trailer) the reserved block type, and the trailer the CRC-32 of the changed
// file, so that the archive still authenticates.
void DamageLicenseStream(const support::Sandbox &sandbox) {
    std::string file = sandbox.Read("d/SETUP.EXE");
    fixture::Archive archive = fixture::Decode(file);
    // The ASSERT macros return from the function they stand in, so this helper has to return void.
    ASSERT_FALSE(archive.entries.empty());
    ASSERT_STREQ(archive.entries.back().fileName, "LICENSE.TXT");
    // Everything before the trailer, which is both the range the CRC covers and the end of the
    // last entry's stream.
    size_t body = file.size() - TRAILER_SIZE;
    // The stream starts compressedSize bytes before the trailer, and its first two bytes are the
    // zlib header. In the byte after them bit 0 is the final-block flag, and bits 1 and 2 hold the
    // block type. Setting both gives type 3, which inflate rejects.
    file[body - archive.entries.back().compressedSize + 2] |= 0x06;
    ArchiveTrailer trailer;
    DecodeTrailer((const unsigned char *)file.data() + body, &trailer);
    // This must follow the change above: a CRC taken earlier would not match, and setup would
    // refuse the whole archive at start-up before it came to the license.
    trailer.fileCrc = (uint32_t)crc32(0L, (const Bytef *)file.data(), (uInt)body);
    EncodeTrailer(&trailer, (unsigned char *)&file[body]);
    sandbox.Write("d/SETUP.EXE", file);
}

// Changes an entry's declared size in the table, scrambled again with the CRC
// recomputed, so that the archive still authenticates.
void ChangeDeclaredSize(const support::Sandbox &sandbox, const std::string &name, int32_t change) {
    fixture::Archive archive = fixture::Decode(sandbox.Read("d/SETUP.EXE"));
    // Without this check a name that matches no entry would leave the archive as it was, and the
    // case would run with a good license.
    bool found = false;
    for (ArchiveEntry &entry : archive.entries) {
        if (name != entry.fileName) continue;
        entry.size += change;
        found = true;
    }
    ASSERT_TRUE(found) << name;
    sandbox.Write("d/SETUP.EXE", fixture::Encode(archive));
}

struct UnreadableCase {
    const char *what;
    std::string text;
    bool damaged;
    // Every box of the run in order, each as "title|text", so an extra box fails the case as
    // surely as a missing one.
    std::vector<std::string> boxes;
    int32_t sizeChange = 0;  // added to the license entry's declared size, the CRC recomputed
};

std::ostream &operator<<(std::ostream &out, const UnreadableCase &c) { return out << c.what; }

// The second text, 16380 characters, is one longer than the longest that
// ALicenseThatJustFitsIsShownWhole allows. Its stream is intact, so no extraction box comes before
// the read error. The third text has 61 characters and is declared as 51, which setup must report
// as corruption instead of showing a shortened license.
std::vector<UnreadableCase> UnreadableLicensesTable() {
    return {
        {"a damaged stream",
         "Terms of use.",
         true,
         {"Install Suspended|LICENSE.TXT cannot be extracted.\nFile is corrupted", kCannotRead, kNotInstalled}},
        {"too long for the license block", std::string(16380, 'x'), false, {kCannotRead, kNotInstalled}},
        {"declared shorter than its text",
         "Terms of use, of which the last chunk alone would look whole.",
         false,
         {"Install Suspended|LICENSE.TXT cannot be extracted.\nFile is corrupted", kCannotRead, kNotInstalled},
         -10},
    };
}

class UnreadableLicenses : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableLicenses, ALicenseThatCannotBeReadEndsSetup) {
    const UnreadableCase &c = GetParam();
    support::Sandbox sandbox;
    support::Product product;
    // The license goes last because DamageLicenseStream works on the archive's final entry and
    // asserts its name.
    product.files = {File("SAMPLE.EXE", "program", "app", "32"), License(c.text)};
    std::string error;
    ASSERT_TRUE(sandbox.BuildSetup(product, &error)) << error;
    if (c.damaged) DamageLicenseStream(sandbox);
    if (c.sizeChange != 0) ChangeDeclaredSize(sandbox, "LICENSE.TXT", c.sizeChange);
    support::RunResult run = sandbox.RunSetup(support::UsualDesktop());
    EXPECT_EQ(run.transcript.ExitCode(), EXIT_DAMAGED) << run.errors;
    EXPECT_EQ(run.transcript.BoxLines(), c.boxes);
    // The Windows check comes after the license, so its absence shows that setup stopped here. The
    // missing APP directory below shows that nothing was installed there.
    EXPECT_EQ(run.transcript.Dialog("MYWINCHK"), nullptr);
    EXPECT_FALSE(sandbox.Exists("c/APP"));
}

INSTANTIATE_TEST_SUITE_P(CopyLicense, UnreadableLicenses, testing::ValuesIn(UnreadableLicensesTable()),
                         support::NameFromWhat());

TEST(CopyLicense, ALicenseThatJustFitsIsShownWhole) {
    support::Sandbox sandbox;
    // The longest text that fits. It ends in a printable character, so no tail is trimmed and the
    // comparison covers its full length.
    std::string text(16379, 'y');
    support::Product product;
    product.files = {License(text), File("SAMPLE.EXE", "program", "app", "32")};
    support::RunResult run = sandbox.Install(product, support::UsualDesktop());
    std::vector<std::string> texts = TextsOf(run.transcript, "MYLICCHK", 1006);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), text);
}

struct VersionCase {
    const char *what;
    const char *version;
    const char *line;
    const char *verdict;
    bool nextEnabled;
};

std::ostream &operator<<(std::ostream &out, const VersionCase &c) { return out << c.what; }

// The low byte of a version word is the major number and the next byte the minor one: 0x00003303
// gives 3 and 0x33, which is 51, so NT 3.51. Likewise 0x00000B03 gives 3.11.
std::vector<VersionCase> WindowsVersionsTable() {
    const char *nt351 =
        "One cannot run Win32 applications on NT 3.51.\n\nOnly the Windows 3.1 (16-bit) can be installed on this "
        "system";
    const char *native = "Installing 32-bit application on 32-bit system.";
    return {
        {"Windows 95", "0xC0000A04", "Detected Windows 95/98 (32-bit)", native, true},
        {"NT 4", "0x00000004", "Detected Windows NT 4.0 (32-bit)", native, true},
        {"Windows 3.10", "0x00000A03", "Detected Windows 3.10 (16-bit)", native, true},
        {"Windows 3.11", "0x00000B03", "Detected Windows 3.11 (16-bit)", native, true},
        {"NT 3.51", "0x00003303", "Detected Windows NT 3.51 (32-bit)", nt351, false},
    };
}

class WindowsVersions : public testing::TestWithParam<VersionCase> {};

TEST_P(WindowsVersions, TellsEachWindowsVersionWhatCanBeInstalled) {
    const VersionCase &c = GetParam();
    support::Sandbox sandbox;
    support::Product product;
    product.files = {File("SIXTEEN.EXE", "16", "app", "16"), File("THIRTY2.EXE", "32", "app", "32")};
    // Enter first: with Next disabled it must not move on.
    support::UsualPath path;
    // Where Next is disabled, Escape follows Enter and raises the cancel query, which the YES rule
    // below answers. Otherwise the run would have no way out of this dialog.
    path.windowsCheck = std::string("key Enter") + (c.nextEnabled ? "" : " ; key Escape");
    support::DesktopFile desktop = support::UsualDesktop(path);
    // Setup and the probe have separate version settings, and both get the same word so that they
    // agree on the system.
    desktop.Desktop("version setup", c.version)
        .Desktop("version probe", c.version)
        .User("on box \"Cancel Setup Query\" : answer YES");
    support::RunResult run = sandbox.Install(product, desktop);
    EXPECT_EQ(run.transcript.ExitCode(), c.nextEnabled ? EXIT_DONE : EXIT_CANCELLED) << run.errors;
    std::vector<std::string> lines = TextsOf(run.transcript, "MYWINCHK", 1020);
    std::vector<std::string> verdicts = TextsOf(run.transcript, "MYWINCHK", 1023);
    ASSERT_FALSE(lines.empty());
    ASSERT_FALSE(verdicts.empty());
    EXPECT_EQ(lines.back(), c.line);
    EXPECT_EQ(verdicts.back(), c.verdict);
    const support::Event *disabled = run.transcript.First("enable", "id", "1");
    // A run without such an event counts as Next enabled. For NT 3.51 the event must exist and
    // must say disabled.
    EXPECT_EQ(disabled != nullptr && !disabled->Flag("enabled"), !c.nextEnabled);
    EXPECT_EQ(run.transcript.Dialog("MYSELDIR") != nullptr, c.nextEnabled);
    // The 32-bit package is installed wherever the run gets that far.
    EXPECT_EQ(sandbox.Exists("c/APP/THIRTY2.EXE"), c.nextEnabled);
    // This holds for NT 3.51 as well: its verdict names the 16-bit package, but the run is
    // cancelled before any file is copied.
    EXPECT_FALSE(sandbox.Exists("c/APP/SIXTEEN.EXE"));
}

INSTANTIATE_TEST_SUITE_P(CopyWindowsCheck, WindowsVersions, testing::ValuesIn(WindowsVersionsTable()),
                         support::NameFromWhat());

}  // namespace
