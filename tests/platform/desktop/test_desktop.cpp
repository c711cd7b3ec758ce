// The simulated desktop's core: the desktop file, paths, faults, rules and the
// transcript.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include "desktop/desktop.h"
#include "w32test.h"
#include "tests/support/recorded.h"
#include "tests/support/host_files.h"

namespace {

// Checks the simulated desktop by loading small desktop texts and asking the w32 functions what
// they made of them. A test hands its text to Load, which ties relative drive directories to a
// host directory made in SetUp, then compares settings, translated paths, matched rules,
// transcript lines or clock readings with fixed values. The loaded desktop is state shared by the
// whole process, so Load comes before any question and TearDown resets it for the next test. Texts
// that must be refused are loaded in a child process, because a refusal ends the process.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override { sandbox = support::NewDirectory("core"); }
    void TearDown() override { w32test::ResetDesktop(); }
    void Load(const std::string &text) { w32test::LoadDesktop(text, sandbox); }
    std::string sandbox;
};

// The lower case "d" and "c:" and the comment after a value matter: the tests that load this text
// expect drive letters raised to upper case and the comment cut from the directory name.
const char kTwoDrives[] =
    "[desktop]\n"
    "drive C = c\n"
    "drive d = disks/d   ; where setup is found\n"
    "program = D:\\SETUP.EXE\n"
    "windows = c:\\windows\n"
    "screen = 800x600, palette\n"
    "version setup = 0xC0000A04\n"
    "[environment]\n"
    "PATH = C:\\A;C:\\B\n";

TEST_F(Desktop, ReadsTheDesktopSection) {
    Load(kTwoDrives);
    const w32::Desktop &d = w32::TheDesktop();
    // This has to stop the test on failure, since drives[1] is read next and would lie outside a
    // shorter list.
    ASSERT_EQ(d.drives.size(), 2u);
    EXPECT_EQ(d.drives[1].letter, 'D');
    EXPECT_EQ(d.drives[1].hostDir, sandbox + "/disks/d");
    EXPECT_EQ(d.windowsDir, "C:\\windows");
    // The text has no "current dir" line, so the directory is taken from the program line:
    // D:\SETUP.EXE gives D:\.
    EXPECT_EQ(d.currentDir, "D:\\");
    EXPECT_EQ(d.screenWidth, 800);
    EXPECT_TRUE(d.paletteDevice);
    EXPECT_EQ(d.versionSetup, 0xC0000A04u);
    ASSERT_NE(w32::DesktopVariable("path"), nullptr);
    EXPECT_EQ(*w32::DesktopVariable("path"), "C:\\A;C:\\B");
}

// Relative names hang from C:\WORK\SUB, so "..\X" drops SUB and gives C:\WORK\X. At the root ".."
// has nothing left to drop, and a closing slash goes unless it is the root's own. "D:REL" starts
// at D's root because the current directory is on C; D has no drive line here, which does not stop
// the translation.
TEST_F(Desktop, FullPathsAreResolvedAgainstTheCurrentDirectory) {
    Load("[desktop]\ndrive C = c\ncurrent dir = C:\\WORK\\SUB\n");
    const struct {
        const char *given;
        const char *full;
    } cases[] = {
        {"FILE.TXT", "C:\\WORK\\SUB\\FILE.TXT"},
        {"..\\X", "C:\\WORK\\X"},
        {"\\ROOT\\.\\Y", "C:\\ROOT\\Y"},
        {"C:/A/B/", "C:\\A\\B"},
        {"c:\\", "C:\\"},
        {"C:\\..\\..", "C:\\"},
        {"C:REL", "C:\\WORK\\SUB\\REL"},
        {"D:REL", "D:\\REL"},
    };
    for (const auto &c : cases) EXPECT_EQ(w32::FullWinPath(c.given), c.full) << c.given;
}

// The path is matched part by part against the names on the host. A part that exists takes the
// host's spelling, and from the first one that does not, the caller's spelling is kept:
// "new\Foo.dll" becomes Windows/new/Foo.dll. A dot at the end of a part is ignored, as in
// "WINDOWS.".
TEST_F(Desktop, HostPathsFindExistingNamesWithoutRegardToCase) {
    Load(kTwoDrives);
    support::WriteFile(sandbox + "/c/Windows/System/Foo.Dll", "x");
    const struct {
        const char *win;
        std::string host;
    } cases[] = {
        {"C:\\WINDOWS\\SYSTEM\\FOO.DLL", sandbox + "/c/Windows/System/Foo.Dll"},
        {"c:\\windows\\new\\Foo.dll", sandbox + "/c/Windows/new/Foo.dll"},
        {"C:\\WINDOWS.\\SYSTEM", sandbox + "/c/Windows/System"},
        {"D:\\", sandbox + "/disks/d"},
    };
    for (const auto &c : cases) {
        std::string host;
        ASSERT_TRUE(w32::HostPath(c.win, host)) << c.win;
        EXPECT_EQ(host, c.host) << c.win;
    }
    std::string host;
    // A drive without a drive line has no host directory, so the call reports failure instead of
    // making up a path.
    EXPECT_FALSE(w32::HostPath("E:\\NOWHERE", host));
}

// The star also runs across backslashes and may stand for nothing, so "C:\A*B" fits C:\AB. The
// pattern must cover the whole path, which is why X.TMP.OLD does not fit "*.TMP". Parts such as
// ".." are resolved before comparing.
TEST_F(Desktop, PathPatternsMatchWithoutRegardToCase) {
    Load(kTwoDrives);
    const struct {
        const char *pattern;
        const char *path;
        bool matches;
    } cases[] = {
        {"C:\\APP\\*.TMP", "c:\\app\\zlx1.tmp", true},
        {"C:\\APP\\*", "C:\\APP\\SUB\\X", true},
        {"C:\\APP\\*.TMP", "C:\\APP\\X.TMP.OLD", false},
        {"C:\\APP\\BIG.DAT", "C:\\APP\\..\\APP\\BIG.DAT", true},
        {"*", "anything", true},
        {"C:\\A*B", "C:\\AB", true},
        {"C:\\A*B", "C:\\A", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(w32::WinPathMatches(c.pattern, c.path), c.matches) << c.pattern << " " << c.path;
}

// A fault line reads as operation, target, further words as arguments, then the result after the
// equals sign. Operation and result come out in lower case, and quotes keep a target with a blank
// in one piece.
TEST_F(Desktop, FaultsNameOperationTargetArgumentsAndResult) {
    Load(
        "[desktop]\ndrive C = c\n[faults]\nWRITE C:\\APP\\BIG.DAT after 65536 = Disk Full\nalloc 3 = fail\n"
        "delete \"C:\\My Dir\\*\" = fail\n");
    const w32::FaultRule *f = w32::FindFault("write", "c:\\app\\big.dat");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->result, "disk full");
    // The two arguments are "after" and "65536"; the target itself is not among them.
    ASSERT_EQ(f->arguments.size(), 2u);
    EXPECT_EQ(f->arguments[1], "65536");
    EXPECT_EQ(w32::FindFault("write", "C:\\APP\\OTHER.DAT"), nullptr);
    EXPECT_NE(w32::FindFault("delete", "C:\\MY DIR\\X"), nullptr);
    EXPECT_EQ(w32::Faults().size(), 3u);
    // Rules keep the order of the file, so index 1 is the alloc line, whose target is the number
    // kept as text.
    EXPECT_EQ(w32::Faults()[1].target, "3");
}

// MatchUserRule changes state: a rule with "#2" counts the events that fit it and answers only at
// the second. The calls below therefore depend on their order, and an extra call in between would
// shift the results.
TEST_F(Desktop, UserRulesCountEventsPerRule) {
    Load(
        "[desktop]\ndrive C = c\n[user]\n"
        "on box \"Setup Problem\" \"newer\" #2 : answer YES\n"
        "on box \"setup problem\" : wait 10 ; answer NO\n"
        "on dialog MYSELDIR : type 1006 \"C:\\APP; really\" ; click 1\n"
        "on command 1001 500 : click 2\n"
        "; a comment\n"
        "on picker : pick \"C:\\APP\"\n");
    // This event fits the first rule, but it is only that rule's first, so the search goes on to
    // the second rule, whose first action is "wait". The next event raises the count to 2 and gets
    // "answer YES".
    const w32::UserRule *first = w32::MatchUserRule("box", {"Setup Problem", "A newer copy"});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->actions[0].verb, "wait");
    const w32::UserRule *second = w32::MatchUserRule("box", {"SETUP PROBLEM", "A newer copy"});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->actions[0].args[0], "YES");
    // "older" does not contain "newer", so the first rule is out whatever its count, and the rule
    // with two actions answers.
    EXPECT_EQ(w32::MatchUserRule("box", {"Setup Problem", "older"})->actions.size(), 2u);

    const w32::UserRule *dialog = w32::MatchUserRule("dialog", {"myseldir"});
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->actions.size(), 2u);
    // A semicolon inside quotes neither starts a new action nor a comment, so the text arrives
    // whole and the dialog rule has two actions, not three.
    EXPECT_EQ(dialog->actions[0].args[1], "C:\\APP; really");

    EXPECT_EQ(w32::MatchUserRule("command", {"1001", "499"}), nullptr);
    EXPECT_NE(w32::MatchUserRule("command", {"1001", "500"}), nullptr);
    EXPECT_EQ(w32::MatchUserRule("command", {"1002", "900"}), nullptr);
    EXPECT_NE(w32::MatchUserRule("picker", {}), nullptr);
    EXPECT_EQ(w32::MatchUserRule("dialog", {"MYLICCHK"}), nullptr);
}

TEST_F(Desktop, TranscriptLinesAreJsonWithTimeAndProcess) {
    Load("[desktop]\ndrive C = c\nclock start = 4294967000\n");
    w32::AdvanceClock(250);
    w32::Record("text", {w32::Field("text", std::string("a \"q\"\\\n\x80\xe9")), w32::Field("id", 7),
                         w32::Field("enabled", true)});
    std::vector<std::string> lines = w32test::TranscriptLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "{\"t\":250,\"proc\":\"setup\",\"ev\":\"text\",\"text\":\"a \\\"q\\\"\\\\\\n\\u20ac\\u00e9\",\"id\":7,"
              "\"enabled\":true}");
    EXPECT_EQ(support::FieldOf(lines[0], "id"), "7");
    EXPECT_EQ(support::FieldOf(lines[0], "enabled"), "true");
    // The transcript's "t" counts from 0, while the tick count adds the clock start: 4294967000 +
    // 250 = 4294967250.
    EXPECT_EQ(w32::TickCount(), 4294967250u);
    // A target time already past leaves the clock where it is; it does not run backwards.
    w32::AdvanceClockTo(100);
    EXPECT_EQ(w32::VirtualNow(), 250u);
    w32::AdvanceClockTo(1000);
    EXPECT_EQ(w32::VirtualNow(), 1000u);
    // 4294967000 + 1000 = 4294968000, and less 4294967296 that leaves 704.
    EXPECT_EQ(w32::TickCount(), 704u);  // modulo 2^32
}

TEST_F(Desktop, ATranscriptFileIsAppendedLineByLine) {
    Load("[desktop]\ndrive C = c\ntranscript = out/run.jsonl\n");
    // The earlier line is put there after Load and before the first Record, so it survives only if
    // recording adds to the file rather than starting it afresh.
    support::WriteFile(sandbox + "/out/run.jsonl", "{\"earlier\":1}\n");
    w32::Record("exit", {w32::Field("code", 0)});
    std::vector<std::string> lines = w32test::TranscriptLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(support::FieldOf(lines[1], "ev"), "exit");
}

using DesktopDeath = Desktop;

// Reading and writing a file costs the virtual clock the time its drive's speed
// gives the bytes (20 MB/s unless the desktop says otherwise, nothing at 0), the
// parts of a millisecond carried over from one transfer to the next.
TEST_F(Desktop, ReadsAndWritesCostTheirDrivesTime) {
    Load("[desktop]\ndrive C = c\ndrive D = d\ndrive E = e\nspeed D = 500 KB/s\nspeed e = 0\n");
    const std::string chunk(10000, 'x');
    struct Case {
        const char *path;
        int pieces;
        DWORD written, read;  // ms that writing the pieces and reading them back cost
    } cases[] = {
        {"C:\\A.DAT", 10, 5, 5},    // 0.5 ms a piece
        {"C:\\B.DAT", 1, 0, 1},     // half a millisecond carried, made whole by the read
        {"D:\\A.DAT", 3, 60, 60},   // 20 ms a piece
        {"E:\\A.DAT", 10, 0, 0},
    };
    // The order of the cases counts, since parts of a millisecond carry over. The first case ends
    // on whole milliseconds, 10 x 0.5 = 5 each way, so B.DAT starts with nothing carried: its
    // write leaves 0.5 ms and shows 0, its read adds 0.5 and shows 1.
    for (const Case &c : cases) {
        HFILE file = _lcreat(c.path, 0);
        ASSERT_NE(file, HFILE_ERROR) << c.path;
        DWORD start = GetTickCount();
        for (int i = 0; i < c.pieces; i++) ASSERT_EQ(_lwrite(file, chunk.data(), (UINT)chunk.size()), chunk.size());
        EXPECT_EQ(GetTickCount() - start, c.written) << c.path;
        _llseek(file, 0, 0);
        start = GetTickCount();
        std::string back(chunk.size() * c.pieces, 0);
        EXPECT_EQ(_lread(file, &back[0], (UINT)back.size()), back.size());
        EXPECT_EQ(GetTickCount() - start, c.read) << c.path;
        _lclose(file);
    }
}

// "tick = N ms": GetTickCount moves in steps of the platform's timer tick.
TEST_F(Desktop, TheTickCountMovesInTheDesktopsSteps) {
    Load("[desktop]\ndrive C = c\nclock start = 1000\ntick = 16 ms\n");
    std::vector<DWORD> seen;
    // The clock reads 1000, 1015, 1016, 1036 and 1076 after these steps, and each reading is cut
    // down to a multiple of 16: 1015 gives 63 x 16 = 1008, 1076 gives 67 x 16 = 1072.
    for (int ms : {0, 15, 1, 20, 40}) {
        w32::AdvanceClock((uint64_t)ms);
        seen.push_back(GetTickCount());
    }
    EXPECT_EQ(seen, (std::vector<DWORD>{992, 1008, 1008, 1024, 1072}));
}

TEST_F(DesktopDeath, ScriptsAndFilesThatCannotWorkEndTheRun) {
    const struct {
        const char *desktop;
        const char *box;
        const char *message;
    } cases[] = {
        {"[desktop]\ndrive C = c\n[user]\non box : jump 3\n", "Setup Error", "line 4: unknown action: jump"},
        {"[desktop]\ndrive C = c\n[user]\non window X : click 1\n", "X", "unknown event: window"},
        {"[desktop]\ndrive C = c\ncolour = red\n", nullptr, "line 3: unknown [desktop] setting: colour"},
        {"[desktop]\nscreen = big\n", nullptr, "screen wants WIDTHxHEIGHT"},
        {"[desktop]\nfree E = 10 KB\n", nullptr, "drive E, which is not on the desktop"},
        {"[desktop]\ndrive C = c\ncluster C = 1000\n", nullptr, "a cluster size is 512, 1024"},
        {"[desktop]\ndrive C = c\ncluster E = 512\n", nullptr, "drive E, which is not on the desktop"},
        {"drive C = c\n", nullptr, "line 1: a line before the first [section]"},
        {"[desktop]\ndrive C = c\nspeed C = fast\n", nullptr, "line 3: a drive speed is N MB/s, N KB/s or 0: fast"},
        {"[desktop]\ndrive C = c\nspeed E = 1 MB/s\n", nullptr, "speed of drive E, which is not on the desktop"},
        {"[desktop]\ndrive C = c\ntick = 0 ms\n", nullptr, "tick wants 1 ms or more"},
    };
    for (const auto &c : cases) {
        // The statement runs in a child process, so ending the run there leaves this test alive.
        // Should neither Load nor the message box end it, exit(0) does, and the expected code 70
        // then makes the case fail.
        EXPECT_EXIT(
            {
                Load(c.desktop);
                if (c.box) MessageBoxA(NULL, "Body", c.box, MB_OK);
                exit(0);
            },
            ::testing::ExitedWithCode(70),
            ::testing::AllOf(::testing::StartsWith("desktop: "), ::testing::HasSubstr(c.message)))
            << c.desktop;
    }
}

}  // namespace
