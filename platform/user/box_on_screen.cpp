// A message box as the platform of the time lays it out: the icon at the top
// left, the text beside it broken between words (at most five eighths of the
// screen wide), the buttons of its type in a centred row below, 75 x 23 pixels
// each, 6 apart, the default one framed; 12-pixel margins; a dialog frame with
// the title in the caption; centred on the screen. The four icons are drawn as
// the system's: a red disc with a white cross (stop), a white balloon with a
// blue "?" or "i" (question, information) and a yellow triangle with a black "!".
#include "user/box_on_screen.h"

#include "desktop/desktop.h"
#include "user/draw_3d.h"
#include "user/window_state.h"

#include <algorithm>
#include <cmath>

namespace w32 {
namespace {

// The constructor measures the text, sizes the client area and frame around it, and paints frame,
// icon, text and buttons straight onto the shared screen surface. The buttons are only painted
// here, through the button class's own DrawPushButton, and no handler is attached to them. The
// rectangle covered and the fact that it was drawn stay in the object, and the destructor uses
// them to expose that area again. So the object has to live as long as the box should be seen.
constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kIcon = 32;
constexpr DWORD kBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// The ampersands reach DrawPushButton, whose label format lacks DT_NOPREFIX, so they underline the
// access key. An unknown id gives an empty label.
const char *Label(int id) {
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    default: return "";
    }
}

// Each pixel is judged by its distance from the centre. With radius 14, up to 13 is fill and up to
// 14.3 is outline, so offset (10, 10) at 14.14 still belongs to the rim, while the corners keep
// what was there.
void Disc(HDC dc, int x, int y, int radius, COLORREF fill, COLORREF outline) {
    for (int j = -radius; j <= radius; j++)
        for (int i = -radius; i <= radius; i++) {
            double d = std::sqrt((double)i * i + (double)j * j);
            if (d <= radius - 1)
                SetPixel(dc, x + i, y + j, fill);
            else if (d <= radius + 0.3)
                SetPixel(dc, x + i, y + j, outline);
        }
}

// The negative height asks for 24-pixel characters, not a 24-pixel line cell. The background mode
// and text colour stay changed on the DC, so the caller sets its own before drawing more text.
void Glyph(HDC dc, const RECT &r, const char *text, COLORREF colour) {
    HFONT font = CreateFontA(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, FF_ROMAN, "Times New Roman");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    RECT box = r;
    DrawTextA(dc, text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    SelectObject(dc, old);
    DeleteObject(font);
}

void DrawIconOf(HDC dc, UINT icon, int x, int y) {
    RECT r = RectOf(x, y, x + kIcon, y + kIcon);
    switch (icon) {
    case MB_ICONHAND:
        Disc(dc, x + 16, y + 16, 14, RGB(255, 0, 0), RGB(128, 0, 0));
        // Two diagonals of 13 rows, each widened to three pixels by t. The farthest pixel, at
        // offset (7, 6), is about 9 from the centre and so stays inside the red.
        for (int i = -6; i <= 6; i++)
            for (int t = -1; t <= 1; t++) {
                SetPixel(dc, x + 16 + i + t, y + 16 + i, RGB(255, 255, 255));
                SetPixel(dc, x + 16 + i + t, y + 16 - i, RGB(255, 255, 255));
            }
        break;
    case MB_ICONEXCLAMATION:
        for (int row = 0; row < 28; row++) {
            // The triangle widens by two pixels every second row: row 0 is one pixel wide, row 27
            // has half = 13 and is 27 wide. That last row is all black and closes the outline.
            int half = row / 2;
            RECT line = RectOf(x + 16 - half, y + 2 + row, x + 17 + half, y + 3 + row);
            FillSolid(dc, line, row == 27 ? RGB(0, 0, 0) : RGB(255, 255, 0));
            SetPixel(dc, line.left, line.top, RGB(0, 0, 0));
            SetPixel(dc, line.right - 1, line.top, RGB(0, 0, 0));
        }
        // Starting the box 6 lower moves the centred mark down by 3 pixels, into the wider part of
        // the triangle.
        Glyph(dc, RectOf(r.left, r.top + 6, r.right, r.bottom), "!", RGB(0, 0, 0));
        break;
    case MB_ICONQUESTION:
    case MB_ICONASTERISK:
        Disc(dc, x + 16, y + 15, 14, RGB(255, 255, 255), RGB(0, 0, 0));
        Glyph(dc, r, icon == MB_ICONQUESTION ? "?" : "i", RGB(0, 0, 255));
        break;
    default: break;
    }
}

}  // namespace

BoxOnScreen::BoxOnScreen(const std::string &title, const std::string &text, UINT type, const int (&buttons)[3]) {
    // Leaving here keeps shown_ false, so the destructor exposes nothing.
    if (!TheDesktop().pictureDialogs) return;
    shown_ = true;
    int count = 0;
    while (count < 3 && buttons[count]) count++;
    UINT icon = type & MB_ICONMASK;
    int iconRoom = icon ? kIcon + kMargin : 0;
    Surface &screen = Screen();
    HDC dc = ScreenDcIn(Region::FromRect(RectOf(0, 0, screen.width, screen.height)));
    HFONT font = CreateTemplateFont("MS Sans Serif", 8);
    HGDIOBJ old = SelectObject(dc, font);
    // On a 640-pixel screen with an icon this allows 400 - 44 - 24 = 332 pixels of text. The
    // height starts at 0 because DT_CALCRECT fills it in.
    RECT textBox = RectOf(0, 0, screen.width * 5 / 8 - iconRoom - 2 * kMargin, 0);
    // The font must already be selected, and the break flags must match those of the later drawing
    // call, or the lines would not fit the measured box.
    DrawTextA(dc, text.c_str(), (int)text.size(), &textBox, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_CALCRECT);
    int textHeight = textBox.bottom - textBox.top, textWidth = textBox.right - textBox.left;
    int content = std::max(textHeight, icon ? kIcon : 0);
    // Gaps lie only between buttons: three take 3 * 75 + 2 * 6 = 237 pixels, so with margins such
    // a box is at least 261 wide inside, however short its text.
    int row = count * kButtonWidth + (count - 1) * kButtonGap;
    int clientWidth = std::max(2 * kMargin + iconRoom + textWidth, 2 * kMargin + row);
    // The three margins lie above the content, between it and the buttons, and below the buttons.
    int clientHeight = 3 * kMargin + content + kButtonHeight;
    Insets in = NonClientInsets(kBoxStyle, 0);
    int width = clientWidth + in.left + in.right, height = clientHeight + in.top + in.bottom;
    outer_ = RectOf((screen.width - width) / 2, (screen.height - height) / 2, 0, 0);
    outer_.right = outer_.left + width;
    outer_.bottom = outer_.top + height;
    RECT client =
        RectOf(outer_.left + in.left, outer_.top + in.top, outer_.right - in.right, outer_.bottom - in.bottom);
    PaintFrameAt(dc, outer_, client, kBoxStyle, 0, title, true);
    FillSolid(dc, client, GetSysColor(COLOR_BTNFACE));
    if (icon) DrawIconOf(dc, icon, client.left + kMargin, client.top + kMargin);
    // Text lower than the icon is centred beside it: 13 pixels of text in 32 of content start 9
    // down. Taller text sets the content height itself and starts at the margin.
    int textTop = client.top + kMargin + (content - textHeight) / 2;
    RECT where = RectOf(client.left + kMargin + iconRoom, textTop, client.left + kMargin + iconRoom + textWidth,
                        textTop + textHeight);
    // Set again because drawing the icon's glyph changes the text colour. The return value is
    // dropped, since old already holds the object to restore.
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextA(dc, text.c_str(), (int)text.size(), &where, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    // Bits 8 and 9 of the type hold the index: MB_DEFBUTTON2 (0x100) gives 1. An index beyond the
    // last button frames none.
    int defaultButton = (int)((type >> 8) & 3);
    int x = client.left + (clientWidth - row) / 2, y = client.bottom - kMargin - kButtonHeight;
    for (int i = 0; i < count; i++) {
        RECT button = RectOf(x, y, x + kButtonWidth, y + kButtonHeight);
        DrawPushButton(dc, button, Label(buttons[i]), font, i == defaultButton, i == defaultButton, false, false);
        x += kButtonWidth + kButtonGap;
    }
    // The font has to leave the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    RemoveDC(dc);
    PictureBox(title);
}

BoxOnScreen::~BoxOnScreen() {
    if (shown_) ExposeScreenArea(Region::FromRect(outer_));
}

}  // namespace w32
