// The rules for a typed application directory, and the box that names the broken
// rule.
#include <gtest/gtest.h>

#include <string>

#include "archive/setup_context.h"
#include "dialogs/dialogs.h"
#include "tests/support/host_files.h"
#include "tests/support/recorded.h"
#include "w32test.h"

namespace {

const char kBeginning[] = "Path must begin with\ndrive letter, colon, backslash";
const char kIllegal[] = "Illegal characters in directory";

// One typed name, tried under one value of ctx.windowsClass, with the box text expected when it is
// refused.
struct NameCase {
    const char *text;
    int windowsClass;
    const char *problem;  // nullptr: accepted
};

TEST(ValidateDirName, AcceptsOnlyDriveRootedNamesOfPlainCharacters) {
    // The same name can pass or fail by class: the space in "MY APP" is accepted under classes 4
    // and 5 but refused under 1 to 3. A tab is refused even under 5. A bad opening gets its own
    // text: "1:\APP" has no letter before the colon, so kBeginning is expected rather than
    // kIllegal.
    const NameCase cases[] = {
        {"D:\\APPS\\MY APP", 4, nullptr},
        {"D:\\APPS\\MY APP", 5, nullptr},
        {"D:\\APPS\\MY APP", 1, kIllegal},
        {"D:\\APPS\\MY APP", 2, kIllegal},
        {"D:\\APPS\\MY APP", 3, kIllegal},
        {"D:\\APP.1", 4, kIllegal},
        {"D:\\MY-APP", 4, kIllegal},
        {"D:\\APP\\", 4, nullptr},
        {"D:\\APP\\\\SUB", 4, nullptr},
        {"D:\\", 1, nullptr},
        {"c:\\Prog_1~x", 1, nullptr},
        {"\xC4:\\\xE9T\xC9", 1, nullptr},  // letters of the ANSI code page
        {"D:", 4, kBeginning},
        {"D:APP", 4, kBeginning},
        {"1:\\APP", 4, kBeginning},
        {"", 4, kBeginning},
        {"D;\\APP", 4, kBeginning},
        {"D:/APP", 4, kBeginning},
        {"D:\\A\tB", 5, kIllegal},
    };
    const std::string sandbox = support::NewDirectory("dirname");
    for (const NameCase &c : cases) {
        // Loading the desktop again for each name keeps the box count to that name alone, and the
        // answer rule lets the box close.
        w32test::LoadDesktop("[desktop]\ndrive C = c\n[user]\non box \"Directory Name Error\" : answer OK\n", sandbox);
        // The class reaches ValidateDirName through ctx, not as an argument, so it must be set
        // before the call.
        ctx.windowsClass = c.windowsClass;
        int accepted = ValidateDirName(NULL, c.text);
        std::vector<support::Event> boxes = support::RecordedEvents("box");
        SCOPED_TRACE(std::string(c.text) + " class " + std::to_string(c.windowsClass));
        if (!c.problem) {
            EXPECT_EQ(accepted, 1);
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        EXPECT_EQ(accepted, 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text("title"), "Directory Name Error");
        EXPECT_EQ(boxes[0].Text("text"), c.problem);
        // MB_OK is 0, so a box with just an OK button has the icon flag as its whole style.
        EXPECT_EQ(std::stoul(boxes[0].Text("style")), (unsigned long)MB_ICONEXCLAMATION);
    }
    w32test::ResetDesktop();
}

}  // namespace
