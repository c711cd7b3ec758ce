/*
 * Puts a simulated Windows desktop over a temporary sandbox directory. SetUp makes the directories
 * and loads the desktop; a test then writes its sources, and BuildSetup turns them into the setup
 * file on drive D. Notifications collect in one list that all tests of the process share, while
 * message boxes are read back from the recorded events. A test that needs faults calls LoadDesktop
 * again, which starts afresh but keeps the sandbox's files.
 */
#include "tests/archive/reader_desktop.h"

#include "tests/support/recorded.h"
#include "tests/support/reader_desktop_text.h"
#include "w32test.h"

namespace {

const char SetupSection[] =
    "[Setup]\n"
    "ProductName = Reader Test\n"
    "GroupName = Reader Group\n"
    "IniFile = READER.INI\n"
    "DefaultDir = C:\\READER\n";

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        ReaderDesktop::Notifications().push_back({(int)LOWORD(wParam), (long)lParam});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

std::vector<std::pair<int, long>> &ReaderDesktop::Notifications() {
    static std::vector<std::pair<int, long>> seen;
    return seen;
}

void ReaderDesktop::SetUp() {
    sandbox = support::NewDirectory("archive");
    support::MakeDirs(sandbox + "/c/WINDOWS/SYSTEM");
    support::MakeDirs(sandbox + "/d");
    LoadDesktop();
}

void ReaderDesktop::LoadDesktop(const std::string &faults) {
    // An archive left open belongs to the old desktop, so it is closed before that desktop is
    // reset.
    CloseArchive();
    w32test::ResetDesktop();
    w32test::LoadDesktop(std::string(support::ReaderDesktopText) + "[faults]\n" + faults, sandbox);
    ResetSetupContext();
    lstrcpyA(ctx.windowsDir, "C:\\WINDOWS");
    lstrcpyA(ctx.systemDir, "C:\\WINDOWS\\SYSTEM");
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = "ARCHIVETEST";
    RegisterClassA(&windowClass);
    dialog = CreateWindowExA(0, "ARCHIVETEST", "Test dialog", WS_POPUP, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
    ctx.currentDialog = dialog;
    // The list outlives a single test, so what earlier windows recorded is dropped here.
    Notifications().clear();
}

void ReaderDesktop::TearDown() {
    CloseArchive();
    w32test::ResetDesktop();
}

std::string ReaderDesktop::BuildSetup(const std::string &files, const std::string &setupExtra) {
    std::string error;
    std::string path =
        support::BuildSetupIn(sandbox + "/build", std::string(SetupSection) + setupExtra + "[Files]\n" + files,
                              "MZ setup program image", "verprobe image", &error);
    // A failed build is reported but does not end the function, since the fatal ASSERT macros need
    // a void function.
    EXPECT_EQ(error, "");
    std::string bytes = support::ReadFile(path);
    WriteSetup(bytes);
    return bytes;
}

void ReaderDesktop::Source(const std::string &name, const std::string &content) {
    support::WriteFile(sandbox + "/build/" + name, content);
}

void ReaderDesktop::WriteSetup(const std::string &bytes) { support::WriteFile(sandbox + "/d/SETUP.EXE", bytes); }

std::vector<MessageBoxSeen> ReaderDesktop::Boxes() const {
    std::vector<MessageBoxSeen> boxes;
    for (const support::Event &box : support::RecordedEvents("box"))
        boxes.push_back({box.Text("title"), box.Text("text"), box.Text("style"), box.Text("owner")});
    return boxes;
}
