// Text: extents and metrics from the outline faces that stand for the platform's
// faces, dialog base units from them, TextOutA's cells and turned lines, and
// DrawTextA's placement, word breaks and prefixes.
#include "user_fixture.h"

#include "gdi/graphics.h"
#include "tests/realplatform/path_ellipsis_cases.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>

namespace {

// Tests paint the whole bitmap in this colour first, so black means ink, white means the cell's
// background and red means a pixel that nothing touched.
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// Starts inside out, so the first pixel found sets all four edges through min and max. If none is
// found, right stays at -1, which is what Empty tests. A box from 10 to 12 is three pixels wide.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom inclusive
    bool Empty() const { return right < 0; }
};

// Draws into a 240 by 240 bitmap in a memory DC and reads the pixels back, so no window is
// involved. Whatever font, colours and modes a test selects stay in the DC until that test changes
// them.
class Text : public UserDesktop {
protected:
    HDC dc = nullptr;
    static constexpr int kSize = 240;

    void SetUp() override {
        UserDesktop::SetUp();
        Load();
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap,
        // and one compatible with that could not keep red, white and black apart.
        SelectObject(dc, CreateCompatibleBitmap(screen, kSize, kSize));
        ReleaseDC(nullptr, screen);
        Clear();
    }
    // Also called between two draws in one test, since Where would otherwise find pixels left by
    // the earlier one.
    void Clear() {
        RECT all = {0, 0, kSize, kSize};
        HBRUSH red = CreateSolidBrush(kRed);
        FillRect(dc, &all, red);
        DeleteObject(red);
    }
    // The box around the pixels of one colour.
    Box Where(COLORREF colour) {
        // Only exact matches count, and every pixel is looked at, so the result is the bounding
        // box of all the matches even when they are scattered.
        Box b;
        for (int y = 0; y < kSize; y++)
            for (int x = 0; x < kSize; x++)
                if (GetPixel(dc, x, y) == colour) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }
    // Measures with the font selected at the time of the call, so the font has to be selected
    // first.
    SIZE Extent(const char *text) {
        SIZE s = {0, 0};
        EXPECT_TRUE(GetTextExtentPoint32A(dc, text, (int)strlen(text), &s));
        return s;
    }
};

// The sum of a face's own advance widths (in font units, as the face file holds
// them) scaled to a pixel em and rounded one by one.
int DesignWidth(const char *family, bool bold, bool italic, int ppem, const char *text) {
    FcPattern *p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, (const FcChar8 *)family);
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions must come before the match: they apply the configured aliases and fill in
    // the properties the pattern leaves open.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern *match = FcFontMatch(nullptr, p, &result);
    FcChar8 *file = nullptr;
    // The file name belongs to the match pattern, so that pattern is destroyed only after the face
    // has been opened.
    FcPatternGetString(match, FC_FILE, 0, &file);
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    EXPECT_EQ(FT_New_Face(lib, (const char *)file, 0, &face), 0);
    int width = 0;
    for (const char *c = text; *c; c++) {
        FT_Load_Char(face, (unsigned char)*c, FT_LOAD_NO_SCALE);
        // Each letter is rounded before it is added, as a device that steps by whole pixels does.
        // With 2048 units to the em, an advance of 1366 at 84 pixels is 56.03 and adds 56.
        // Rounding only the total could give another width.
        width += (int)std::lround(face->glyph->metrics.horiAdvance * (double)ppem / face->units_per_EM);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    FcPatternDestroy(match);
    FcPatternDestroy(p);
    return width;
}

// Runs level and at 15 degrees (150 tenths) with the same expectations, because an extent is
// measured along the line and must not change when the line is turned.
TEST_F(Text, TheLogoFontsExtentsAreTheFacesOwnAdvanceWidths) {
    for (int escapement : {0, 150}) {
        HFONT font = CreateFontA(-84, 0, escapement, 0, 700, 1, 0, 0, 0, 0, 0, 0, 16, "Times New Roman");
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICA tm;
        ASSERT_TRUE(GetTextMetricsA(dc, &tm));
        // A negative height in CreateFontA asks for the character height, which leaves out the
        // internal leading, so the leading is taken off the cell height before comparing.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 84);  // the character height
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_EQ(tm.tmWeight, 700);
        EXPECT_TRUE(tm.tmItalic);
        for (const char *word : {"ZAFRO", "ZAFROLask", "Brellowick", "Z"}) {
            SIZE s = Extent(word);
            EXPECT_EQ(s.cx, DesignWidth("Liberation Serif", true, true, 84, word)) << word << " " << escapement;
            EXPECT_EQ(s.cy, tm.tmHeight) << word;
        }
        SelectObject(dc, old);
        DeleteObject(font);
    }
}

TEST_F(Text, DialogBaseUnitsComeFromTheTemplatesFont) {
    struct Case {
        const char *face;
        int points, x, y;
    } cases[] = {{"MS Sans Serif", 8, 6, 13}, {"Helv", 8, 6, 13}, {"System", 10, 8, 16}, {"MS Sans Serif", 10, 8, 15}};
    for (const Case &c : cases) {
        int x = 0, y = 0;
        // Gives the width through x and the height through y, the two units that dialog
        // coordinates are scaled by.
        w32::FontBaseUnits(c.face, c.points, x, y);
        EXPECT_EQ(x, c.x) << c.face << " " << c.points;
        EXPECT_EQ(y, c.y) << c.face << " " << c.points;
        // The same figures as the font's own metrics: the 52 letters' average width and the cell.
        HFONT font = w32::CreateTemplateFont(c.face, c.points);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICA tm;
        GetTextMetricsA(dc, &tm);
        SIZE letters = Extent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // Adding 26, half of 52, rounds the average to the nearest pixel: total widths from 286 to
        // 337 all give 6.
        EXPECT_EQ((letters.cx + 26) / 52, x) << c.face;
        EXPECT_EQ(tm.tmHeight, y) << c.face;
        SelectObject(dc, old);
        DeleteObject(font);
    }
}

TEST_F(Text, TextOutFillsTheCellInOpaqueModeOnly) {
    HFONT font = CreateFontA(-20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SelectObject(dc, font);
    SetTextColor(dc, kBlack);
    SetBkColor(dc, kWhite);
    SIZE s = Extent("Hill");
    // The same text is drawn twice, and only the background mode differs. The ink checks hold for
    // both, while the white cell may appear in the first pass only.
    for (int mode : {OPAQUE, TRANSPARENT}) {
        Clear();
        SetBkMode(dc, mode);
        ASSERT_TRUE(TextOutA(dc, 10, 20, "Hill", 4));
        Box ink = Where(kBlack), cell = Where(kWhite);
        ASSERT_FALSE(ink.Empty());
        // The reference point is the cell's top-left corner; the ink stays inside the cell.
        EXPECT_GE(ink.left, 10);
        EXPECT_GE(ink.top, 20);
        EXPECT_LT(ink.right, 10 + s.cx);
        EXPECT_LT(ink.bottom, 20 + s.cy);
        if (mode == OPAQUE) {
            EXPECT_EQ(cell.left, 10);
            EXPECT_EQ(cell.top, 20);
            // The extent is a width and the box's edge is inclusive, hence the -1: a cell 30 wide
            // starting at 10 ends at column 39.
            EXPECT_EQ(cell.right, 10 + s.cx - 1);
            EXPECT_EQ(cell.bottom, 20 + s.cy - 1);
        } else {
            EXPECT_TRUE(cell.Empty());
        }
    }
}

TEST_F(Text, AnEscapementTurnsTheLineAboutItsReferencePoint) {
    struct Case {
        int escapement;
        const char *what;
    } cases[] = {{900, "a quarter turn: upward"}, {1800, "a half turn: leftward, upside down"}, {150, "15 degrees"}};
    SetTextColor(dc, kBlack);
    SetBkColor(dc, kWhite);
    for (const Case &c : cases) {
        Clear();
        HFONT font = CreateFontA(-30, 0, c.escapement, 0, 700, 1, 0, 0, 0, 0, 0, 0, 16, "Times New Roman");
        HGDIOBJ old = SelectObject(dc, font);
        SIZE s = Extent("ZAFRO");
        TextOutA(dc, 120, 120, "ZAFRO", 5);
        Box ink = Where(kBlack), cell = Where(kWhite);
        ASSERT_FALSE(ink.Empty()) << c.what;
        // Escapement counts tenths of a degree, so 1800 is pi radians and 900 is half of that.
        double a = c.escapement * 3.14159265358979 / 1800;
        // The cell's corners: the reference point, then along the turned baseline and across it.
        double xs[4] = {120, 120 + s.cx * cos(a), 120 + s.cy * sin(a), 120 + s.cx * cos(a) + s.cy * sin(a)};
        // Rows grow downward, so a counterclockwise turn subtracts the sine. At 900 the line runs
        // up from row 120 to 120 - s.cx, while the cell's height extends to the right, from column
        // 120 to 120 + s.cy.
        double ys[4] = {120, 120 - s.cx * sin(a), 120 + s.cy * cos(a), 120 - s.cx * sin(a) + s.cy * cos(a)};
        // The corners are exact but the box holds whole pixels with inclusive right and bottom
        // edges, so up to a pixel and a half of difference is allowed.
        EXPECT_NEAR(cell.left, *std::min_element(xs, xs + 4), 1.5) << c.what;
        EXPECT_NEAR(cell.right, *std::max_element(xs, xs + 4), 1.5) << c.what;
        EXPECT_NEAR(cell.top, *std::min_element(ys, ys + 4), 1.5) << c.what;
        EXPECT_NEAR(cell.bottom, *std::max_element(ys, ys + 4), 1.5) << c.what;
        EXPECT_GE(ink.left, cell.left);
        EXPECT_LE(ink.right, cell.right);
        EXPECT_GE(ink.top, cell.top);
        EXPECT_LE(ink.bottom, cell.bottom);
        SelectObject(dc, old);
        DeleteObject(font);
    }
}

TEST_F(Text, DrawTextPlacesLinesAndMarksThePrefix) {
    SelectObject(dc, w32::CreateTemplateFont("MS Sans Serif", 8));
    SetTextColor(dc, kBlack);
    SetBkMode(dc, TRANSPARENT);
    SIZE word = Extent("Accept");
    struct Case {
        UINT format;
        int left;  // where the line starts
    } cases[] = {{DT_LEFT, 20}, {DT_CENTER, 20 + (200 - word.cx) / 2}, {DT_RIGHT, 220 - word.cx}};
    // The rectangle is 200 wide, from 20 to 220. A word 40 wide would start at 20, 100 or 180 for
    // the three formats.
    for (const Case &c : cases) {
        Clear();
        RECT r = {20, 30, 220, 60};
        // The ampersand is not drawn and takes no width, so the placement is checked against the
        // extent of the word without it. The return value is the height of the single line.
        EXPECT_EQ(DrawTextA(dc, "&Accept", -1, &r, c.format | DT_SINGLELINE), word.cy);
        Box ink = Where(kBlack);
        EXPECT_NEAR(ink.left, c.left, 1) << c.format;
        EXPECT_LE(ink.right, c.left + word.cx);
        // The underline of the A runs below the baseline, under the A only.
        SIZE a = Extent("A");
        TEXTMETRICA tm;
        GetTextMetricsA(dc, &tm);
        // 30 is the top of the rectangle and the ascent leads down to the baseline; the row probed
        // is one below that.
        int underline = 30 + tm.tmAscent + 1;
        EXPECT_EQ(GetPixel(dc, c.left + a.cx / 2, underline), kBlack);
        EXPECT_NE(GetPixel(dc, c.left + a.cx + word.cx / 2, underline), kBlack);
    }
    // Word breaks: lines as wide as fit, counted by DT_CALCRECT; nothing drawn then.
    Clear();
    RECT narrow = {0, 0, Extent("You MUST accept").cx + 2, 0};
    // The width fits the first three words with two pixels to spare, so the rest goes to a second
    // line. The rectangle starts with no height, and its bottom is moved to the measured height.
    int height = DrawTextA(dc, "You MUST accept the license", -1, &narrow, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(height, 2 * word.cy);
    EXPECT_EQ(narrow.bottom, 2 * word.cy);
    EXPECT_TRUE(Where(kBlack).Empty());
    // Drawn, the text stays inside its rectangle.
    RECT clip = {10, 10, 40, 20};
    // The rectangle is 30 by 10 and the text is larger both ways, so the right and the bottom edge
    // both have to cut it.
    DrawTextA(dc, "Brellowick and more", -1, &clip, DT_LEFT);
    Box ink = Where(kBlack);
    EXPECT_GE(ink.left, 10);
    EXPECT_LT(ink.right, 40);
    EXPECT_LT(ink.bottom, 20);
}

// The path ellipsis as the real platform draws it (the same table runs under
// Wine, wine_test.py), in the dialogs' face and in the system face.
TEST_F(Text, PathEllipsisKeepsTheLastComponentAndWritesWhatItDraws) {
    SelectObject(dc, w32::CreateTemplateFont("MS Sans Serif", 8));
    EXPECT_EQ(path_ellipsis::RunCases(dc, stdout), 0);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(path_ellipsis::RunCases(dc, stdout), 0);
}

// Without DT_MODIFYSTRING the caller's text stays; drawn, the shortened line is
// what the ink shows: as wide as "...\\readme.txt" drawn alone.
TEST_F(Text, PathEllipsisDrawsTheShortenedLineAndLeavesTheText) {
    SelectObject(dc, w32::CreateTemplateFont("MS Sans Serif", 8));
    SetTextColor(dc, kBlack);
    SetBkMode(dc, TRANSPARENT);
    char text[64] = "C:\\Program Files\\Sample\\readme.txt";
    RECT r = {20, 30, 20 + Extent("C:\\P...\\readme.txt").cx + 1, 60};
    DrawTextA(dc, text, -1, &r, DT_PATH_ELLIPSIS | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_STREQ(text, "C:\\Program Files\\Sample\\readme.txt");
    Box shortened = Where(kBlack);
    Clear();
    RECT alone = {20, 30, 220, 60};
    DrawTextA(dc, "C:\\P...\\readme.txt", -1, &alone, DT_SINGLELINE | DT_NOPREFIX);
    Box expected = Where(kBlack);
    ASSERT_FALSE(expected.Empty());
    EXPECT_EQ(shortened.left, expected.left);
    EXPECT_EQ(shortened.right, expected.right);
    // Several lines are drawn as they come: the layer shortens a single line only.
    Clear();
    RECT two = {20, 30, 60, 90};
    DrawTextA(dc, "C:\\Program Files\\x.txt\nC:\\Other\\y.txt", -1, &two, DT_PATH_ELLIPSIS);
    EXPECT_EQ(Where(kBlack).right, 59) << "the long first line runs to the clip";
}

TEST_F(Text, TextStaysInsideTheClipRegion) {
    HFONT font = CreateFontA(-40, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SelectObject(dc, font);
    SetTextColor(dc, kBlack);
    SetBkColor(dc, kWhite);
    HRGN clip = CreateRectRgn(0, 0, 40, kSize);
    // Moved as the logo's clip region moves, and selected again.
    OffsetRgn(clip, 20, 0);
    // SelectClipRgn takes a copy of the region, so the move has to come first. The region now
    // covers columns 20 to 59, its right edge of 60 being exclusive.
    SelectClipRgn(dc, clip);
    TextOutA(dc, 10, 10, "WWW", 3);
    Box cell = Where(kWhite);
    EXPECT_EQ(cell.left, 20);
    EXPECT_EQ(cell.right, 59);
    // DrawTextA clips to its rectangle within the DC's clip, and leaves that clip as it was.
    Clear();
    RECT r = {0, 100, 30, 140};
    DrawTextA(dc, "WWW", 3, &r, DT_LEFT);
    Box drawn = Where(kWhite);
    // Columns 0 to 29 of the rectangle and 20 to 59 of the region have 20 to 29 in common.
    EXPECT_EQ(drawn.left, 20);
    EXPECT_EQ(drawn.right, 29);
    Clear();
    TextOutA(dc, 10, 10, "WWW", 3);
    // An edge still at 29 would mean that DrawTextA had left its narrower clip in the DC.
    EXPECT_EQ(Where(kWhite).right, 59);
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
}

}  // namespace
