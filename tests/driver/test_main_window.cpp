// The main window: what its creation sets, the focus going straight back, its
// destruction ending the loop and the twinkle timer, and the commands it takes.
#include "tests/base/window_fixture.h"

#include "driver/command_handlers.h"
#include "driver/main_window.h"
#include "driver/window_routines.h"

using namespace window_test;

namespace {

class MainWindow : public WindowTest {
protected:
    void Create() {
        StartDesktop("windows = C:\\WIN\nsystem = C:\\WIN\\SYS32\n");
        RegisterSetupClass(NULL);
        ctx.readmeIndex = 5;
        ctx.currentItem = 7;
        ctx.bytesDone = 99;
        ASSERT_TRUE(CreateMainWindow());
    }
};

TEST_F(MainWindow, CreationCoversTheScreenAndSetsTheRunsStartingState) {
    Create();
    RECT rect;
    GetWindowRect(ctx.mainWindow, &rect);
    EXPECT_LE(rect.right - rect.left, 1024 + 8);  // maximised: the frame may lie off the screen
    EXPECT_GE(rect.right - rect.left, 1024);
    EXPECT_STREQ("C:\\WIN", ctx.windowsDir);
    EXPECT_STREQ("C:\\WIN\\SYS32", ctx.systemDir);
    EXPECT_EQ(2, ctx.defaultInstallFlags);
    EXPECT_EQ(-1, ctx.currentItem);
    EXPECT_EQ(-1, ctx.readmeIndex);
    EXPECT_EQ(0, ctx.bytesDone);
    EXPECT_EQ(0, ctx.currentItemSize);
    EXPECT_EQ(nullptr, ctx.groupList);
}

TEST_F(MainWindow, FocusGoesBackToTheWindowThatHadIt) {
    Create();
    ShowWindow(ctx.mainWindow, SW_SHOW);
    HWND dialog = MakeWindow();
    SetFocus(dialog);
    SetFocus(ctx.mainWindow);
    EXPECT_EQ(dialog, GetFocus());
}

class MainWindowDestroy : public MainWindow, public testing::WithParamInterface<bool> {};

TEST_P(MainWindowDestroy, EndsTheLoopWithCode0AndStopsTheTwinkle) {
    bool twinkling = GetParam();
    Create();
    if (twinkling) ctx.twinkleTimer = SetTimer(ctx.mainWindow, 1, 60, NULL);
    PostQuitMessage(1);  // an earlier end request with another code
    PostSetupCommand(CMD_QUIT);
    EXPECT_EQ(0, RunMessageLoop());
    EXPECT_TRUE(ctx.aborting);
    EXPECT_FALSE(IsWindow(ctx.mainWindow));
    std::vector<support::Event> killed = support::RecordedEvents("killtimer");
    EXPECT_EQ(twinkling ? 1u : 0u, killed.size());
}

INSTANTIATE_TEST_SUITE_P(Twinkle, MainWindowDestroy, testing::Bool());

// Identifiers that are not commands go to the default window procedure.
TEST_F(MainWindow, OtherIdentifiersAreNotCommands) {
    Create();
    for (WPARAM id : {(WPARAM)0, (WPARAM)1, (WPARAM)99, (WPARAM)0x10064})  // 0x10064: 100 with a high word
        EXPECT_FALSE(DispatchSetupCommand(id)) << id;
}

}  // namespace
