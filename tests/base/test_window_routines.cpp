// CenterAndShow and AbortSetup.
#include "tests/base/window_fixture.h"

#include "driver/commands.h"
#include "driver/window_routines.h"

using namespace window_test;

namespace {

struct CenterCase {
    int width, height;
    LONG left, top;
};

std::ostream &operator<<(std::ostream &out, const CenterCase &c) { return out << c.width << "x" << c.height; }

// Half of what the 1024x768 screen leaves over: (1024 - 300) / 2 = 362 and (768 - 200) / 2 = 284.
// With odd sizes the half pixel is dropped, as 723 / 2 = 361.
const CenterCase CenterCases[] = {
    {300, 200, 362, 284},
    {301, 201, 361, 283},
    {1024, 768, 0, 0},
    {1101, 801, -38, -16},  // wider than the screen: the division truncates toward zero
};

class CenterAndShowCase : public WindowTest, public testing::WithParamInterface<CenterCase> {};

TEST_P(CenterAndShowCase, MovesToTheMiddleWithoutResizingAndShows) {
    const CenterCase &c = GetParam();
    StartDesktop();
    // Starts hidden at 5,5, a position no case expects, so both the move and the showing must come
    // from CenterAndShow.
    HWND window = CreateWindowExA(0, "WINDOWTEST", "hidden", WS_POPUP, 5, 5, c.width, c.height, NULL, NULL, NULL, NULL);
    ASSERT_FALSE(IsWindowVisible(window));
    CenterAndShow(window);
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(c.left, rect.left);
    EXPECT_EQ(c.top, rect.top);
    EXPECT_EQ(c.width, rect.right - rect.left);
    EXPECT_EQ(c.height, rect.bottom - rect.top);
    EXPECT_TRUE(IsWindowVisible(window));
}

INSTANTIATE_TEST_SUITE_P(Sizes, CenterAndShowCase, testing::ValuesIn(CenterCases));

TEST_F(WindowTest, AbortSetupTellsTheUserSetsAbortingAndPostsQuit) {
    StartDesktop("[user]\non box \"Setup Failed\" : answer OK\n");
    // Set only after StartDesktop, which resets the context and registers the class that
    // MakeWindow needs.
    ctx.mainWindow = MakeWindow();
    AbortSetup();
    std::vector<support::Event> boxes = support::RecordedEvents("box");
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Setup Failed", boxes[0].Text("title"));
    EXPECT_EQ("Sample was not properly installed.\nRun SETUP to completion before using program.",
              boxes[0].Text("text"));
    EXPECT_EQ(std::to_string(MB_ICONINFORMATION), boxes[0].Text("style"));
    // The owner is recorded as decimal text, so the handle is cut to 32 bits and printed alike.
    EXPECT_EQ(std::to_string((DWORD)(DWORD_PTR)ctx.mainWindow), boxes[0].Text("owner"));
    EXPECT_TRUE(ctx.aborting);
    // Comparing whole vectors demands exactly one command, and it must still be waiting in the
    // window's queue.
    EXPECT_EQ(std::vector<WPARAM>{CMD_QUIT}, TakePostedCommands(ctx.mainWindow));
}

}  // namespace
