// The scripted user: actions of dialog and command rules delivered as input at
// their time, what happens to a click that cannot be made, and pictures of the
// screen.
#include "user_fixture.h"

#include "desktop/desktop.h"
#include "test_ids.h"
#include "w32test.h"

#include <algorithm>
#include <functional>
#include "tests/support/picture.h"
#include "tests/support/recorded.h"
#include "tests/support/host_files.h"

namespace {

// The tests here load [user] rules into a simulated desktop, show a dialog whose procedure logs
// its messages, and let the message loop deliver what the rules script. What happened is then read
// from three places: the logged WM_COMMAND messages, the recorded user and picture lines, and the
// virtual clock. Rules are loaded before the dialog is shown, because showing it is what starts an
// "on dialog" rule. The clock is virtual, so times are compared exactly.
const HINSTANCE kInstance = (HINSTANCE)0x00400000;

class Script : public UserDesktop {
protected:
    HWND Show(const char *name = "TESTDLG") {
        HWND d = CreateDialogParamA(kInstance, name, nullptr, LoggingDialogProc, 0);
        ShowWindow(d, SW_SHOW);
        return d;
    }
    // The program's loop with dialog routing, until the condition holds.
    void RunUntil(HWND dialog, const std::function<bool()> &done) {
        // The condition is tested before each message, so the loop stops right after the message
        // that fulfils it and the clock still shows that moment. On WM_QUIT the assertion leaves
        // this helper only; the calling test runs on. IsDialogMessageA must come first, since it
        // turns Enter and Escape into commands.
        MSG m;
        while (!done()) {
            ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
            if (IsDialogMessageA(dialog, &m)) continue;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    // The high word of wParam carries a notification code, so only the low word is compared. A
    // match stays true until the log is cleared.
    bool Commanded(int id) const {
        for (const LoggedMessage &m : Logged(WM_COMMAND))
            if (LOWORD(m.wParam) == id) return true;
        return false;
    }
    // Gives one "action result" string per recorded line, in order. Comparing the whole vector
    // therefore also catches a surplus or misplaced action.
    std::vector<std::string> UserResults() const {
        std::vector<std::string> out;
        for (const std::string &line : support::RecordedLines("user"))
            out.push_back(support::FieldOf(line, "action") + " " + support::FieldOf(line, "result"));
        return out;
    }
};

TEST_F(Script, TypeThenClickAsTheUserWould) {
    // The backslash is escaped twice, once for C++ and once for the rule's quoted string: four
    // here are two in the rule and one in the field.
    Load("[user]\non dialog TESTDLG : type 1001 \"C:\\\\APPS\" ; click 1\n");
    HWND d = Show();
    RunUntil(d, [&] { return Commanded(IDOK); });
    char text[40];
    GetDlgItemTextA(d, IDC_NAME, text, sizeof text);
    EXPECT_STREQ(text, "C:\\APPS");
    EXPECT_EQ(UserResults(), (std::vector<std::string>{"type typed", "click clicked"}));
    // The field the user typed into has the focus.
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_NAME));
}

TEST_F(Script, WaitDelaysTheActionsAfterIt) {
    Load("[user]\non dialog TESTDLG : wait 300 ; click 2 ; wait 50 ; click 1\n");
    uint64_t shown = w32::VirtualNow();
    HWND d = Show();
    RunUntil(d, [&] { return Commanded(IDCANCEL); });
    // The second wait counts from the end of the first: click 2 comes at 300 ms, click 1 at 300 +
    // 50 = 350.
    EXPECT_EQ(w32::VirtualNow(), shown + 300);
    RunUntil(d, [&] { return Commanded(IDOK); });
    EXPECT_EQ(w32::VirtualNow(), shown + 350);
}

TEST_F(Script, ClicksThatCannotHappenAreRecordedAndChangeNothing) {
    Load("[user]\non dialog TESTDLG : click 1003 ; click 4242 ; click 2\n");
    HWND d = Show();
    // Waiting for the last click proves that the script went on past the two that failed.
    RunUntil(d, [&] { return Commanded(IDCANCEL); });
    EXPECT_FALSE(Commanded(IDC_OTHER));
    EXPECT_EQ(UserResults(), (std::vector<std::string>{"click disabled", "click absent", "click clicked"}));
}

TEST_F(Script, KeysGoToTheFocusAndTheDialogManagerTurnsThemIntoCommands) {
    struct Case {
        const char *script;
        int command;
    } cases[] = {
        {"[user]\non dialog TESTDLG : key Enter\n", IDOK},
        {"[user]\non dialog TESTDLG : key escape\n", IDCANCEL},
    };
    for (const Case &c : cases) {
        w32test::ResetDesktop();
        // Commanded searches the whole log, so commands of the earlier case must go.
        log.clear();
        Load(c.script);
        HWND d = Show();
        RunUntil(d, [&] { return Commanded(c.command); });
        // One key press must give one command, not one for each message the key produces.
        EXPECT_EQ(Logged(WM_COMMAND).size(), 1u) << c.script;
    }
}

TEST_F(Script, TypingRespectsTheFieldsLimits) {
    Load("[user]\non dialog TESTDLG : type 1002 \"abcdefghijklmnopqrstuvwxyz\" ; click 1\n");
    HWND d = Show();
    RunUntil(d, [&] { return Commanded(IDOK); });
    // IDC_SHORT has no auto-scrolling: 40 dialog units, 60 pixels, show 9 characters.
    char text[40];
    GetDlgItemTextA(d, IDC_SHORT, text, sizeof text);
    EXPECT_STREQ(text, "abcdefghi");
    // Of 26 letters 9 fit; the result names the number kept, not the 17 dropped.
    EXPECT_EQ(UserResults()[0], "type cut to 9 characters");
}

TEST_F(Script, CommandRuleReactsToAProgressValue) {
    Load("[user]\non command 1015 500 : click 2\n");
    HWND d = Show();
    SendMessageA(d, WM_COMMAND, 1015, 499);  // below the value: nothing
    Pump(d);
    EXPECT_FALSE(Commanded(IDCANCEL));
    // The rule's 500 is a threshold, not an exact match: 600 sets it off although 500 itself was
    // never sent.
    SendMessageA(d, WM_COMMAND, 1015, 600);
    Pump(d);
    EXPECT_TRUE(Commanded(IDCANCEL));
}

TEST_F(Script, ActionsAfterABoxsAnswerActOnTheDialogThatOwnsTheBox) {
    Load("[user]\non box \"Hold\" : answer OK ; wait 20 ; click 2\n");
    HWND d = Show();
    HWND other = CreateDialogParamA(kInstance, "VISIBLEDLG", nullptr, LoggingDialogProc, 0);  // in front
    // The box's owner is a control, so the click has to find its way from the control to the
    // dialog around it, and not to the dialog in front.
    EXPECT_EQ(MessageBoxA(GetDlgItem(d, IDC_NAME), "text", "Hold", MB_OK), IDOK);
    uint64_t answered = w32::VirtualNow();
    RunUntil(d, [&] { return Commanded(IDCANCEL); });
    EXPECT_EQ(w32::VirtualNow(), answered + 20);
    for (const LoggedMessage &m : Logged(WM_COMMAND)) EXPECT_NE(m.hwnd, other);
}

TEST_F(Script, ActionsWaitForPostedMessagesButNotForPolling) {
    Load("[user]\non dialog TESTDLG : click 1\n");
    HWND d = Show();
    PostMessageA(d, WM_USER, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_USER);
    // The click was due first, yet the posted message overtakes it. The second peek finds no
    // posted message left and gets the click, though the program never blocks in GetMessageA.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_LBUTTONDOWN);
    EXPECT_EQ(m.hwnd, GetDlgItem(d, IDOK));
}

TEST_F(Script, SnapshotWritesTheScreen) {
    Load("[user]\non dialog TESTDLG : snapshot \"shown\" ; click 1\n");
    HWND d = Show();
    RunUntil(d, [&] { return Commanded(IDOK); });
    support::Picture picture = support::ReadPicture(sandbox + "/shown.png");
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 480);
    // The dialog is there, in the face colour, with its caption bar above.
    RECT r;
    GetWindowRect(d, &r);
    // Picture colours have red in the high byte, the reverse of a COLORREF, so 0x000080 below is
    // dark blue.
    EXPECT_EQ(picture.At(r.left + 10, r.bottom - 10), 0xC0C0C0u);
    EXPECT_EQ(picture.At(r.left + 200, r.top + 10), 0x000080u);
}

TEST_F(Script, PicturesOfDialogsBoxesAndFramesAsTheDesktopAsks) {
    Load(
        "pictures = dialogs\nframes = 100 ms\nframes until = 300 ms\n"
        "[user]\non dialog TESTDLG : wait 450 ; click 1\non box \"Setup Problem\" : answer YES\n");
    uint64_t start = w32::VirtualNow();
    HWND d = Show();
    // The 450 ms wait carries the clock past 400, where another frame would fall if the limit of
    // 300 did not hold.
    RunUntil(d, [&] { return Commanded(IDOK); });
    EXPECT_EQ(MessageBoxA(d, "Replace the file?", "Setup Problem", MB_YESNO | MB_ICONQUESTION), IDYES);
    std::vector<std::string> names;
    for (const std::string &line : support::RecordedLines("picture")) names.push_back(support::FieldOf(line, "name"));
    std::vector<std::string> frames;
    // Frames fall on multiples of 100 ms, so the start is rounded up: 130 gives 229 / 100 * 100 =
    // 200, and the names expected are frame-0000200 and frame-0000300.
    for (uint64_t t = (start + 99) / 100 * 100; t <= 300; t += 100) {
        char name[32];
        snprintf(name, sizeof name, "frame-%07llu", (unsigned long long)t);
        frames.push_back(name);
    }
    for (const std::string &frame : frames)
        EXPECT_NE(std::find(names.begin(), names.end(), frame), names.end()) << frame;
    EXPECT_EQ(std::count(names.begin(), names.end(), "dialog-TESTDLG"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "box-Setup Problem"), 1);
    EXPECT_EQ(names.size(), frames.size() + 2);  // no frame after 300 ms
    // The dialog's picture shows it painted; the box's shows the box in the
    // middle of the screen with its question icon's blue mark.
    RECT r;
    GetWindowRect(d, &r);
    support::Picture dialog = support::ReadPicture(sandbox + "/dialog-TESTDLG.png");
    ASSERT_EQ(dialog.width, 640);
    EXPECT_EQ(dialog.At(r.left + 10, r.bottom - 10), 0xC0C0C0u);
    support::Picture box = support::ReadPicture(sandbox + "/box-Setup Problem.png");
    ASSERT_EQ(box.width, 640);
    EXPECT_EQ(box.At(320, 240), 0xC0C0C0u);
    int blue = 0;
    // Only pure blue counts, so the darker blue of a caption bar cannot pass for the icon's mark.
    for (int y = 200; y < 280; y++)
        for (int x = 200; x < 440; x++) blue += box.At(x, y) == 0x0000FFu;
    EXPECT_GT(blue, 10);
}

}  // namespace
