// Message boxes answered by the scripted user, the boxes that end without an
// answer as on the platform (an owner that is no window, a pending quit request),
// and the boxes that a script cannot answer.
#include "user_fixture.h"

#include "w32test.h"

#include <gmock/gmock.h>
#include "tests/support/recorded.h"

namespace {

using MessageBoxes = UserDesktop;

TEST_F(MessageBoxes, TakesTheScriptedAnswer) {
    Load(
        "[user]\n"
        "on box \"Setup Problem\" : wait 1500 ; answer retry\n"
        "on box \"Error\" : answer OK\n");
    HWND owner = MakeWindow(0, 0, 10, 10);
    EXPECT_EQ(MessageBoxA(owner, "Could not\ncopy", "Setup Problem", MB_ABORTRETRYIGNORE | MB_ICONQUESTION), IDRETRY);
    EXPECT_EQ(MessageBoxA(NULL, "untitled", NULL, MB_OK), IDOK);
    std::vector<std::string> boxes = support::RecordedLines("box");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(support::FieldOf(boxes[0], "t"), "1500");
    EXPECT_EQ(support::FieldOf(boxes[0], "text"), "Could not\ncopy");
    EXPECT_EQ(support::FieldOf(boxes[0], "style"), std::to_string(MB_ABORTRETRYIGNORE | MB_ICONQUESTION));
    EXPECT_EQ(support::FieldOf(boxes[0], "owner"), std::to_string((uintptr_t)owner));
    EXPECT_EQ(support::FieldOf(boxes[0], "answer"), "RETRY");
    EXPECT_EQ(support::FieldOf(boxes[1], "title"), "Error");
}

// Enter presses the default button that the box's style names, the first when
// the box has no such button.
TEST_F(MessageBoxes, EnterPressesTheDefaultButton) {
    Load("[user]\non box \"Query\" : key Enter\n");
    struct {
        UINT type;
        int pressed;
    } cases[] = {
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK},
        {MB_YESNO | MB_DEFBUTTON3 | MB_DEFBUTTON2, IDYES},  // the fourth: there is none
    };
    for (const auto &c : cases) EXPECT_EQ(MessageBoxA(NULL, "text", "Query", c.type), c.pressed) << c.type;
}

// An owner that has been destroyed, or never was a window: no box, 0 at once, and
// the script's rule is left for the next box.
TEST_F(MessageBoxes, AnOwnerThatIsNoWindowGivesZeroAtOnce) {
    Load("[user]\non box \"Setup Problem\" #1 : wait 100 ; answer RETRY\n");
    HWND gone = MakeWindow(0, 0, 10, 10);
    DestroyWindow(gone);
    for (HWND owner : {gone, (HWND)(uintptr_t)12}) {
        SetLastError(0);
        EXPECT_EQ(MessageBoxA(owner, "text", "Setup Problem", MB_ABORTRETRYIGNORE), 0);
        EXPECT_EQ(GetLastError(), 1400u);  // ERROR_INVALID_WINDOW_HANDLE
    }
    EXPECT_EQ(MessageBoxA(NULL, "text", "Setup Problem", MB_ABORTRETRYIGNORE), IDRETRY);
    std::vector<std::string> boxes = support::RecordedLines("box");
    ASSERT_EQ(boxes.size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_EQ(support::FieldOf(boxes[i], "t"), "0");
        EXPECT_EQ(support::FieldOf(boxes[i], "answer"), "");
        EXPECT_EQ(support::FieldOf(boxes[i], "closed"), "invalid owner");
    }
    EXPECT_EQ(support::FieldOf(boxes[2], "answer"), "RETRY");
}

// A quit request ends a box's modal loop as soon as nothing posted is left, when
// the box opens or while the user takes time, with IDOK as on the platform; the
// request stays for the loop outside.
TEST_F(MessageBoxes, APendingQuitEndsTheBox) {
    Load("[user]\non box \"Late\" : wait 500 ; answer OK\non box \"Setup Error\" : answer OK\n");
    HWND owner = MakeWindow(0, 0, 10, 10);
    PostMessageA(owner, WM_USER + 1, 0, 0);
    PostQuitMessage(3);
    EXPECT_EQ(MessageBoxA(owner, "Error reading", "Setup Error", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(Logged(WM_USER + 1).size(), 1u);  // what was posted first still came
    MSG m;
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.wParam, 3u);

    SetTimer(owner, 1, 200, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(4); });
    EXPECT_EQ(MessageBoxA(owner, "text", "Late", MB_OK), IDOK);
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.wParam, 4u);
    std::vector<std::string> boxes = support::RecordedLines("box");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(support::FieldOf(boxes[0], "closed"), "quit");
    EXPECT_EQ(support::FieldOf(boxes[1], "closed"), "quit");
    EXPECT_EQ(support::FieldOf(boxes[1], "t"), "200");
}

using MessageBoxesDeath = UserDesktop;

TEST_F(MessageBoxesDeath, BoxesThatTheScriptCannotAnswerEndTheRun) {
    const struct {
        const char *user;
        const char *message;
    } cases[] = {
        {"", "message box \"Setup Error\" with text \"Body\" is not answered by the script"},
        {"[user]\non box \"Setup Error\" : answer YES\n", "has no button YES"},
        {"[user]\non box \"Setup Error\" : wait 5\n", "gives no answer"},
    };
    for (const auto &c : cases) {
        EXPECT_EXIT(
            {
                Load(c.user);
                MessageBoxA(NULL, "Body", "Setup Error", MB_OK);
                exit(0);
            },
            ::testing::ExitedWithCode(70),
            ::testing::AllOf(::testing::StartsWith("desktop: "), ::testing::HasSubstr(c.message)))
            << c.user;
    }
}

}  // namespace
