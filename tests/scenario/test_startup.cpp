// setup's start-up on the desktop: the splash box and its minimum times, the
// probe, the sound and the hand-over to the install sequence; the archive
// failure; Cancel on the splash box; a second setup.
#include "tests/support/sandbox.h"
#include "archive/exit_codes.h"

#include "tests/archive/setup_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <csignal>
#include <fstream>
#include <ostream>
#include <sys/wait.h>
#include <thread>

using namespace support;

namespace {

const char SplashInitializing[] = "Initializing 32-bit setup ...";
const char SplashAuthenticating[] = "Authenticating contents ...";
const char SplashVerified[] = "Authenticating contents ... verified";
const char NotInstalled[] = "Sample Product was not properly installed.\nRun SETUP to completion before using program.";

const int SND_ASYNC_FLAG = 0x0001;
const int SND_NODEFAULT_FLAG = 0x0002;

// Ends a run at the Windows check dialog, the first step after the logo.
DesktopFile QuitAtWindowsCheck() {
    DesktopFile desktop;
    desktop.User("on dialog MYWINCHK : key Escape");
    desktop.User("on box \"Cancel Setup Query\" : answer YES");
    desktop.User("on box \"Setup Failed\" : answer OK");
    return desktop;
}

Product ProductWithSound() {
    Product product = SampleProduct();
    product.sound = std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(28, '\x01');
    return product;
}

long long TimeOfText(const Transcript &transcript, long long hwnd, long long id, const std::string &text) {
    long long time = transcript.TimeOfText(hwnd, id, text);
    if (time < 0) ADD_FAILURE() << "the text \"" << text << "\" was never set on control " << id;
    return time;
}

long long FirstShown(const Transcript &transcript, long long hwnd) {
    for (const Event *e : transcript.All("show"))
        if (e->Number("hwnd") == hwnd && e->Flag("visible")) return e->Time();
    ADD_FAILURE() << "window " << hwnd << " was never shown";
    return -1;
}

bool EndsWith(const std::string &text, const std::string &end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST(Startup, GoodArchiveRunsItsStepsInOrderAndHandsOverAfterTheLogo) {
    Sandbox sandbox;
    RunResult run = sandbox.Install(ProductWithSound(), QuitAtWindowsCheck());
    const Transcript &t = run.transcript;
    ASSERT_FALSE(run.timedOut) << t.Dump();
    EXPECT_EQ(EXIT_CANCELLED, t.ExitCode()) << run.errors << t.Dump();

    const Event *splash = t.Dialog("MYSPLASH");
    ASSERT_NE(nullptr, splash) << t.Dump();
    long long splashWindow = splash->Number("hwnd");
    EXPECT_EQ(0, splash->Number("owner"));

    // Each splash text in order, each for at least its minimum time.
    long long shown = FirstShown(t, splashWindow);
    long long initializing = TimeOfText(t, splashWindow, 1026, SplashInitializing);
    long long authenticating = TimeOfText(t, splashWindow, 1026, SplashAuthenticating);
    long long verified = TimeOfText(t, splashWindow, 1026, SplashVerified);
    EXPECT_LE(initializing, shown);
    EXPECT_GE(authenticating - shown, 2000 + 800);
    EXPECT_GE(verified - authenticating, 2000);

    // The probe gets the splash box's handle and answers it; no temporary file
    // of it is left.
    const Event *exec = t.First("exec");
    ASSERT_NE(nullptr, exec) << t.Dump();
    EXPECT_GE(exec->Time() - verified, 800);
    EXPECT_TRUE(EndsWith(exec->Text("cmdline"), ".EXE " + std::to_string(splashWindow))) << exec->line;
    EXPECT_GT(exec->Number("result"), 31);
    const Event *reply = t.First("send", "msg", "331");
    ASSERT_NE(nullptr, reply) << t.Dump();
    EXPECT_EQ(splashWindow, reply->Number("hwnd"));
    EXPECT_EQ(exec->Text("cmdline").substr(0, exec->Text("cmdline").find(' ')), reply->Text("from"));
    EXPECT_TRUE(reply->Flag("delivered")) << reply->line;

    // The main window takes the product's title.
    const Event *mainWindow = t.First("window", "class", "MYSETUP");
    ASSERT_NE(nullptr, mainWindow) << t.Dump();
    EXPECT_EQ("ZAFROLask Brellowick Setup", mainWindow->Text("title"));
    EXPECT_EQ(std::vector<std::string>{"Sample Product Setup"}, t.ControlTexts(mainWindow->Number("hwnd"), 0));

    // CMD_START: the sound under a .WAV name, played asynchronously without the
    // default sound; the splash box goes.
    const Event *sound = t.First("sound");
    ASSERT_NE(nullptr, sound) << t.Dump();
    EXPECT_TRUE(EndsWith(sound->Text("path"), ".WAV")) << sound->line;
    EXPECT_EQ(0, sound->Text("path").rfind("C:\\TEMP\\ZLX", 0)) << sound->line;
    EXPECT_EQ(SND_ASYNC_FLAG | SND_NODEFAULT_FLAG, sound->Number("flags"));
    const Event *splashGone = t.First("destroy", "hwnd", std::to_string(splashWindow));
    ASSERT_NE(nullptr, splashGone);
    EXPECT_GE(splashGone->Time(), sound->Time());

    // CMD_LICENSE (here straight on to the Windows check) no sooner than 7,660 ms
    // after CMD_START.
    const Event *windowsCheck = t.Dialog("MYWINCHK");
    ASSERT_NE(nullptr, windowsCheck) << t.Dump();
    EXPECT_GE(windowsCheck->Time() - sound->Time(), 7660);

    // Shutdown deleted the sound; the probe was deleted after the wait.
    EXPECT_EQ(std::vector<std::string>{}, sandbox.List("c/TEMP"));
}

// Runs the sandbox's setup file with a user who answers the boxes of a refused
// archive: the reader's "Setup Error" and the abort notice.
RunResult RunAnsweringTheArchiveFailure(const Sandbox &sandbox) {
    DesktopFile desktop;
    desktop.User("on box \"Setup Error\" : answer OK");
    desktop.User("on box \"Setup Failed\" : answer OK");
    return sandbox.RunSetup(desktop);
}

// One changed byte in the archive: OpenArchive's box, then the archive error's
// and the abort notice, and the run ends with exit code 0 without the probe.
class ChangedByte : public testing::TestWithParam<const char *> {};

TEST_P(ChangedByte, ShowsTheThreeBoxesOfTheArchiveFailure) {
    Sandbox sandbox;
    std::string error;
    ASSERT_TRUE(sandbox.BuildSetup(ProductWithSound(), &error)) << error;
    std::string file = sandbox.Read("d/SETUP.EXE");
    long long setupImage = (long long)std::ifstream(SetupProgram(), std::ios::binary | std::ios::ate).tellg();
    long long probeImage = (long long)std::ifstream(ProbeProgram(), std::ios::binary | std::ios::ate).tellg();
    std::string where = GetParam();
    long long offset = where == std::string("probe image") ? setupImage + probeImage / 2
                       : where == std::string("header")
                           ? setupImage + probeImage + 4
                           : (long long)file.size() - 17;  // the last byte before the trailer
    ASSERT_LT(offset, (long long)file.size() - 16);
    file[(size_t)offset] ^= 0x20;
    sandbox.Write("d/SETUP.EXE", file);

    RunResult run = RunAnsweringTheArchiveFailure(sandbox);
    const Transcript &t = run.transcript;
    ASSERT_FALSE(run.timedOut) << t.Dump();

    std::vector<const Event *> boxes = t.All("box");
    ASSERT_EQ(3u, boxes.size()) << t.Dump();
    EXPECT_EQ("Setup Error", boxes[0]->Text("title"));
    EXPECT_EQ("SETUP file has errors and may be corrupted.\nDO NOT USE THIS FILE.", boxes[0]->Text("text"));
    EXPECT_EQ("Setup Error", boxes[1]->Text("title"));
    EXPECT_EQ("Error reading SETUP.INI\nInstallation cannot proceed", boxes[1]->Text("text"));
    EXPECT_EQ(0x10, boxes[1]->Number("style") & 0xF0);
    EXPECT_EQ("Setup Failed", boxes[2]->Text("title"));
    EXPECT_EQ(0x40, boxes[2]->Number("style") & 0xF0);
    // The product name is not known yet: the abort notice says "The product".
    EXPECT_EQ(std::string("The product was not properly installed.\nRun SETUP to completion before using program."),
              boxes[2]->Text("text"));
    // Each message stays until it is answered: no end request closes it early.
    for (const Event *box : boxes) {
        EXPECT_EQ("OK", box->Text("answer")) << box->line;
        EXPECT_FALSE(box->Has("closed")) << box->line;
    }
    EXPECT_EQ(nullptr, t.First("exec"));
    EXPECT_EQ(nullptr, t.First("sound"));
    EXPECT_EQ(EXIT_DAMAGED, t.ExitCode()) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(Archive, ChangedByte, testing::Values("probe image", "header", "last data byte"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             for (char &c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

// Setup files forged after mksetup, their CRC recomputed so that they pass it:
// setup refuses each at start-up as it does a changed byte, and writes nothing,
// the file that a forged INI name points at included.
struct ForgedCase {
    const char *name;
    std::function<void(fixture::Archive &)> change;
};

void SetField(char *field, size_t width, const std::string &text) {
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(text.size(), width));
}

const ForgedCase ForgedCases[] = {
    {"IniFileWithAPath",
     [](fixture::Archive &a) { SetField(a.header.iniFileName, HEADER_NAME_WIDTH, "..\\AUTOEXEC.BAT"); }},
    {"TitleWithALineBreak",
     [](fixture::Archive &a) {
         SetField(a.entries[0].itemTitle, ENTRY_ITEM_TITLE_WIDTH, "Tool\nFILE 1 KERNEL32.DLL");
     }},
    {"ProductNameWithALineBreak",
     [](fixture::Archive &a) { SetField(a.header.productName, HEADER_NAME_WIDTH, "Sample\r\nDIR 0 C:\\"); }},
    {"EntryNamedAsTheCounterFile",
     [](fixture::Archive &a) { SetField(a.entries[0].fileName, ENTRY_FILE_NAME_WIDTH, "ZLASK.INI"); }},
    {"EntryNamedAsADevice", [](fixture::Archive &a) { SetField(a.entries[0].fileName, ENTRY_FILE_NAME_WIDTH, "CON"); }},
    {"NoProgramImageBeforeTheProbe", [](fixture::Archive &a) { a.trailer.probeOffset = 0; }},
};

std::ostream &operator<<(std::ostream &out, const ForgedCase &c) { return out << c.name; }

class ForgedArchive : public testing::TestWithParam<ForgedCase> {};

TEST_P(ForgedArchive, IsRefusedAtStartUp) {
    Sandbox sandbox;
    std::string error;
    ASSERT_TRUE(sandbox.BuildSetup(ProductWithSound(), &error)) << error;
    fixture::Archive archive = fixture::Decode(sandbox.Read("d/SETUP.EXE"));
    GetParam().change(archive);
    sandbox.Write("d/SETUP.EXE", fixture::Encode(archive));
    sandbox.Write("c/AUTOEXEC.BAT", "@ECHO OFF\r\n");

    RunResult run = RunAnsweringTheArchiveFailure(sandbox);
    const Transcript &t = run.transcript;
    ASSERT_FALSE(run.timedOut) << t.Dump();
    std::vector<const Event *> boxes = t.All("box");
    ASSERT_EQ(3u, boxes.size()) << t.Dump();
    EXPECT_EQ("SETUP file has errors and may be corrupted.\nDO NOT USE THIS FILE.", boxes[0]->Text("text"));
    EXPECT_EQ(nullptr, t.First("exec")) << "the probe is not started";
    EXPECT_EQ(EXIT_DAMAGED, t.ExitCode()) << run.errors;
    EXPECT_EQ("@ECHO OFF\r\n", sandbox.Read("c/AUTOEXEC.BAT"));
    EXPECT_FALSE(sandbox.Exists("c/WINDOWS/ZLASK.INI"));
}

INSTANTIATE_TEST_SUITE_P(Archive, ForgedArchive, testing::ValuesIn(ForgedCases),
                         [](const testing::TestParamInfo<ForgedCase> &info) { return std::string(info.param.name); });

// Escape on the splash box asks first; No keeps the box, Yes ends setup at
// once, whenever during start-up it comes: before the main window exists, while
// the splash texts wait, or while setup waits for the probe.
struct SplashCancelCase {
    const char *name;
    int escapeAfter;        // virtual ms after the splash box shows
    const char *processes;  // a [processes] line, or ""
    bool mainWindowMade;
    bool probeRun;
    long long endsWithin;  // ms after the abort notice
};

const SplashCancelCase SplashCancelCases[] = {
    {"BeforeTheMainWindow", 0, "", false, false, 100},
    {"WhileTheTextsWait", 1000, "", true, false, 100},
    {"WhileWaitingForTheProbe", 6000, "reply = never", true, true, 100},
};

std::ostream &operator<<(std::ostream &out, const SplashCancelCase &c) { return out << c.name; }

class SplashCancel : public testing::TestWithParam<SplashCancelCase> {};

TEST_P(SplashCancel, NoKeepsTheBoxAndYesEndsSetup) {
    const SplashCancelCase &c = GetParam();
    Sandbox sandbox;
    DesktopFile desktop;
    // The times of the cases are the start's own: reading setup's own file (whose
    // size is the build's) costs them nothing.
    desktop.Desktop("speed D", "0");
    if (*c.processes) desktop.Add("processes", c.processes);
    desktop.User("on dialog MYSPLASH : wait " + std::to_string(c.escapeAfter) + " ; key Escape");
    // The first Cancel queues a second Escape, which comes once the box is closed.
    desktop.User("on command 2 0 #1 : key Escape");
    desktop.User("on box \"Cancel Setup Query\" #1 : answer NO");
    desktop.User("on box \"Cancel Setup Query\" #2 : answer YES");
    desktop.User("on box \"Setup Failed\" : answer OK");
    RunResult run = sandbox.Install(ProductWithSound(), desktop);
    const Transcript &t = run.transcript;
    ASSERT_FALSE(run.timedOut) << t.Dump();
    EXPECT_EQ(EXIT_CANCELLED, t.ExitCode()) << run.errors << t.Dump();

    const Event *splash = t.Dialog("MYSPLASH");
    ASSERT_NE(nullptr, splash);
    std::vector<const Event *> boxes = t.All("box");
    ASSERT_EQ(3u, boxes.size()) << t.Dump();
    EXPECT_EQ("Cancel Setup Query", boxes[0]->Text("title"));
    EXPECT_EQ("NO", boxes[0]->Text("answer"));
    EXPECT_EQ(0x1024, boxes[0]->Number("style"));
    EXPECT_EQ("Cancel Setup Query", boxes[1]->Text("title"));
    EXPECT_EQ("YES", boxes[1]->Text("answer"));
    EXPECT_EQ("Setup Failed", boxes[2]->Text("title"));
    EXPECT_GE(boxes[0]->Time(), c.escapeAfter);

    // No left the splash box in place; Yes destroyed it before the notice.
    std::vector<const Event *> events;
    for (const Event &e : t.events) events.push_back(&e);
    auto indexOf = [&](const Event *e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
    const Event *splashGone = t.First("destroy", "hwnd", std::to_string(splash->Number("hwnd")));
    ASSERT_NE(nullptr, splashGone);
    EXPECT_GT(indexOf(splashGone), indexOf(boxes[1]));
    EXPECT_LT(indexOf(splashGone), indexOf(boxes[2]));

    // Nothing more starts: no main window when there was none yet, no probe when
    // it had not started, no sound and no logo; the run ends at once, without
    // waiting out what is left of a splash text's minimum time.
    EXPECT_EQ(c.mainWindowMade, t.First("window", "class", "MYSETUP") != nullptr);
    EXPECT_EQ(c.probeRun, t.First("exec") != nullptr);
    EXPECT_EQ(nullptr, t.First("sound"));
    const Event *exit = t.First("exit", "proc", "setup");
    ASSERT_NE(nullptr, exit);
    EXPECT_LT(exit->Time() - boxes[2]->Time(), c.endsWithin);
    EXPECT_EQ(std::vector<std::string>{}, sandbox.List("c/TEMP"));
}

INSTANTIATE_TEST_SUITE_P(Startup, SplashCancel, testing::ValuesIn(SplashCancelCases),
                         [](const testing::TestParamInfo<SplashCancelCase> &info) {
                             return std::string(info.param.name);
                         });

// A second setup on the same desktop refuses to run while the first holds its
// instance object.
TEST(Startup, SecondSetupOnTheDesktopSaysAlreadyRunning) {
    Sandbox sandbox;
    std::string error;
    ASSERT_TRUE(sandbox.BuildSetup(ProductWithSound(), &error)) << error;

    DesktopFile first;
    first.Desktop("time", "real");
    int firstPid = sandbox.StartSetup(first, "first.jsonl");
    // The first holds the object before it makes its splash box.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadTranscript(sandbox.Host("first.jsonl")).Dialog("MYSPLASH") == nullptr &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    DesktopFile second;
    second.User("on box \"Setup Error\" : answer OK");
    RunResult run = sandbox.Wait(sandbox.StartSetup(second, "second.jsonl"), "second.jsonl");
    kill(-firstPid, SIGKILL);
    waitpid(firstPid, nullptr, 0);

    const Transcript &t = run.transcript;
    ASSERT_FALSE(run.timedOut) << t.Dump();
    std::vector<const Event *> boxes = t.All("box");
    ASSERT_EQ(1u, boxes.size()) << t.Dump();
    EXPECT_EQ("Setup Error", boxes[0]->Text("title"));
    EXPECT_EQ("ZAFROLask Brellowick Setup is already running.\nOnly one setup can run at a time.",
              boxes[0]->Text("text"));
    EXPECT_EQ(0x1000 | 0x10, boxes[0]->Number("style"));
    EXPECT_EQ(0, boxes[0]->Number("owner"));
    EXPECT_EQ(nullptr, t.First("dialog"));
    EXPECT_EQ(nullptr, t.First("window"));
    EXPECT_EQ(EXIT_ALREADY_RUNNING, t.ExitCode()) << run.errors;
}

// The temporary files of start-up when the platform refuses them: nothing of
// them is left behind, and the run goes on without the probe or the sound. A
// probe that cannot be written or take its .EXE name is not run and skips the
// "OS" test, so that 3.50 with "OS" Windows_NT stays unsupported.
struct TempFileCase {
    const char *name;
    const char *fault;
    const char *setupWord;  // the probe sees the same
    bool probeRuns;
    bool unsupported;
    bool soundPlays;
};

const TempFileCase TempFileCases[] = {
    {"ExtractionsFail", "write C:\\TEMP\\*.TMP after 0 = disk full", "0xC0000A04", false, false, false},
    {"ProbeNotWrittenSkipsTheOsTest", "write C:\\TEMP\\*.TMP after 0 = disk full", "0x00003203", false, true, false},
    {"ProbeCannotBeRenamed", "rename C:\\TEMP\\*.EXE = fail", "0x00003203", false, true, false},
    {"SoundCannotBeRenamed", "rename C:\\TEMP\\*.WAV = fail", "0x00003203", true, false, false},
};

std::ostream &operator<<(std::ostream &out, const TempFileCase &c) { return out << c.name; }

class TempFiles : public testing::TestWithParam<TempFileCase> {};

TEST_P(TempFiles, LeaveNothingBehind) {
    const TempFileCase &c = GetParam();
    Sandbox sandbox;
    DesktopFile desktop;
    desktop.Fault(c.fault);
    desktop.Desktop("version setup", c.setupWord);
    desktop.Desktop("version probe", c.setupWord);
    desktop.Environment("OS", "Windows_NT");
    desktop.User("on dialog MYWINCHK : key Escape");
    desktop.User("on box \"Cancel Setup Query\" : answer YES");
    desktop.User("on box \"Setup Failed\" : answer OK");
    desktop.User("on box \"Unsupported Version\" : answer OK");
    RunResult run = sandbox.Install(ProductWithSound(), desktop);
    const Transcript &t = run.transcript;
    ASSERT_FALSE(run.timedOut) << t.Dump();
    EXPECT_EQ(c.unsupported ? EXIT_NOT_SUPPORTED : EXIT_CANCELLED, t.ExitCode()) << run.errors << t.Dump();
    EXPECT_EQ(c.probeRuns, t.First("exec") != nullptr) << t.Dump();
    EXPECT_EQ(c.unsupported, t.FirstBox("Unsupported Version") != nullptr) << t.Dump();
    EXPECT_EQ(c.soundPlays, t.First("sound") != nullptr) << t.Dump();
    EXPECT_EQ(std::vector<std::string>{}, sandbox.List("c/TEMP"));
}

INSTANTIATE_TEST_SUITE_P(Startup, TempFiles, testing::ValuesIn(TempFileCases),
                         [](const testing::TestParamInfo<TempFileCase> &info) { return std::string(info.param.name); });
