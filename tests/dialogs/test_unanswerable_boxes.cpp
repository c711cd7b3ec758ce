// Questions asked while the run ends: after the main window, their boxes' owner,
// is gone (the platform shows no box then and answers 0, none of the buttons), or
// while a quit is pending (the box's loop ends at once and the platform answers
// OK). No such answer may count as Retry or OK or make a question ask again, so
// each call gives up at once.
#include <gtest/gtest.h>

#include <windows.h>
#include <winver.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/setup_context.h"
#include "dialogs/dialogs.h"
#include "install/install.h"
#include "tests/support/gone_window.h"
#include "tests/support/cases.h"
#include "tests/support/host_files.h"
#include "tests/support/recorded.h"
#include "w32test.h"

namespace {

struct UnanswerableCase {
    const char *what;
    std::function<int()> ask;
    int given;  // what the call gives when it gives up
};

std::ostream &operator<<(std::ostream &out, const UnanswerableCase &c) { return out << c.what; }

class UnanswerableBoxes : public testing::TestWithParam<UnanswerableCase> {};

TEST_P(UnanswerableBoxes, GiveUpAtOnce) {
    for (bool quitPending : {false, true}) {
        SCOPED_TRACE(quitPending ? "a quit pending" : "the owner gone");
        const std::string sandbox = support::NewDirectory("unanswerable");
        // No [user] rules: a box that was shown and waited for an answer would end
        // the test with an error.
        w32test::LoadDesktop("[desktop]\ndrive C = c\n", sandbox);
        ResetSetupContext();
        lstrcpyA(ctx.productName, "Sample");
        lstrcpyA(ctx.fileCurrentDir, "C:\\WINDOWS");
        ctx.currentItem = 0;
        ctx.defaultInstallFlags = VIFF_DONTDELETEOLD;
        if (quitPending) {
            // As the main window's end does it.
            ctx.mainWindow = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
            PostQuitMessage(0);
            ctx.aborting = TRUE;
        } else {
            ctx.mainWindow = support::GoneWindow();
        }

        EXPECT_EQ(GetParam().ask(), GetParam().given);
        std::vector<support::Event> boxes = support::RecordedEvents("box");
        // A call that knows the run is ending may not ask at all.
        if (!quitPending) {
            ASSERT_FALSE(boxes.empty());
        }
        for (const support::Event &box : boxes)
            EXPECT_EQ(box.Text("closed"), quitPending ? "quit" : "invalid owner") << box.line;
        EXPECT_TRUE(ctx.aborting);
        EXPECT_EQ(ctx.fileInstallFlags & VIFF_FORCEINSTALL, 0);
        EXPECT_EQ(ctx.defaultInstallFlags, VIFF_DONTDELETEOLD);
        EXPECT_FALSE(support::Exists(sandbox + "/c/NEW"));
        w32test::ResetDesktop();
    }
}

INSTANTIATE_TEST_SUITE_P(
    OwnerGone, UnanswerableBoxes,
    testing::Values(
        UnanswerableCase{"file in use",
                         [] { return ReportLocateProblem(ctx.mainWindow, VFF_FILEINUSE, "C:\\WINDOWS", "A.DLL"); },
                         LOCATE_ABORTED},
        UnanswerableCase{"copy elsewhere",
                         [] { return ReportLocateProblem(ctx.mainWindow, VFF_CURNEDEST, "C:\\WINDOWS", "A.DLL"); },
                         LOCATE_ABORTED},
        UnanswerableCase{"newer copy",
                         [] { return ReportInstallProblem(ctx.mainWindow, VIF_MISMATCH | VIF_SRCOLD, "A.DLL"); },
                         INSTALL_REPORT_SETTLED},
        UnanswerableCase{"directory to create", [] { return CheckDestinationDir("C:\\NEW", TRUE); }, 0}),
    support::NameFromWhat());

}  // namespace
