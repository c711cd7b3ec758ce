// Windows version detection in whole runs: which version word counts (the
// probe's within its 5,000 ms, else setup's own), the "OS" test and the refusal
// of an unsupported version; and verprobe alone on the desktop.
#include "tests/support/sandbox.h"
#include "archive/exit_codes.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace support;

namespace {

struct VersionCase {
    const char *name;
    const char *setupWord;
    const char *probeWord;
    const char *processes;  // a line of the desktop's [processes] section, or ""
    const char *fault;      // a line of [faults], or ""
    const char *os;         // the "OS" variable, or null for none
    const char *detected;   // the Windows check dialog's version line; null: unsupported
};

const VersionCase VersionCases[] = {
    {"ProbeAnswersAtOnce", "0xC0000A04", "0x00000004", "", "", nullptr, "Detected Windows NT 4.0 (32-bit)"},
    {"ProbeSeesNt51", "0xC0000A04", "0x00000105", "", "", nullptr, "Detected Windows NT 5.1 (32-bit)"},
    {"ProbeSees95Family", "0x00000004", "0xC0000A04", "", "", nullptr, "Detected Windows 95/98 (32-bit)"},
    {"ProbeAnswersAfter4999", "0xC0000A04", "0x00000004", "reply delay = 4999", "", nullptr,
     "Detected Windows NT 4.0 (32-bit)"},
    {"ProbeAnswersAfter5001", "0xC0000A04", "0x00000004", "reply delay = 5001", "", nullptr,
     "Detected Windows 95/98 (32-bit)"},
    {"ProbeNeverAnswers", "0x00000004", "0xC0000A04", "reply = never", "", nullptr, "Detected Windows NT 4.0 (32-bit)"},
    {"ProbeCannotStart", "0xC0000A04", "0x00000004", "", "exec C:\\TEMP\\*.EXE = 2", nullptr,
     "Detected Windows 95/98 (32-bit)"},
    // 3.50 with "OS" in any case counts as NT 3.51, whose Windows check refuses 32 bits.
    {"OsMixedCaseMakesNt351", "0x00003203", "0x00003203", "", "", "wINDOWS_nt", "Detected Windows NT 3.51 (32-bit)"},
    {"OsTestAlsoWhenTheProbeCannotStart", "0x00003203", "0x00003203", "", "exec C:\\TEMP\\*.EXE = 2", "Windows_NT",
     "Detected Windows NT 3.51 (32-bit)"},
    {"OsOtherValueLeaves350Unsupported", "0x00003203", "0x00003203", "", "", "Windows_95", nullptr},
    {"Version350Unsupported", "0x00003203", "0x00003203", "", "", nullptr, nullptr},
    {"Version30Unsupported", "0x00000003", "0x00000003", "", "", nullptr, nullptr},
    {"Version395Is95Family", "0x00005F03", "0x00005F03", "", "", nullptr, "Detected Windows 95/98 (32-bit)"},
    {"Version310IsWindows3", "0x00000A03", "0x00000A03", "", "", nullptr, "Detected Windows 3.10 (16-bit)"},
    {"Version311", "0x00000B03", "0x00000B03", "", "", nullptr, "Detected Windows 3.11 (16-bit)"},
};

std::ostream &operator<<(std::ostream &out, const VersionCase &c) { return out << c.name; }

class VersionDetection : public testing::TestWithParam<VersionCase> {};

const Event *ProbeStart(const Transcript &t) { return t.First("exec"); }

// The tick count at the desktop's start that makes the counter wrap this long
// after the probe's start in a first run of the same desktop.
std::string ClockStartWrappingAfter(const Sandbox &sandbox, DesktopFile desktop, long long afterExec) {
    RunResult probeRun = sandbox.RunSetup(desktop);
    const Event *exec = ProbeStart(probeRun.transcript);
    if (exec == nullptr) {
        ADD_FAILURE() << "no probe in the first run: " << probeRun.transcript.Dump();
        return "0";
    }
    return std::to_string(4294967296LL - (exec->Time() + afterExec));
}

}  // namespace

TEST_P(VersionDetection, UsesTheRightWordAndClass) {
    const VersionCase &c = GetParam();
    Sandbox sandbox;
    std::string error;
    ASSERT_TRUE(sandbox.BuildSetup(SampleProduct(), &error)) << error;

    DesktopFile desktop;
    desktop.Desktop("version setup", c.setupWord);
    desktop.Desktop("version probe", c.probeWord);
    if (*c.processes) desktop.Add("processes", c.processes);
    if (*c.fault) desktop.Fault(c.fault);
    if (c.os) desktop.Environment("OS", c.os);
    desktop.User("on dialog MYWINCHK : key Escape");
    desktop.User("on box \"Cancel Setup Query\" : answer YES");
    desktop.User("on box \"Setup Failed\" : answer OK");
    desktop.User("on box \"Unsupported Version\" : answer OK");

    RunResult run = sandbox.RunSetup(desktop);
    const Transcript &t = run.transcript;
    ASSERT_FALSE(run.timedOut) << t.Dump();
    // Cancelled in the Windows check, or refused before it.
    EXPECT_EQ(c.detected ? EXIT_CANCELLED : EXIT_NOT_SUPPORTED, t.ExitCode()) << run.errors << t.Dump();

    if (c.detected) {
        const Event *check = t.Dialog("MYWINCHK");
        ASSERT_NE(nullptr, check) << t.Dump();
        std::vector<std::string> lines = t.ControlTexts(check->Number("hwnd"), 1020);
        ASSERT_FALSE(lines.empty()) << t.Dump();
        EXPECT_EQ(c.detected, lines.back());
        EXPECT_EQ(nullptr, t.FirstBox("Unsupported Version"));
    } else {
        const Event *refusal = t.FirstBox("Unsupported Version");
        ASSERT_NE(nullptr, refusal) << t.Dump();
        EXPECT_EQ("Unsupported version of windows\nContact ZAFROLask Brellowick", refusal->Text("text"));
        EXPECT_EQ(0x10, refusal->Number("style") & 0xF0);
        const Event *mainWindow = t.First("window", "class", "MYSETUP");
        ASSERT_NE(nullptr, mainWindow);
        EXPECT_EQ(mainWindow->Number("hwnd"), refusal->Number("owner"));
        // CMD_QUIT ends the run: no abort notice, and CMD_START finds no window.
        EXPECT_EQ(nullptr, t.FirstBox("Setup Failed"));
        EXPECT_EQ(nullptr, t.First("sound"));
        EXPECT_EQ(nullptr, t.Dialog("MYWINCHK"));
    }
    // The probe's file is gone whatever happened.
    EXPECT_EQ(std::vector<std::string>{}, sandbox.List("c/TEMP"));
}

INSTANTIATE_TEST_SUITE_P(Words, VersionDetection, testing::ValuesIn(VersionCases),
                         [](const testing::TestParamInfo<VersionCase> &info) { return std::string(info.param.name); });

// How long setup waits for the probe, from its start to the title that follows
// the detection: not at all when it cannot start, until the reply, up to
// 5,000 ms without one, and 5,000 ms more after the tick counter wraps.
struct WaitCase {
    const char *name;
    const char *processes;
    const char *fault;
    long long wrapAfterStart;  // ms after the probe's start at which the counter wraps; 0: no wrap
    long long atLeast;
    long long below;
};

const WaitCase WaitCases[] = {
    {"ProbeAnswersAtOnce", "", "", 0, 0, 100},
    {"ProbeNeverAnswers", "reply = never", "", 0, 5000, 5100},
    {"ProbeCannotStart", "", "exec C:\\TEMP\\*.EXE = 2", 0, 0, 100},
    {"CounterWrapsWithoutReply", "reply = never", "", 1000, 1000 + 5000, 1000 + 5000 + 100},
    {"CounterWrapsBeforeTheReply", "reply delay = 3000", "", 1000, 3000, 3100},
};

std::ostream &operator<<(std::ostream &out, const WaitCase &c) { return out << c.name; }

class ProbeWait : public testing::TestWithParam<WaitCase> {};

TEST_P(ProbeWait, LastsAsLongAsTheAnswerTakes) {
    const WaitCase &c = GetParam();
    Sandbox sandbox;
    std::string error;
    ASSERT_TRUE(sandbox.BuildSetup(SampleProduct(), &error)) << error;
    DesktopFile desktop;
    if (*c.processes) desktop.Add("processes", c.processes);
    if (*c.fault) desktop.Fault(c.fault);
    desktop.User("on dialog MYWINCHK : key Escape");
    desktop.User("on box \"Cancel Setup Query\" : answer YES");
    desktop.User("on box \"Setup Failed\" : answer OK");
    if (c.wrapAfterStart != 0)
        desktop.Desktop("clock start", ClockStartWrappingAfter(sandbox, desktop, c.wrapAfterStart));
    RunResult run = sandbox.RunSetup(desktop);
    const Transcript &t = run.transcript;
    ASSERT_FALSE(run.timedOut) << t.Dump();
    const Event *exec = ProbeStart(t);
    const Event *title = t.First("text", "text", "Sample Product Setup");
    ASSERT_NE(nullptr, exec) << t.Dump();
    ASSERT_NE(nullptr, title) << t.Dump();
    EXPECT_EQ(*c.fault != '\0', exec->Number("result") <= 31) << exec->line;
    long long waited = title->Time() - exec->Time();
    EXPECT_GE(waited, c.atLeast);
    EXPECT_LT(waited, c.below);
    EXPECT_EQ(EXIT_CANCELLED, t.ExitCode()) << run.errors << t.Dump();
}

INSTANTIATE_TEST_SUITE_P(Probe, ProbeWait, testing::ValuesIn(WaitCases),
                         [](const testing::TestParamInfo<WaitCase> &info) { return std::string(info.param.name); });

// The probe's command line: its path is quoted when it holds a blank, and a
// command line too long for its buffer is not run (the "OS" test is still
// made). The longest temporary directory that the platform names files in has
// 245 characters; with it the command line needs 260 and does not fit. Files
// in so deep a directory outlive the run: OpenFile, which deletes them, takes
// paths of at most 127 characters.
struct TempDirCase {
    const char *name;
    std::string tempDir;
    bool quoted;
    bool probeRuns;
    bool deletable;
};

const TempDirCase TempDirCases[] = {
    {"BlankIsQuoted", "C:\\MY TEMP", true, true, true},
    {"LongPathThatFits", "C:\\" + std::string(120, 'A') + "\\" + std::string(117, 'B'), false, true, false},
    {"CommandLineTooLong", "C:\\" + std::string(120, 'A') + "\\" + std::string(121, 'B'), false, false, false},
};

std::ostream &operator<<(std::ostream &out, const TempDirCase &c) { return out << c.name; }

class ProbeCommand : public testing::TestWithParam<TempDirCase> {};

TEST_P(ProbeCommand, QuotesBlanksAndRefusesWhatDoesNotFit) {
    const TempDirCase &c = GetParam();
    Sandbox sandbox;
    std::string tempHost = sandbox.HostOfWindowsPath(c.tempDir);
    sandbox.MakeDir(tempHost.substr(sandbox.Root().size() + 1));
    DesktopFile desktop;
    desktop.Desktop("temp", c.tempDir);
    desktop.Desktop("version setup", "0x00003203");  // 3.50: only the probe or the "OS" test makes it usable
    desktop.Desktop("version probe", "0x00000004");
    desktop.Environment("OS", "Windows_NT");
    desktop.User("on dialog MYWINCHK : key Escape");
    desktop.User("on box \"Cancel Setup Query\" : answer YES");
    desktop.User("on box \"Setup Failed\" : answer OK");
    RunResult run = sandbox.Install(SampleProduct(), desktop);
    const Transcript &t = run.transcript;
    ASSERT_FALSE(run.timedOut) << t.Dump();
    EXPECT_EQ(EXIT_CANCELLED, t.ExitCode()) << run.errors << t.Dump();

    const Event *exec = t.First("exec");
    const Event *check = t.Dialog("MYWINCHK");
    ASSERT_NE(nullptr, check) << t.Dump();
    std::vector<std::string> lines = t.ControlTexts(check->Number("hwnd"), 1020);
    ASSERT_FALSE(lines.empty());
    if (c.probeRuns) {
        ASSERT_NE(nullptr, exec) << t.Dump();
        std::string expectedStart = (c.quoted ? "\"" : "") + c.tempDir + "\\ZLX";
        EXPECT_EQ(0, exec->Text("cmdline").rfind(expectedStart, 0)) << exec->line;
        EXPECT_EQ(c.quoted, exec->Text("cmdline").find(".EXE\" ") != std::string::npos) << exec->line;
        EXPECT_GT(exec->Number("result"), 31) << exec->line;
        EXPECT_EQ("Detected Windows NT 4.0 (32-bit)", lines.back());
    } else {
        EXPECT_EQ(nullptr, exec) << exec->line;
        EXPECT_EQ("Detected Windows NT 3.51 (32-bit)", lines.back());
    }
    if (c.deletable) {
        EXPECT_EQ(std::vector<std::string>{}, sandbox.List(tempHost.substr(sandbox.Root().size() + 1)));
    }
}

INSTANTIATE_TEST_SUITE_P(Probe, ProbeCommand, testing::ValuesIn(TempDirCases),
                         [](const testing::TestParamInfo<TempDirCase> &info) { return std::string(info.param.name); });

// verprobe on its own: the handle it parses from its command line gets the
// reply (a send to no window fails without effect); it exits with 0.
struct ProbeCommandCase {
    const char *name;
    const char *commandLine;
    long long handle;  // 0: nothing is sent
};

const ProbeCommandCase ProbeCommandCases[] = {
    {"Digits", "987", 987},
    {"BlanksDigitsLetters", "  77abc", 77},
    {"LettersOnly", "abc", 0},
    {"Empty", "", 0},
    {"Zero", "0", 0},
    {"TwoToThe32Saturates", "4294967296", 4294967295LL},
    {"FarBeyond32BitsSaturates", "123456789012345678901234567890", 4294967295LL},
    {"LargestHandle", "4294967295", 4294967295LL},
    {"MinusWrapsModulo32Bits", "-5", 4294967291LL},
    {"PlusSign", "+42", 42},
};

std::ostream &operator<<(std::ostream &out, const ProbeCommandCase &c) { return out << c.name; }

class ProbeCommandLine : public testing::TestWithParam<ProbeCommandCase> {};

TEST_P(ProbeCommandLine, SendsTheReplyToTheParsedHandle) {
    const ProbeCommandCase &c = GetParam();
    Sandbox sandbox;
    DesktopFile desktop;
    desktop.Desktop("version setup", "0x00000105");
    RunResult run = sandbox.RunProgram(ProbeProgram(), c.commandLine, desktop);
    const Transcript &t = run.transcript;
    ASSERT_FALSE(run.timedOut) << t.Dump();
    std::vector<const Event *> sends = t.All("send");
    if (c.handle == 0) {
        EXPECT_TRUE(sends.empty()) << t.Dump();
    } else {
        ASSERT_EQ(1u, sends.size()) << t.Dump();
        EXPECT_EQ(c.handle, sends[0]->Number("hwnd"));
        EXPECT_EQ(331, sends[0]->Number("msg"));
        EXPECT_EQ(0, sends[0]->Number("wparam"));
        EXPECT_EQ(0x00000105, sends[0]->Number("lparam"));
    }
    EXPECT_EQ(nullptr, t.First("window"));
    EXPECT_EQ(nullptr, t.First("box"));
    EXPECT_EQ(0, run.status) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(Probe, ProbeCommandLine, testing::ValuesIn(ProbeCommandCases),
                         [](const testing::TestParamInfo<ProbeCommandCase> &info) {
                             return std::string(info.param.name);
                         });
