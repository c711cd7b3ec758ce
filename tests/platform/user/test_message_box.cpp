// Message boxes answered by the scripted user, and the boxes that a script
// cannot answer.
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
    EXPECT_EQ(
        MessageBoxA((HWND)(uintptr_t)12, "Could not\ncopy", "Setup Problem", MB_ABORTRETRYIGNORE | MB_ICONQUESTION),
        IDRETRY);
    EXPECT_EQ(MessageBoxA(NULL, "untitled", NULL, MB_OK), IDOK);
    std::vector<std::string> boxes = support::RecordedLines("box");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(support::FieldOf(boxes[0], "t"), "1500");
    EXPECT_EQ(support::FieldOf(boxes[0], "text"), "Could not\ncopy");
    EXPECT_EQ(support::FieldOf(boxes[0], "style"), std::to_string(MB_ABORTRETRYIGNORE | MB_ICONQUESTION));
    EXPECT_EQ(support::FieldOf(boxes[0], "owner"), "12");
    EXPECT_EQ(support::FieldOf(boxes[0], "answer"), "RETRY");
    EXPECT_EQ(support::FieldOf(boxes[1], "title"), "Error");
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
