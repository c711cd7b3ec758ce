// The copy dialog's bars, read back pixel by pixel from the control they were
// drawn on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "dialogs/dialogs.h"
#include "tests/support/host_files.h"
#include "w32test.h"

namespace {

const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kDarkGrey = RGB(64, 64, 64);
const COLORREF kBlack = RGB(0, 0, 0);
const int kBarId = 1014;

class SegmentedBar : public ::testing::Test {
protected:
    void SetUp() override {
        w32test::LoadDesktop("[desktop]\ndrive C = c\n", support::NewDirectory("bar"));
        parent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 100, NULL, NULL, NULL, NULL);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        DestroyWindow(parent);
        w32test::ResetDesktop();
    }
    // A black rectangle control of the given client width, 19 pixels high, painted
    // once as the dialog manager would.
    HWND AddBar(int width) {
        HWND bar = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 10, 10, width, 19, parent,
                                   (HMENU)(INT_PTR)kBarId, NULL, NULL);
        EXPECT_NE(bar, nullptr);
        UpdateWindow(bar);
        return bar;
    }
    // Colour of each segment's middle pixel, and of the gaps between them.
    static std::string Segments(HWND bar, int pitch, int left, int count) {
        HDC dc = GetDC(bar);
        std::string seen;
        for (int i = 0; i < count; i++) {
            COLORREF c = GetPixel(dc, left + i * pitch + (pitch - 2) / 2, 9);
            seen += c == kBlue ? 'B' : c == kDarkGrey ? 'g' : c == kBlack ? 'k' : '?';
        }
        ReleaseDC(bar, dc);
        return seen;
    }
    // Every pixel of the control, row by row.
    static std::vector<COLORREF> Pixels(HWND bar) {
        RECT client;
        GetClientRect(bar, &client);
        HDC dc = GetDC(bar);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < client.bottom; y++)
            for (int x = 0; x < client.right; x++) pixels.push_back(GetPixel(dc, x, y));
        ReleaseDC(bar, dc);
        return pixels;
    }
    HWND parent = NULL;
};

TEST_F(SegmentedBar, LightsDoneOfWholeRoundedToTheNearestSegment) {
    const struct {
        LONG done;
        LONG whole;
        int lit;
    } cases[] = {
        {0, 100, 0},
        {100, 100, 20},
        {1, 40, 1},  // half a segment rounds up
        {1, 41, 0},
        {5, 0, 0},
        {5, -1, 0},
        {-3, 100, 0},
        {250, 100, 20},  // never more than every segment
        {50, 100, 10},
        // Past 2^31 / 40 bytes a 32-bit product would overflow.
        {60000000, 120000000, 10},
        {2147483647, 2147483647, 20},
        {2000000000, 2147483647, 19},
    };
    HWND bar = AddBar(210);
    for (const auto &c : cases) {
        DrawSegmentedBar(bar, c.done, c.whole, kBlue, 20, -1);
        std::string expected = std::string(c.lit, 'B') + std::string(20 - c.lit, 'g');
        EXPECT_EQ(Segments(bar, 10, 5, 20), expected) << c.done << " of " << c.whole;
    }
}

TEST_F(SegmentedBar, CentresTheRowWithBlackGapsAndEdges) {
    HWND bar = AddBar(210);
    DrawSegmentedBar(bar, 1, 2, kBlue, 20, -1);
    HDC dc = GetDC(bar);
    // Pitch (210 - 4) / 20 = 10; the row starts at (210 - 200) / 2 = 5. Segment i
    // covers x from 5 + 10 i to 13 + 10 i, y from 2 to 17.
    const struct {
        int x, y;
        COLORREF colour;
    } pixels[] = {
        {4, 9, kBlack},      {5, 9, kBlue},    {12, 9, kBlue},   {13, 9, kBlack},     {14, 9, kBlack},
        {15, 9, kBlue},      {95, 9, kBlue},   {102, 9, kBlue},  {105, 9, kDarkGrey}, {195, 9, kDarkGrey},
        {202, 9, kDarkGrey}, {203, 9, kBlack}, {205, 9, kBlack}, {209, 9, kBlack},    {50, 1, kBlack},
        {50, 2, kBlue},      {50, 17, kBlue},  {50, 18, kBlack}, {150, 2, kDarkGrey}, {150, 18, kBlack},
    };
    for (const auto &p : pixels) EXPECT_EQ(GetPixel(dc, p.x, p.y), p.colour) << p.x << "," << p.y;
    ReleaseDC(bar, dc);
}

TEST_F(SegmentedBar, AnOddWidthCentresTheLeftoverPixels) {
    // Pitch (100 - 4) / 20 = 4, the row of 80 pixels starts at 10.
    HWND bar = AddBar(100);
    DrawSegmentedBar(bar, 1, 1, kBlue, 20, -1);
    HDC dc = GetDC(bar);
    EXPECT_EQ(GetPixel(dc, 9, 9), kBlack);
    EXPECT_EQ(GetPixel(dc, 10, 9), kBlue);
    EXPECT_EQ(GetPixel(dc, 11, 9), kBlue);
    EXPECT_EQ(GetPixel(dc, 12, 9), kBlack);
    EXPECT_EQ(GetPixel(dc, 86, 9), kBlue);
    EXPECT_EQ(GetPixel(dc, 88, 9), kBlack);
    ReleaseDC(bar, dc);
}

// Drawn from the count it shows, the bar comes out pixel for pixel as if it were
// drawn whole, whichever way the count moves.
TEST_F(SegmentedBar, ABarDrawnFromWhatItShowsLooksAsIfDrawnWhole) {
    const struct {
        int shown, lit;
    } cases[] = {{0, 5}, {5, 6}, {6, 20}, {20, 0}, {7, 3}, {0, 20}};
    HWND bar = AddBar(210);
    for (const auto &c : cases) {
        DrawSegmentedBar(bar, c.lit, 20, kBlue, 20, -1);
        std::vector<COLORREF> whole = Pixels(bar);
        DrawSegmentedBar(bar, c.shown, 20, kBlue, 20, -1);
        DrawSegmentedBar(bar, c.lit, 20, kBlue, 20, c.shown);
        EXPECT_TRUE(Pixels(bar) == whole) << c.shown << " to " << c.lit;
    }
}

// Only the segments whose state changes are drawn: the rest is left as it is,
// here blacked out behind the bar's back.
TEST_F(SegmentedBar, OnlyTheSegmentsThatChangeAreDrawn) {
    HWND bar = AddBar(210);
    const struct {
        int shown, lit;
        const char *seen;
    } cases[] = {
        {5, 6, "kkkkkBkkkkkkkkkkkkkk"},
        {6, 4, "kkkkggkkkkkkkkkkkkkk"},
        {3, 3, "kkkkkkkkkkkkkkkkkkkk"},
        {-1, 2, "BBgggggggggggggggggg"},
    };
    for (const auto &c : cases) {
        HDC dc = GetDC(bar);
        RECT all = {0, 0, 210, 19};
        FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
        ReleaseDC(bar, dc);
        DrawSegmentedBar(bar, c.lit, 20, kBlue, 20, c.shown);
        EXPECT_EQ(Segments(bar, 10, 5, 20), c.seen) << c.shown << " to " << c.lit;
    }
}

}  // namespace
