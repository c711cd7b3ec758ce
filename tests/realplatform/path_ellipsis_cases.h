// The cases of DrawTextA's path ellipsis that the layer and the real platform
// must draw alike: the layer's test (tests/platform/gdi/test_text.cpp) runs them
// on the simulated desktop, draw_path_ellipsis.exe under Wine (wine_test.py).
// Each width is the sum of the extents of some pieces of text, a pixel more or
// less, so that a case's result holds in whatever face the DC has.
#ifndef TESTS_REALPLATFORM_PATH_ELLIPSIS_CASES_H
#define TESTS_REALPLATFORM_PATH_ELLIPSIS_CASES_H

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace path_ellipsis {

struct Case {
    const char *text;
    int length;                // as DrawTextA takes it: -1 for the whole text
    const char *pieces[3];     // the width is their extents' sum and slack
    int slack;
    UINT format;               // beside DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_SINGLELINE
    const char *drawn;         // what DT_MODIFYSTRING leaves in the buffer
};

const Case kCases[] = {
    {"C:\\Program Files\\Sample\\readme.txt", -1, {"C:\\Program Files\\Sample\\readme.txt"}, 1, DT_NOPREFIX,
     "C:\\Program Files\\Sample\\readme.txt"},
    {"C:\\Program Files\\Sample\\readme.txt", -1, {"C:\\Prog", "...", "\\readme.txt"}, 1, DT_NOPREFIX,
     "C:\\Prog...\\readme.txt"},
    {"C:\\Program Files\\Sample\\readme.txt", -1, {"...", "\\readme.txt"}, 1, DT_NOPREFIX, "...\\readme.txt"},
    // Too narrow even for "..." and the last component: that stands whole.
    {"C:\\Program Files\\Sample\\readme.txt", -1, {"...", "\\readme.txt"}, -1, DT_NOPREFIX, "...\\readme.txt"},
    {"C:\\Program Files\\Sample\\readme.txt", -1, {""}, 0, DT_NOPREFIX, "...\\readme.txt"},
    {"C:\\a\\b\\c\\d\\e\\f.txt", -1, {"C:\\a\\b", "...", "\\f.txt"}, 1, DT_NOPREFIX, "C:\\a\\b...\\f.txt"},
    // Without a backslash the whole text is the last component.
    {"averyveryverylongname.txt", -1, {"avery", "..."}, 0, DT_NOPREFIX, "...averyveryverylongname.txt"},
    {"C:\\dir\\sub\\", -1, {"C:\\d", "...", "\\"}, 1, DT_NOPREFIX, "C:\\d...\\"},
    {"\\leading.txt", -1, {"...", "\\lead"}, 0, DT_NOPREFIX, "...\\leading.txt"},
    // A prefix is taken out before the text is measured, and stays out.
    {"C:\\A&B\\Sample\\readme.txt", -1, {"C:\\AB", "...", "\\readme.txt"}, 1, 0, "C:\\AB...\\readme.txt"},
    // Only the counted characters are drawn; the result ends with a zero.
    {"C:\\Program Files\\x.txtTAIL", 22, {"C:\\P", "...", "\\x.txt"}, 1, DT_NOPREFIX, "C:\\P...\\x.txt"},
};

inline int Extent(HDC dc, const char *text)
{
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text, (int)std::strlen(text), &size);
    return (int)size.cx;
}

// Draws every case twice, measuring (DT_CALCRECT) and drawing, and writes one
// line per case and way: its number, what the buffer holds and the rectangle's
// width and the height returned, then "ok" when the buffer holds the expected
// text, the measured width is that text's extent and the drawn rectangle is
// left as it was. Returns the number of lines that are not "ok".
inline int RunCases(HDC dc, std::FILE *out)
{
    int wrong = 0;
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; i++) {
        const Case &c = kCases[i];
        int width = c.slack;
        for (const char *piece : c.pieces)
            if (piece)
                width += Extent(dc, piece);
        for (int measure = 0; measure < 2; measure++) {
            char buffer[128];
            std::memset(buffer, 'Z', sizeof buffer);
            std::strcpy(buffer, c.text);
            RECT rect = {10, 10, 10 + width, 40};
            UINT format = DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_SINGLELINE | c.format | (measure ? DT_CALCRECT : 0);
            int height = DrawTextA(dc, buffer, c.length, &rect, format);
            buffer[sizeof buffer - 1] = 0;
            int expectedWidth = measure ? Extent(dc, c.drawn) : width;
            bool ok = std::strcmp(buffer, c.drawn) == 0 && rect.right - rect.left == expectedWidth &&
                      height == (int)metrics.tmHeight && rect.left == 10 && rect.top == 10;
            std::fprintf(out, "%2d %s [%s] %ld %d %s\n", (int)i, measure ? "measure" : "draw", buffer,
                         (long)(rect.right - rect.left), height, ok ? "ok" : "WRONG");
            wrong += ok ? 0 : 1;
        }
    }
    return wrong;
}

}  // namespace path_ellipsis

#endif
