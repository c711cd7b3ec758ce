// Dialogs from the test resource script and the standard controls: creation,
// layout in pixels, the dialog manager's keys, default handling, combo boxes,
// edits and destruction.
#include "user_fixture.h"

#include "test_ids.h"
#include "w32test.h"

#include <cstring>
#include "tests/support/recorded.h"

namespace {

// The tests build dialogs from the resource templates, drive them with messages and prepared key
// strokes, and then read back positions, texts, focus and styles. Two records support the checks:
// the message log shared through the fixture, which LoggingDialogProc fills, and the desktop's
// transcript of events such as dialogs, shown windows, texts and beeps. Load comes before any
// window is made. Tests that count messages clear the log after their setup, so that only the
// action under test is counted.
const HINSTANCE kInstance = (HINSTANCE)0x00400000;

// Adds dialog creation and a view of the logged commands to the desktop fixture.
class Dialogs : public UserDesktop {
protected:
    // The 1234 is the creation parameter, which must arrive as the lParam of WM_INITDIALOG.
    HWND Make(const char *name = "TESTDLG") {
        return CreateDialogParamA(kInstance, name, nullptr, LoggingDialogProc, 1234);
    }
    // Lists the control ids of the logged commands in order of arrival. The notification code in
    // the high word is dropped, so an edit's notifications would be listed like button presses
    // unless the log is cleared first.
    std::vector<int> CommandIds() const {
        std::vector<int> ids;
        for (const LoggedMessage &m : Logged(WM_COMMAND)) ids.push_back(LOWORD(m.wParam));
        return ids;
    }
};

// Gives a control's rectangle in the dialog's client coordinates, the ones a template uses.
// GetWindowRect answers in screen coordinates, so both corners are converted.
RECT RectIn(HWND dialog, HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    POINT tl = {r.left, r.top}, br = {r.right, r.bottom};
    ScreenToClient(dialog, &tl);
    ScreenToClient(dialog, &br);
    return RECT{tl.x, tl.y, br.x, br.y};
}

// Builds a key message that never passes through the queue; the tests hand it straight to
// IsDialogMessageA.
MSG Key(HWND to, WPARAM vk) {
    MSG m = {};
    m.hwnd = to;
    m.message = WM_KEYDOWN;
    m.wParam = vk;
    return m;
}

TEST_F(Dialogs, InitDialogComesBeforeCreationReturns) {
    Load();
    HWND d = Make();
    ASSERT_NE(d, nullptr);
    std::vector<LoggedMessage> init = Logged(WM_INITDIALOG);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].lParam, 1234);
    // TRUE from WM_INITDIALOG puts the focus on the first tab stop, given in wParam.
    EXPECT_EQ((HWND)init[0].wParam, GetDlgItem(d, IDOK));
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IDOK));
    // The focus is set even though this template leaves the dialog hidden.
    EXPECT_FALSE(IsWindowVisible(d));
    char caption[40];
    GetWindowTextA(d, caption, sizeof caption);
    EXPECT_STREQ(caption, "Test Dialog");
    std::vector<std::string> dialogs = support::RecordedLines("dialog");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(support::FieldOf(dialogs[0], "template"), "TESTDLG");
}

TEST_F(Dialogs, ControlsArePlacedInPixelsOfTheTemplateFont) {
    Load();
    HWND d = Make();
    // A horizontal unit is a quarter of the font's width and a vertical one an eighth of its
    // height, and halves round up: 5 units across are 7.5, so 8 pixels. Position and size are
    // converted separately and then added. For IDC_NAME, 20 units down give 33 and 12 high give
    // 20, so the bottom is 53; converting 32 units at once would give 52.
    struct Case {
        int id;
        RECT expected;
    } cases[] = {
        {IDOK, {210, 16, 285, 39}},      // 140, 10, 50, 14 in MS Sans Serif 8 (6 x 13)
        {IDCANCEL, {210, 49, 285, 72}},  // 140, 30, 50, 14
        {IDC_BAR, {62, 130, 272, 151}},  // 41, 80, 140, 13: 210 pixels wide
        {IDC_NAME, {8, 33, 158, 53}},    // 5, 20, 100, 12
    };
    for (const Case &c : cases) {
        RECT r = RectIn(d, GetDlgItem(d, c.id));
        EXPECT_EQ(r.left, c.expected.left) << c.id;
        EXPECT_EQ(r.top, c.expected.top) << c.id;
        EXPECT_EQ(r.right, c.expected.right) << c.id;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.id;
    }
    RECT client;
    GetClientRect(d, &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 163);
    RECT bar;
    GetClientRect(GetDlgItem(d, IDC_BAR), &bar);
    EXPECT_EQ(bar.right, 210);
    // The window is the client area with a dialog frame and a caption around it,
    // placed at the template's position (10, 20 dialog units) on the screen.
    RECT outer;
    GetWindowRect(d, &outer);
    // The position follows the same conversion: 10 units across are 15 pixels, and 20 down are
    // 32.5, rounded to 33.
    EXPECT_EQ(outer.left, 15);
    EXPECT_EQ(outer.top, 33);
    // The frame takes 3 pixels on each side of the 300. In the height, two frame edges and a
    // caption of 18 make up the 24.
    EXPECT_EQ(outer.right - outer.left, 306);
    EXPECT_EQ(outer.bottom - outer.top, 163 + 24);
}

TEST_F(Dialogs, VisibleTemplateShowsAfterInitDialog) {
    Load();
    HWND d = Make("VISIBLEDLG");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(IsWindowVisible(d));
    // In the System font (8 x 16): 10, 10, 40, 14 is 20, 20, 80, 28.
    RECT go = RectIn(d, GetDlgItem(d, IDC_GO));
    EXPECT_EQ(go.left, 20);
    EXPECT_EQ(go.top, 20);
    EXPECT_EQ(go.right, 100);
    EXPECT_EQ(go.bottom, 48);
    std::vector<std::string> lines = w32test::TranscriptLines();
    // Positions in the transcript stand for the order of events. If no window was shown, shown
    // stays 0 and the comparison below fails.
    size_t init = 0, shown = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        if (support::FieldOf(lines[i], "ev") == "dialog") init = i;
        if (support::FieldOf(lines[i], "ev") == "show" && support::FieldOf(lines[i], "visible") == "true") shown = i;
    }
    EXPECT_GT(shown, init);
    EXPECT_EQ(Logged(WM_SHOWWINDOW).size(), 1u);
    // NOT WS_VISIBLE in the template leaves a control hidden.
    HWND hidden = GetWindow(GetDlgItem(d, IDC_GO), GW_HWNDNEXT);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(IsWindowVisible(hidden));
}

TEST_F(Dialogs, TemplatesByNumberAndMissingOnes) {
    Load();
    EXPECT_NE(Make(MAKEINTRESOURCEA(IDD_NUMBERED)), nullptr);
    // A name that begins with # is read as a number, so this finds a template that has no name.
    EXPECT_NE(Make("#300"), nullptr);
    EXPECT_EQ(Make("NOSUCHDLG"), nullptr);
    HWND d = Make("#300");
    // The expression 10 + 2 in the template is 12 dialog units wide.
    RECT r;
    GetClientRect(GetDlgItem(d, 7), &r);
    EXPECT_EQ(r.right, 24);  // no FONT statement: the System font, 8 pixels per 4 units
}

TEST_F(Dialogs, EnterEscapeAndTheDisabledButtons) {
    Load();
    struct Case {
        const char *name;
        int focus;  // the control with the focus
        WPARAM key;
        int disable;  // a button to disable first, or 0
        std::vector<int> commands;
        bool beep;
    } cases[] = {
        {"Enter in an edit presses the default button", IDC_NAME, VK_RETURN, 0, {IDOK}, false},
        {"Enter on a push button presses that button", IDCANCEL, VK_RETURN, 0, {IDCANCEL}, false},
        {"Escape is IDCANCEL", IDC_NAME, VK_ESCAPE, 0, {IDCANCEL}, false},
        {"Enter with the default button disabled beeps", IDC_NAME, VK_RETURN, IDOK, {}, true},
        {"Escape with Cancel disabled beeps", IDC_NAME, VK_ESCAPE, IDCANCEL, {}, true},
    };
    for (const Case &c : cases) {
        // The reset gives every case a new desktop and an empty transcript, so the beeps counted
        // below are its own.
        w32test::ResetDesktop();
        Load();
        log.clear();
        HWND d = Make();
        if (c.disable) EnableWindow(GetDlgItem(d, c.disable), FALSE);
        SetFocus(GetDlgItem(d, c.focus));
        // Creating the dialog and moving the focus can log messages of their own; they are dropped
        // so that just the key's effect remains.
        log.clear();
        MSG m = Key(GetFocus(), c.key);
        // The key counts as handled even when the button is disabled: the dialog beeps and sends
        // no command, but the caller must not dispatch the message again.
        EXPECT_TRUE(IsDialogMessageA(d, &m)) << c.name;
        EXPECT_EQ(CommandIds(), c.commands) << c.name;
        EXPECT_EQ(support::RecordedLines("beep").size(), c.beep ? 1u : 0u) << c.name;
    }
}

TEST_F(Dialogs, DialogMessagesOfOtherWindowsAreLeftAlone) {
    Load();
    HWND d = Make();
    HWND other = MakeWindow(0, 0, 20, 20);
    MSG m = Key(other, VK_RETURN);
    // The window belongs neither to the dialog nor to its controls, so the caller keeps the
    // message and must dispatch it itself.
    EXPECT_FALSE(IsDialogMessageA(d, &m));
    EXPECT_FALSE(IsDialogMessageA(nullptr, &m));
    DestroyWindow(d);
    m.hwnd = d;
    EXPECT_FALSE(IsDialogMessageA(d, &m));  // a destroyed dialog takes nothing
}

TEST_F(Dialogs, CloseIsCancelUnlessTheProcedureHandlesIt) {
    Load();
    HWND d = Make();
    log.clear();
    SendMessageA(d, WM_CLOSE, 0, 0);
    // The command that closing causes may be waiting in the queue, so messages are pumped before
    // the log is read.
    Pump(d);
    EXPECT_EQ(CommandIds(), std::vector<int>{IDCANCEL});
    dialogAnswer = TRUE;  // the procedure handles everything itself
    log.clear();
    SendMessageA(d, WM_CLOSE, 0, 0);
    Pump(d);
    EXPECT_TRUE(CommandIds().empty());
    // WM_CLOSE does not destroy a dialog by itself; that is left to whoever handles the cancel
    // command.
    EXPECT_TRUE(IsWindow(d));
}

TEST_F(Dialogs, DefaultButtonCanMove) {
    Load();
    HWND d = Make();
    // The answer packs the button's id in the low word and DC_HASDEFID in the high word.
    EXPECT_EQ(SendMessageA(d, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    SendMessageA(d, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(SendMessageA(d, DM_GETDEFID, 0, 0), MAKELONG(IDCANCEL, DC_HASDEFID));
    // Moving the default also takes the default style off the old button, so that two buttons do
    // not look like the default at once.
    EXPECT_EQ(GetWindowLongA(GetDlgItem(d, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    SetFocus(GetDlgItem(d, IDC_NAME));
    log.clear();
    MSG m = Key(GetFocus(), VK_RETURN);
    IsDialogMessageA(d, &m);
    EXPECT_EQ(CommandIds(), std::vector<int>{IDCANCEL});
}

TEST_F(Dialogs, SortedComboKeepsThePlatformsCaseInsensitiveOrder) {
    Load();
    HWND d = Make();
    // The order added is neither sorted nor grouped by case. By byte values all capitals would
    // come first; the expected list puts "games" before "Main". Names that differ only in case
    // stand in the order they were added.
    const char *added[] = {"StartUp", "accessories", "Main", "games", "Accessories", "Zeta", "Games"};
    for (const char *name : added) SendDlgItemMessageA(d, IDC_LIST, CB_ADDSTRING, 0, (LPARAM)name);
    const char *expected[] = {"accessories", "Accessories", "games", "Games", "Main", "StartUp", "Zeta"};
    ASSERT_EQ(SendDlgItemMessageA(d, IDC_LIST, CB_GETCOUNT, 0, 0), 7);
    for (int i = 0; i < 7; i++) {
        char text[32];
        EXPECT_EQ(SendDlgItemMessageA(d, IDC_LIST, CB_GETLBTEXTLEN, i, 0), (LRESULT)strlen(expected[i]));
        SendDlgItemMessageA(d, IDC_LIST, CB_GETLBTEXT, i, (LPARAM)text);
        EXPECT_STREQ(text, expected[i]) << i;
    }
    // A start of -1 searches from the first entry. Case is ignored, so "MAIN" finds entry 4, but
    // the whole text must match, so "Mai" finds nothing.
    EXPECT_EQ(SendDlgItemMessageA(d, IDC_LIST, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "MAIN"), 4);
    EXPECT_EQ(SendDlgItemMessageA(d, IDC_LIST, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "Mai"), CB_ERR);
    // Entries count from 0, so 7 is one past the last and is refused.
    EXPECT_EQ(SendDlgItemMessageA(d, IDC_LIST, CB_GETLBTEXT, 7, 0), CB_ERR);
    // The combo box's text is its edit field's.
    SetDlgItemTextA(d, IDC_LIST, "My Group");
    char text[40];
    EXPECT_EQ(GetDlgItemTextA(d, IDC_LIST, text, sizeof text), 8u);
    EXPECT_STREQ(text, "My Group");
}

TEST_F(Dialogs, TextsAreBoundedAndTheLimitHoldsOnlyForTheUser) {
    Load();
    HWND d = Make();
    HWND edit = GetDlgItem(d, IDC_NAME);
    SendMessageA(edit, EM_LIMITTEXT, 5, 0);
    // The text set by the program is kept whole, all 21 characters, in spite of the limit of 5.
    SetDlgItemTextA(d, IDC_NAME, "a program's long text");
    char small[5];
    // Five bytes hold four characters and the zero, and the return value counts only the
    // characters.
    EXPECT_EQ(GetDlgItemTextA(d, IDC_NAME, small, sizeof small), 4u);
    EXPECT_STREQ(small, "a pr");
    EXPECT_EQ(GetWindowTextLengthA(edit), 21);
    // A control that does not exist gives length 0 and also empties the buffer, so the earlier "a
    // pr" is not left behind.
    EXPECT_EQ(GetDlgItemTextA(d, 9999, small, sizeof small), 0u);
    EXPECT_STREQ(small, "");
    // Typed characters stop at the limit.
    SetDlgItemTextA(d, IDC_NAME, "");
    // Eight characters are typed into an empty edit, and those after the fifth are refused.
    for (char c : std::string("abcdefgh")) SendMessageA(edit, WM_CHAR, (WPARAM)c, 0);
    char text[20];
    GetDlgItemTextA(d, IDC_NAME, text, sizeof text);
    EXPECT_STREQ(text, "abcde");
    // The text change is in the transcript with the control's id.
    std::vector<std::string> texts = support::RecordedLines("text");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(support::FieldOf(texts[0], "id"), "1001");
    EXPECT_EQ(support::FieldOf(texts[0], "text"), "a program's long text");
}

TEST_F(Dialogs, DestroyTakesOwnedWindowsAndChildrenAlong) {
    Load();
    HWND owner = MakeWindow(0, 0, 100, 100);
    // The window passed as the parent becomes the dialog's owner; the dialog is not its child, yet
    // it is destroyed along with it.
    HWND d = CreateDialogParamA(kInstance, "TESTDLG", owner, LoggingDialogProc, 0);
    HWND button = GetDlgItem(d, IDOK);
    log.clear();
    EXPECT_TRUE(DestroyWindow(owner));
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_FALSE(IsWindow(d));
    EXPECT_FALSE(IsWindow(button));
    // Only windows whose procedure writes to the log appear here. The button is destroyed as well,
    // but its own procedure handles the message.
    std::vector<HWND> destroyed;
    for (const LoggedMessage &m : Logged(WM_DESTROY)) destroyed.push_back(m.hwnd);
    // The owned dialog goes first; the owner's own WM_DESTROY follows.
    EXPECT_EQ(destroyed, (std::vector<HWND>{d, owner}));
    EXPECT_FALSE(DestroyWindow(owner));
}

TEST_F(Dialogs, OwnedDialogsAreInTheOwnersClientArea) {
    Load();
    HWND owner = MakeWindow(100, 50, 300, 300, WS_OVERLAPPED | WS_VISIBLE);
    HWND d = CreateDialogParamA(kInstance, "TESTDLG", owner, LoggingDialogProc, 0);
    RECT r, client;
    GetWindowRect(d, &r);
    GetWindowRect(owner, &client);
    // An overlapped window has a caption: its client area starts below it.
    EXPECT_EQ(r.left, 100 + 3 + 15);
    EXPECT_EQ(r.top, 50 + 3 + 18 + 33);
    // For a window that is owned and not a child, GetParent answers with the owner, so both calls
    // agree.
    EXPECT_EQ(GetParent(d), owner);
    EXPECT_EQ(GetWindow(d, GW_OWNER), owner);
}

}  // namespace
