// The copy dialog SETUPCOPY2 under progress reports: a report draws its bar when
// the lit count changes or the bar was painted over, and the dialog handles what
// waits in its queue, Cancel among it, within the chunk that reported.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "archive/archive.h"
#include "archive/setup_context.h"
#include "dialogs/dialogs.h"
#include "resources/resource.h"
#include "tests/support/host_files.h"
#include "tests/support/recorded.h"
#include "w32test.h"

namespace {

const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kDarkGrey = RGB(64, 64, 64);
const COLORREF kBlack = RGB(0, 0, 0);

LRESULT CALLBACK TestMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

class CopyDialog : public ::testing::Test {
protected:
    // The dialog opened over a main window, every message it starts with handled;
    // a file of 2000 bytes in an install of 100 KB.
    void Open(const std::string &user = "", const std::string &settings = "") {
        ResetSetupContext();
        w32test::LoadDesktop("[desktop]\ndrive C = c\n" + settings + "[user]\n" + user,
                             support::NewDirectory("copydialog"));
        WNDCLASSA wc = {};
        wc.lpfnWndProc = TestMainProc;
        wc.lpszClassName = "TESTMAIN";
        RegisterClassA(&wc);
        ctx.mainWindow =
            CreateWindowExA(0, "TESTMAIN", "main", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, NULL, NULL, NULL, NULL);
        ctx.screenWidth = 640;
        ctx.screenHeight = 480;
        lstrcpyA(ctx.productName, "Sample Product");
        ctx.currentItemSize = 2000;
        ctx.totalInstallKB = 100;
        dialog = CreateDialogParamA(NULL, "SETUPCOPY2", ctx.mainWindow, CopyProgressDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        ctx.currentDialog = dialog;
        Settle();
    }
    void TearDown() override {
        if (IsWindow(dialog)) DestroyWindow(dialog);
        DestroyWindow(ctx.mainWindow);
        w32test::ResetDesktop();
    }
    static void Settle() {
        MSG m;
        while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    }
    void Report(int id, LONG value) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, 0), (LPARAM)value); }
    // One chunk's reports as the extraction sends them: the file's bar, then the
    // total's.
    void ReportChunk(LONG fileBytes) {
        Report(IDC_FILE_PROGRESS, fileBytes);
        Report(IDC_TOTAL_PROGRESS, fileBytes);
    }
    // The file bar's segments as B (blue), g (dark grey) or k (black, not drawn).
    std::string FileBar() { return Bar(IDC_FILE_PROGRESS, kBlue, 'B'); }
    std::string TotalBar() { return Bar(IDC_TOTAL_PROGRESS, kGreen, 'G'); }
    std::string Bar(int id, COLORREF lit, char litLetter) {
        HWND bar = GetDlgItem(dialog, id);
        RECT client;
        GetClientRect(bar, &client);
        int width = client.right - client.left;
        int pitch = (width - 4) / 20;
        int left = (width - 20 * pitch) / 2;
        HDC dc = GetDC(bar);
        std::string seen;
        for (int i = 0; i < 20; i++) {
            COLORREF c = GetPixel(dc, left + i * pitch + (pitch - 2) / 2, client.bottom / 2);
            seen += c == lit ? litLetter : c == kDarkGrey ? 'g' : c == kBlack ? 'k' : '?';
        }
        ReleaseDC(bar, dc);
        return seen;
    }
    static std::string Lit(int lit, char letter = 'B') { return std::string(lit, letter) + std::string(20 - lit, 'g'); }
    HWND dialog = NULL;
};

// A repaint leaves the bar black, as the control paints itself; the chunk after
// it draws the bar again though its lit count is the same.
TEST_F(CopyDialog, ABarPaintedOverIsDrawnAtTheNextChunk) {
    Open();
    ReportChunk(500);
    EXPECT_EQ(FileBar(), Lit(5));
    ReportChunk(510);  // still 5 lit
    EXPECT_EQ(FileBar(), Lit(5));
    InvalidateRect(GetDlgItem(dialog, IDC_FILE_PROGRESS), NULL, TRUE);
    w32test::AdvanceClock(QUEUE_LOOK_MS);
    ReportChunk(520);  // a tick later, the chunk's pump paints the control
    EXPECT_EQ(FileBar(), std::string(20, 'k'));
    ReportChunk(530);
    EXPECT_EQ(FileBar(), Lit(5));
    ReportChunk(2000);
    EXPECT_EQ(FileBar(), Lit(20));
}

// The largest install the format holds, 24 files of 2 GiB - 1: its total bar
// moves all the way, as the carried counts are scaled to fit their 32 bits.
TEST_F(CopyDialog, TheTotalBarReachesItsEndBeyondFourGibibytes) {
    Open();
    const LONGLONG file = (2LL << 30) - 1;
    ctx.totalInstallKB = 24 * (LONG)((file + 1023) / 1024);
    struct Step {
        LONGLONG bytes;
        int lit;
    } steps[] = {{0, 0}, {6 * file, 5}, {13 * file, 11}, {18 * file, 15}, {23 * file, 19}, {24 * file, 20}};
    for (const Step &step : steps) {
        Report(IDC_TOTAL_PROGRESS, (LONG)TotalProgressBytes(step.bytes));
        EXPECT_EQ(TotalBar(), Lit(step.lit, 'G')) << step.bytes;
    }
}

// A file of the second format may pass 2 GiB and 4 GiB: its bar moves in step
// with its bytes all the way, as the file's counts are scaled to fit theirs.
TEST_F(CopyDialog, TheFileBarFollowsAFileBeyondFourGibibytes) {
    for (LONGLONG size : {2000LL, (2LL << 30) + 5, (6LL << 30) + 7}) {
        SCOPED_TRACE(size);
        Open();
        ctx.currentItemSize = size;
        struct Step {
            LONGLONG bytes;
            int lit;
        } steps[] = {{0, 0}, {size / 4, 5}, {size / 2, 10}, {size / 10 * 9, 18}, {size, 20}};
        for (const Step &step : steps) {
            Report(IDC_FILE_PROGRESS, (LONG)FileProgressBytes(step.bytes));
            EXPECT_EQ(FileBar(), Lit(step.lit)) << step.bytes;
        }
        TearDown();
    }
}

// Within one tick of GetTickCount the queue is looked at once: a click that
// comes after the tick's look waits for the next tick, for the end of the file
// or for the next file, whose first and last reports always look.
TEST_F(CopyDialog, TheQueueIsLookedAtOncePerTickAndAfterEachFile) {
    struct Case {
        const char *what;
        int next;  // 0: the clock moves on to the next tick; 1: the file ends; 2: a new file starts
    } cases[] = {{"the next tick", 0}, {"the end of the file", 1}, {"the next file", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Open("on command 1014 500 #1 : click 2\non box \"Cancel Setup Query\" : answer NO\n", "tick = 1000 ms\n");
        ReportChunk(100);  // the dialog's first look
        ReportChunk(500);  // the click comes
        ReportChunk(600);
        EXPECT_TRUE(support::RecordedEvents("box").empty()) << "looked again within the tick";
        if (c.next == 0) {
            w32test::AdvanceClock(1000);
            ReportChunk(700);
        } else if (c.next == 1) {
            ReportChunk(2000);
        } else {
            Report(IDC_FILE_PROGRESS, 0);
            Report(IDC_TOTAL_PROGRESS, 2000);
        }
        EXPECT_EQ(support::RecordedEvents("box").size(), 1u);
        TearDown();
    }
}

// The click comes during a chunk whose reports light nothing new; that chunk
// still handles it and asks the question.
TEST_F(CopyDialog, CancelIsHandledByAChunkThatDrawsNothing) {
    Open("on command 1014 510 : click 2\non box \"Cancel Setup Query\" : answer NO\n");
    ReportChunk(500);
    ASSERT_TRUE(support::RecordedEvents("box").empty());
    w32test::AdvanceClock(QUEUE_LOOK_MS);
    ReportChunk(510);  // still 5 lit, a tick later
    std::vector<support::Event> boxes = support::RecordedEvents("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text("title"), "Cancel Setup Query");
    EXPECT_EQ(boxes[0].Text("answer"), "NO");
    EXPECT_FALSE(ctx.aborting);
    EXPECT_TRUE(IsWindow(dialog));
}

}  // namespace

namespace {

// The pixels of a control's client area, row by row.
std::vector<COLORREF> Pixels(HWND control) {
    RECT client;
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < client.bottom; y++)
        for (int x = 0; x < client.right; x++) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(control, dc);
    return pixels;
}

// A path too long for its line shows as the platform's path ellipsis draws it:
// the start of the path, "...", and the file's own name whole; the control keeps
// the whole path as its text. A path that fits is drawn as it stands.
TEST_F(CopyDialog, APathTooLongForItsLineGivesUpItsMiddle) {
    Open();
    HWND target = GetDlgItem(dialog, IDC_COPY_TARGET);
    const char longPath[] = "C:\\Program Files\\Sample Product\\Help\\English\\Reference\\Read me first.txt";
    SetDlgItemTextA(dialog, IDC_COPY_TARGET, longPath);
    UpdateWindow(target);
    std::vector<COLORREF> drawn = Pixels(target);
    char text[sizeof longPath];
    GetDlgItemTextA(dialog, IDC_COPY_TARGET, text, sizeof text);
    EXPECT_STREQ(text, longPath);

    // What the line can hold, as DrawTextA shortens it in the control's face.
    char shortened[sizeof longPath + 4];
    lstrcpyA(shortened, longPath);
    RECT client;
    GetClientRect(target, &client);
    HDC dc = GetDC(target);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(target, WM_GETFONT, 0, 0));
    DrawTextA(dc, shortened, -1, &client, DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(target, dc);
    const std::string seen = shortened;
    ASSERT_NE(seen, longPath);
    EXPECT_EQ(seen.rfind("...\\Read me first.txt"), seen.size() - std::strlen("...\\Read me first.txt")) << seen;
    EXPECT_EQ(seen.compare(0, 3, "C:\\"), 0) << seen;

    SetDlgItemTextA(dialog, IDC_COPY_TARGET, shortened);
    UpdateWindow(target);
    EXPECT_TRUE(Pixels(target) == drawn) << "the control draws " << seen;

    // A name with "&" is shown as it is named, not as a mnemonic.
    SetDlgItemTextA(dialog, IDC_COPY_TARGET, "C:\\A&B.TXT");
    UpdateWindow(target);
    std::vector<COLORREF> ampersand = Pixels(target);
    SetDlgItemTextA(dialog, IDC_COPY_TARGET, "C:\\AB.TXT");
    UpdateWindow(target);
    EXPECT_FALSE(Pixels(target) == ampersand);
}

}  // namespace
