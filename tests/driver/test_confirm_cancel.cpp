// ConfirmCancel: the question, its answer and the focus given back.
#include "tests/base/window_fixture.h"

#include "dialogs/dialogs.h"
#include "driver/window_routines.h"

using namespace window_test;

namespace {

// Asks ConfirmCancel's question on a test desktop whose [user] rules give the answer, then reads
// the recorded boxes back. The parameterised test covers YES and NO with a second window asking;
// the last test empties the product name and goes on to AbortSetup, so that both texts are seen
// without a name.
struct CancelCase {
    const char *answer;
    BOOL confirmed;
};

std::ostream &operator<<(std::ostream &out, const CancelCase &c) { return out << c.answer; }

class ConfirmCancelCase : public WindowTest, public testing::WithParamInterface<CancelCase> {};

TEST_P(ConfirmCancelCase, AsksAndGivesTheFocusBack) {
    const CancelCase &c = GetParam();
    StartDesktop(std::string("[user]\non box \"Cancel Setup Query\" : answer ") + c.answer + "\n");
    ctx.mainWindow = MakeWindow();
    HWND asking = MakeWindow(100, 100);
    // The focus is put on the other window first, so finding it on the asking window afterwards
    // shows that ConfirmCancel moved it there.
    SetFocus(ctx.mainWindow);
    EXPECT_EQ(c.confirmed, ConfirmCancel(asking));
    EXPECT_EQ(asking, GetFocus());
    std::vector<support::Event> boxes = support::RecordedEvents("box");
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Sample not installed.\nCancel setup?", boxes[0].Text("text"));
    EXPECT_EQ(std::to_string(0x1024), boxes[0].Text("style"));
    // The box belongs to the main window even though another window asked.
    EXPECT_EQ(std::to_string((DWORD)(DWORD_PTR)ctx.mainWindow), boxes[0].Text("owner"));
    // Holds for YES as well: ConfirmCancel only reports the answer, and ending the run is left to
    // its caller.
    EXPECT_FALSE(ctx.aborting);
}

INSTANTIATE_TEST_SUITE_P(Answers, ConfirmCancelCase, testing::Values(CancelCase{"YES", TRUE}, CancelCase{"NO", FALSE}));

// Before the archive has named the product (Escape on the splash box) the
// question and the abort notice name a stand-in, not an empty name.
TEST_F(WindowTest, BoxesBeforeTheProductIsNamedSayTheProduct) {
    StartDesktop("[user]\non box \"Cancel Setup Query\" : answer YES\non box \"Setup Failed\" : answer OK\n");
    ctx.mainWindow = MakeWindow();
    ctx.productName[0] = 0;
    EXPECT_TRUE(ConfirmCancel(ctx.mainWindow));
    AbortSetup();
    std::vector<support::Event> boxes = support::RecordedEvents("box");
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("The product is not installed.\nCancel setup?", boxes[0].Text("text"));
    EXPECT_EQ("The product was not properly installed.\nRun SETUP to completion before using program.",
              boxes[1].Text("text"));
}

}  // namespace
