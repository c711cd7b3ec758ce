// The non-client area as the platform of the time draws it: a one-pixel black
// border; a dialog frame of two 3-D edges and a ring of the face colour (a
// sizing frame has one more); the caption bar in the active or inactive colour
// with the title in bold white (grey when inactive), left-aligned, and the
// close button of a window with a system menu; and the scroll bars of edits and
// list boxes: arrow buttons, a dithered trough and a thumb as long as the part
// shown, grey arrows and no thumb when there is nothing to scroll.
#include "desktop/desktop.h"
#include "user/draw_3d.h"
#include "user/window_state.h"

#include <algorithm>

namespace w32 {
namespace {

// The lines of an edit's text, as they end with CR LF or LF.
std::vector<std::string> TextLines(const std::string &text) {
    // Starting with one empty line means empty text counts as one line and a closing LF adds an
    // empty last one: "a", CR LF, "b", LF gives "a", "b" and "".
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); i++) {
        // Only a CR directly before an LF is dropped; a lone CR stays in its line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n') {
            lines.emplace_back();
            continue;
        }
        lines.back() += text[i];
    }
    return lines;
}

void PaintCaption(HDC dc, DWORD style, const std::string &text, bool active, const RECT &bar) {
    FillSolid(dc, bar, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    RECT title = RectOf(bar.left + 2, bar.top, bar.right - 2, bar.bottom);
    // With bar.right at 200 the button spans 182 to 198 and the title ends at 180, so a long title
    // is cut off before it can run under the button.
    if (style & WS_SYSMENU) {
        RECT close = RectOf(bar.right - 2 - 16, bar.top + 2, bar.right - 2, bar.top + 2 + 14);
        RaisedFace(dc, close, false);
        DrawCloseMark(dc, close, GetSysColor(COLOR_BTNTEXT));
        title.right = close.left - 2;
    }
    // The negative height asks for characters 11 units high, not a cell of that height.
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    // DT_NOPREFIX keeps an ampersand in the title as text; otherwise it would vanish and underline
    // the next letter.
    DrawTextA(dc, text.c_str(), (int)text.size(), &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The old font goes back first, because GDI does not delete a font that is still selected.
    SelectObject(dc, old);
    DeleteObject(font);
}

void PaintScrollBar(HDC dc, const RECT &bar, bool vertical, const ScrollState &state) {
    int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    // The buttons are as long as the bar is thick but take at most half its length, so they cannot
    // overlap: a bar 16 thick and 20 long gets two of 10 and an empty trough.
    int button = std::min(vertical ? bar.right - bar.left : bar.bottom - bar.top, length / 2);
    RECT first = vertical ? RectOf(bar.left, bar.top, bar.right, bar.top + button)
                          : RectOf(bar.left, bar.top, bar.left + button, bar.bottom);
    RECT last = vertical ? RectOf(bar.left, bar.bottom - button, bar.right, bar.bottom)
                         : RectOf(bar.right - button, bar.top, bar.right, bar.bottom);
    // Requiring a positive page smaller than the total also keeps both divisors below above zero.
    bool scrolls = state.total > state.page && state.page > 0;
    COLORREF arrow = GetSysColor(scrolls ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    RaisedFace(dc, first, false);
    RaisedFace(dc, last, false);
    DrawArrow(dc, first, vertical ? Arrow::Up : Arrow::Left, arrow);
    DrawArrow(dc, last, vertical ? Arrow::Down : Arrow::Right, arrow);
    RECT trough = vertical ? RectOf(bar.left, first.bottom, bar.right, last.top)
                           : RectOf(first.right, bar.top, last.left, bar.bottom);
    Checker(dc, trough, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DLIGHT));
    int room = vertical ? trough.bottom - trough.top : trough.right - trough.left;
    // The thumb is at least 8 pixels long, so a shorter trough goes without one.
    if (!scrolls || room < 8) return;
    // The product is taken in 64 bits, as room times page could overflow an int. With room 100,
    // total 50 and page 10 the thumb is 20 long; pos 40, the last page, starts it at 80, flush
    // with the trough's end.
    int thumb = std::max(8, (int)((long long)room * state.page / state.total));
    int start = (int)((long long)(room - thumb) * state.pos / std::max(1, state.total - state.page));
    RECT r = vertical ? RectOf(trough.left, trough.top + start, trough.right, trough.top + start + thumb)
                      : RectOf(trough.left + start, trough.top, trough.left + start + thumb, trough.bottom);
    RaisedFace(dc, r, false);
}

}  // namespace

void PaintFrameAt(HDC dc, const RECT &outer, const RECT &client, DWORD style, DWORD exStyle, const std::string &title,
                  bool active) {
    // The four sides are equally thick and the caption is added to the top alone, so the left
    // inset is the frame's thickness.
    int frame = NonClientInsets(style, exStyle).left;
    if (frame == 1) {
        Edge(dc, outer, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
    } else if (frame > 1) {
        // This fills the whole of outer, client area included, so the edges must come after it and
        // the caller's clip must protect the client; PaintNonClient sets such a clip.
        FillSolid(dc, outer, GetSysColor(COLOR_BTNFACE));
        Edge(dc, outer, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        Edge(dc, RectOf(outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1),
             GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
    // WS_CAPTION consists of two bits that windows also use singly, hence the comparison with the
    // whole mask. With outer.top 100 and frame 3 the client starts at 121, so the bar covers rows
    // 103 to 119 and row 120 keeps the face colour.
    if ((style & WS_CAPTION) == WS_CAPTION)
        PaintCaption(dc, style, title, active,
                     RectOf(outer.left + frame, outer.top + frame, outer.right - frame, client.top - 1));
}

// The context names no window and draws only inside the given area. The caller owns the handle and
// has to end it with RemoveDC.
HDC ScreenDcIn(const Region &area) {
    std::unique_ptr<DeviceContext> dc = NewDeviceContext();
    dc->hasClip = true;
    dc->clip = area;
    return AddDC(std::move(dc));
}

ScrollState ScrollStateOf(const Window &w, bool vertical) {
    ScrollState s;
    RECT client = ClientRectOnScreen(w);
    HDC dc = GetDC(nullptr);
    if (w.font) SelectObject(dc, w.font);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    // At least 1, since the page sizes below divide by it.
    int lineHeight = std::max(1, (int)tm.tmHeight);
    if (w.cls.kind == ControlKind::ListBox) {
        // A list box reports nothing to scroll sideways, which PaintScrollBar turns into grey
        // arrows without a thumb.
        s.total = vertical ? (int)w.list.text.size() : 0;
        s.page = vertical ? (client.bottom - client.top) / lineHeight : 0;
    } else if (w.cls.kind == ControlKind::Edit) {
        std::vector<std::string> lines = TextLines(w.text);
        if (vertical) {
            s.total = (int)lines.size();
            // Vertical amounts are in whole lines, horizontal ones in pixels: a client 100 high
            // with lines of 13 has a page of 7.
            s.page = (client.bottom - client.top) / lineHeight;
        } else {
            for (const std::string &line : lines) {
                SIZE size = {0, 0};
                GetTextExtentPoint32A(dc, line.c_str(), (int)line.size(), &size);
                s.total = std::max(s.total, (int)size.cx + 4);
            }
            s.page = client.right - client.left;
        }
    }
    ReleaseDC(nullptr, dc);
    return s;
}

void PaintNonClient(Window &w) {
    // Cleared before the early returns, so a window without a frame or wholly covered is not tried
    // again at each PaintFrames. ExposeScreenArea sets it again when a part is uncovered.
    w.frameDirty = false;
    Insets in = NonClientInsets(w.style, w.exStyle);
    Insets bars = ScrollBarInsets(w);
    if (!in.left && !in.top && !in.right && !in.bottom && !bars.right && !bars.bottom) return;
    RECT outer = WindowRectOnScreen(w);
    RECT client = ClientRectOnScreen(w);
    // Leaving out the client area keeps the frame's fill off the contents, and VisiblePart keeps
    // it off windows in front.
    Region area = Subtract(VisiblePart(w.hwnd, outer), Region::FromRect(client));
    if (area.Empty()) return;
    HDC dc = ScreenDcIn(area);
    // A child's caption follows its top-level window, so it looks active whenever that one is.
    PaintFrameAt(dc, outer, client, w.style, w.exStyle, w.text, TopLevelOf(w.hwnd) == ActiveWindowHandle());
    if (bars.right)
        PaintScrollBar(dc, RectOf(client.right, client.top, client.right + bars.right, client.bottom), true,
                       ScrollStateOf(w, true));
    if (bars.bottom)
        PaintScrollBar(dc, RectOf(client.left, client.bottom, client.right, client.bottom + bars.bottom), false,
                       ScrollStateOf(w, false));
    // Neither bar covers the corner where the two would meet, so it is filled separately.
    if (bars.right && bars.bottom)
        FillSolid(dc, RectOf(client.right, client.bottom, client.right + bars.right, client.bottom + bars.bottom),
                  GetSysColor(COLOR_BTNFACE));
    RemoveDC(dc);
}

}  // namespace w32
