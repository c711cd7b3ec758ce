// What the window manager draws, read back from the screen: the dialog frame and
// caption with its title, push buttons with their 3-D edges and the default
// button's frame, etched disabled text, static and edit texts, the combo box's
// arrow button, and list box items with the selection.
#include "user_fixture.h"

#include "test_ids.h"

#include <functional>

namespace {

const HINSTANCE kInstance = (HINSTANCE)0x00400000;
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kNavy = RGB(0, 0, 128);
const COLORREF kShadow = RGB(128, 128, 128);

class Drawing : public UserDesktop {
public:
    HWND dialog = nullptr;
    HDC screen = nullptr;
    void SetUp() override {
        UserDesktop::SetUp();
        Load();
        dialog = CreateDialogParamA(kInstance, "TESTDLG", nullptr, LoggingDialogProc, 0);
        SetDlgItemTextA(dialog, IDC_NAME, "Brellowick");
        ShowWindow(dialog, SW_SHOW);
        Pump(dialog);
        screen = GetDC(nullptr);
    }
    void TearDown() override {
        ReleaseDC(nullptr, screen);
        UserDesktop::TearDown();
    }
    RECT Of(int id) {
        RECT r;
        GetWindowRect(id ? GetDlgItem(dialog, id) : dialog, &r);
        return r;
    }
    // How many pixels of a colour a screen rectangle holds.
    int Count(RECT r, COLORREF colour) {
        int n = 0;
        for (LONG y = r.top; y < r.bottom; y++)
            for (LONG x = r.left; x < r.right; x++) n += GetPixel(screen, x, y) == colour;
        return n;
    }
    COLORREF At(LONG x, LONG y) { return GetPixel(screen, x, y); }
};

TEST_F(Drawing, TheFrameAndCaptionCarryTheTitle) {
    RECT d = Of(0);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(At(d.left, d.top), RGB(192, 192, 192));  // the outer edge's light side
    EXPECT_EQ(At(d.right - 1, d.bottom - 1), kBlack);  // and its dark side
    EXPECT_EQ(At(d.left + 1, d.top + 1), kWhite);      // the inner edge
    EXPECT_EQ(At(d.right - 2, d.bottom - 2), kShadow);
    RECT title = {d.left + 3, d.top + 3, d.left + 80, d.top + 20};
    EXPECT_GT(Count(title, kNavy), 0);
    EXPECT_GT(Count(title, kWhite), 20);  // "Test Dialog" in white
    RECT rest = {d.left + 100, d.top + 3, d.right - 30, d.top + 20};
    EXPECT_EQ(Count(rest, kWhite), 0);
    // The close button of the system menu, at the right end of the bar.
    EXPECT_GT(Count(RECT{d.right - 22, d.top + 5, d.right - 5, d.top + 19}, kBlack), 10);
}

TEST_F(Drawing, ControlsShowTheirKindAndText) {
    struct Case {
        const char *what;
        int id;
        std::function<bool(Drawing &, RECT)> looks;
    } cases[] = {
        {"default button: black frame, then the raised edge", IDOK,
         [](Drawing &t, RECT r) { return t.At(r.left, r.top) == kBlack && t.At(r.left + 1, r.top + 1) == kWhite; }},
        {"push button: raised edge, dark outside bottom right", IDCANCEL,
         [](Drawing &t, RECT r) {
             return t.At(r.left, r.top) == kWhite && t.At(r.right - 1, r.bottom - 1) == kBlack &&
                    t.At(r.right - 2, r.bottom - 2) == kShadow;
         }},
        {"button text in black, centred", IDCANCEL,
         [](Drawing &t, RECT r) {
             int left = t.Count(RECT{r.left + 3, r.top + 3, (r.left + r.right) / 2, r.bottom - 3}, kBlack);
             int right = t.Count(RECT{(r.left + r.right) / 2, r.top + 3, r.right - 3, r.bottom - 3}, kBlack);
             return left > 10 && right > 10;
         }},
        {"disabled button: etched text, no black", IDC_OTHER,
         [](Drawing &t, RECT r) {
             RECT inside = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
             return t.Count(inside, kBlack) == 0 && t.Count(inside, kShadow) > 10 && t.Count(inside, kWhite) > 10;
         }},
        {"edit: its text in black on white inside a black border", IDC_NAME,
         [](Drawing &t, RECT r) {
             RECT inside = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
             return t.At(r.left, r.top) == kBlack && t.Count(inside, kBlack) > 30 && t.Count(inside, kWhite) > 100;
         }},
        {"combo box: the arrow button at the right", IDC_LIST,
         [](Drawing &t, RECT r) {
             RECT arrow = {r.right - 18, r.top + 2, r.right - 2, r.bottom - 2};
             return t.Count(arrow, kBlack) >= 16 && t.Count(arrow, RGB(192, 192, 192)) > 50;
         }},
    };
    for (const Case &c : cases) EXPECT_TRUE(c.looks(*this, Of(c.id))) << c.what;
    // The label's text starts at its left edge.
    RECT label = Of(0);
    label = RECT{label.left + 3 + 7, label.top + 21 + 8, label.left + 3 + 7 + 90, label.top + 21 + 8 + 13};
    EXPECT_GT(Count(label, kBlack), 20);
}

TEST_F(Drawing, ListItemsAndTheSelection) {
    HWND list = CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 10, 10, 120, 60,
                                dialog, (HMENU)77, kInstance, nullptr);
    SendMessageA(list, WM_SETFONT, SendMessageA(dialog, WM_GETFONT, 0, 0), 0);
    for (const char *item : {"Accessories", "Games", "StartUp", "Main", "Office", "Tools"})
        SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)item);
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    Pump(dialog);
    RECT r;
    GetWindowRect(list, &r);
    TEXTMETRICA tm;
    HDC dc = GetDC(list);
    SelectObject(dc, (HFONT)SendMessageA(list, WM_GETFONT, 0, 0));
    GetTextMetricsA(dc, &tm);
    ReleaseDC(list, dc);
    LONG line = tm.tmHeight;
    RECT first = {r.left + 1, r.top + 1, r.right - 17, r.top + 1 + line};
    RECT second = {r.left + 1, r.top + 1 + line, r.right - 17, r.top + 1 + 2 * line};
    EXPECT_GT(Count(first, kBlack), 20);   // black on white
    EXPECT_GT(Count(second, kNavy), 200);  // the selection's highlight
    EXPECT_GT(Count(second, kWhite), 20);  // with white text
    // Six items do not fit four lines: the scroll bar has a thumb below its up arrow.
    RECT bar = {r.right - 17, r.top + 1 + 16, r.right - 1, r.bottom - 1 - 16};
    EXPECT_EQ(At(bar.left, bar.top), kWhite);  // the thumb's raised edge
}

}  // namespace
