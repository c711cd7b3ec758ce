// DrawTextA, the text drawing of the controls: lines broken at line ends and,
// with DT_WORDBREAK, between words; each line placed left, centred or right;
// `&` marks the next character with an underline (`&&` is one `&`); tabs expand
// to every 8 average characters; the drawing is clipped to the rectangle unless
// DT_NOCLIP; with DT_PATH_ELLIPSIS a single line too wide for the rectangle
// gives up the middle of its text to "...", keeping all that follows its last
// backslash, and DT_MODIFYSTRING writes what is drawn back into the caller's
// text. And DrawFocusRect, the dotted frame of the focus.
#include "gdi/graphics.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace w32 {
namespace {

struct Line {
    std::string text;
    int prefixAt = -1;  // index in text of the underlined character, or -1
};

int Width(HDC dc, const std::string &s) {
    SIZE size = {0, 0};
    TextExtent(dc, s.data(), (int)s.size(), size);
    return (int)size.cx;
}

// The text with the prefixes taken out and the tabs expanded, as one string per
// line of the source.
std::vector<Line> SourceLines(HDC dc, const char *text, int length, UINT format) {
    std::vector<Line> lines(1);
    int tabWidth = 0;
    if (format & DT_EXPANDTABS) {
        TEXTMETRICA tm;
        GetTextMetricsA(dc, &tm);
        tabWidth = 8 * std::max(1, (int)tm.tmAveCharWidth);
    }
    for (int i = 0; i < length; i++) {
        char c = text[i];
        if (!(format & DT_SINGLELINE) && (c == '\r' || c == '\n')) {
            if (c == '\r' && i + 1 < length && text[i + 1] == '\n') i++;
            lines.emplace_back();
            continue;
        }
        Line &line = lines.back();
        if (c == '&' && !(format & DT_NOPREFIX)) {
            if (i + 1 < length && text[i + 1] == '&') {
                line.text += '&';
                i++;
            } else if (i + 1 < length) {
                line.prefixAt = (int)line.text.size();
            }
            continue;
        }
        if (c == '\t' && tabWidth) {
            int next = (Width(dc, line.text) / tabWidth + 1) * tabWidth;
            while (Width(dc, line.text + ' ') <= next) line.text += ' ';
            continue;
        }
        line.text += c;
    }
    return lines;
}

// Breaks a line between words so that each piece fits the width; a word wider
// than the width stays whole on a line of its own.
void BreakLine(HDC dc, const Line &line, int width, std::vector<Line> &out) {
    size_t start = 0;
    const std::string &s = line.text;
    do {
        size_t end = start, fit = std::string::npos;
        while (end <= s.size()) {
            size_t next = s.find(' ', end);
            if (next == std::string::npos) next = s.size();
            if (Width(dc, s.substr(start, next - start)) > width && fit != std::string::npos) break;
            fit = next;
            if (next == s.size()) break;
            end = next + 1;
        }
        Line piece;
        piece.text = s.substr(start, fit - start);
        if (line.prefixAt >= (int)start && line.prefixAt < (int)fit) piece.prefixAt = line.prefixAt - (int)start;
        out.push_back(piece);
        start = fit;
        while (start < s.size() && s[start] == ' ') start++;
    } while (start < s.size());
}

// The path ellipsis: the line's text up to its last backslash, cut short at
// the end, then "..." and the rest from that backslash on. The head keeps as
// many characters as fit; when none does, the rest stands after "..." whole. A
// text without a backslash is all rest. The underline marks nothing then.
bool ShortenPath(HDC dc, Line &line, int width) {
    if (Width(dc, line.text) <= width) return false;
    size_t split = line.text.rfind('\\');
    if (split == std::string::npos) split = 0;
    const std::string rest = "..." + line.text.substr(split);
    size_t keep = split;
    while (keep > 0 && Width(dc, line.text.substr(0, keep) + rest) > width) keep--;
    line.text = line.text.substr(0, keep) + rest;
    if (line.prefixAt >= (int)keep) line.prefixAt = -1;
    return true;
}

void Underline(HDC dc, const Line &line, int x, int y) {
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    int left = x + Width(dc, line.text.substr(0, (size_t)line.prefixAt));
    int right = x + Width(dc, line.text.substr(0, (size_t)line.prefixAt + 1));
    RECT bar = {left, y + tm.tmAscent + 1, right, y + tm.tmAscent + 2};
    HBRUSH brush = CreateSolidBrush(GetTextColor(dc));
    FillRect(dc, &bar, brush);
    DeleteObject(brush);
}

}  // namespace
}  // namespace w32

int WINAPI DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format) {
    w32::DeviceContext *d = w32::FindDC(dc);
    if (!d || !rect || !text) return 0;
    if (length < 0) length = (int)strlen(text);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    int lineHeight = (int)tm.tmHeight;
    int width = rect->right - rect->left;
    std::vector<w32::Line> lines;
    for (const w32::Line &line : w32::SourceLines(dc, text, length, format)) {
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE))
            w32::BreakLine(dc, line, width, lines);
        else
            lines.push_back(line);
    }
    // The layer shortens a single line only (the platform's result for several
    // is not documented); the caller's buffer has room for the 4 characters more.
    if ((format & DT_PATH_ELLIPSIS) && (format & DT_SINGLELINE) && w32::ShortenPath(dc, lines[0], width) &&
        (format & DT_MODIFYSTRING))
        memcpy((char *)text, lines[0].text.c_str(), lines[0].text.size() + 1);
    int widest = 0;
    for (const w32::Line &line : lines) widest = std::max(widest, w32::Width(dc, line.text));
    int height = lineHeight * (int)lines.size();
    int top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
        else if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    }
    if (format & DT_CALCRECT) {
        // The rectangle takes the widest line's width, narrower or wider.
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    bool clipped = !(format & DT_NOCLIP);
    bool hadClip = d->hasClip;
    w32::Region oldClip = d->clip;
    if (clipped) {
        w32::Region box = w32::Region::FromRect(*rect);
        d->clip = hadClip ? w32::Intersect(oldClip, box) : box;
        d->hasClip = true;
    }
    UINT align = SetTextAlign(dc, TA_LEFT | TA_TOP);
    int y = top;
    for (const w32::Line &line : lines) {
        int lineWidth = w32::Width(dc, line.text);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - lineWidth) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - lineWidth;
        TextOutA(dc, x, y, line.text.data(), (int)line.text.size());
        if (line.prefixAt >= 0) w32::Underline(dc, line, x, y);
        y += lineHeight;
    }
    SetTextAlign(dc, align);
    if (clipped) {
        if (w32::DeviceContext *again = w32::FindDC(dc)) {
            again->clip = oldClip;
            again->hasClip = hadClip;
        }
    }
    return height;
}

BOOL WINAPI DrawFocusRect(HDC dc, const RECT *rect) {
    if (!rect || w32::RectIsEmpty(*rect)) return FALSE;
    // Every other pixel of the frame is inverted, so that drawing it twice
    // takes it away again.
    for (LONG x = rect->left; x < rect->right; x += 2) {
        PatBlt(dc, x, rect->top, 1, 1, DSTINVERT);
        if (rect->bottom - 1 > rect->top) PatBlt(dc, x, rect->bottom - 1, 1, 1, DSTINVERT);
    }
    for (LONG y = rect->top + 2; y < rect->bottom - 1; y += 2) {
        PatBlt(dc, rect->left, y, 1, 1, DSTINVERT);
        if (rect->right - 1 > rect->left) PatBlt(dc, rect->right - 1, y, 1, 1, DSTINVERT);
    }
    return TRUE;
}
