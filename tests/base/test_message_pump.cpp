// The message loop and the nested pumps: an end request taken by a nested pump
// still ends the loop, with the code of the latest request, after every posted
// message; PumpFor's waiting.
#include "tests/base/window_fixture.h"

#include "driver/window_routines.h"

using namespace window_test;

namespace {

enum Pump { SHOW_AND_PUMP, PUMP_FOR };

struct EndCase {
    const char *name;
    Pump pump;
    int requestedBefore;  // PostQuitMessage before the pump, -1 for none
    int requestedInside;  // by a message handled inside the pump, -1 for none
    int postedAfter;      // messages posted after the pump, before the loop
    int exitCode;
};

std::ostream &operator<<(std::ostream &out, const EndCase &c) { return out << c.name; }

const EndCase EndCases[] = {
    {"ShowAndPumpKeepsARequest", SHOW_AND_PUMP, 3, -1, 0, 3},     {"PumpForKeepsARequest", PUMP_FOR, 3, -1, 0, 3},
    {"ShowAndPumpKeepsTheLatestCode", SHOW_AND_PUMP, 1, 0, 0, 0}, {"PumpForKeepsTheLatestCode", PUMP_FOR, 1, 0, 0, 0},
    {"RequestMadeInsideShowAndPump", SHOW_AND_PUMP, -1, 4, 0, 4}, {"RequestMadeInsidePumpFor", PUMP_FOR, -1, 4, 0, 4},
    {"LaterPostedMessagesStillRun", PUMP_FOR, 1, -1, 2, 1},
};

class EndRequest : public WindowTest, public testing::WithParamInterface<EndCase> {};

TEST_P(EndRequest, EndsTheMainLoopWithTheLatestCode) {
    const EndCase &c = GetParam();
    StartDesktop();
    HWND window = MakeWindow();
    if (c.requestedBefore >= 0) PostQuitMessage(c.requestedBefore);
    if (c.requestedInside >= 0) PostMessageA(window, QUIT_WITH_CODE, (WPARAM)c.requestedInside, 0);
    if (c.pump == SHOW_AND_PUMP)
        ShowAndPump(window, FALSE);
    else
        PumpFor(50);
    received.clear();
    for (int i = 0; i < c.postedAfter; i++) PostMessageA(window, RECORD_ONLY, (WPARAM)i, 0);

    EXPECT_EQ(c.exitCode, RunMessageLoop());
    ASSERT_EQ((size_t)c.postedAfter, received.size());
    for (int i = 0; i < c.postedAfter; i++) EXPECT_EQ((WPARAM)i, received[(size_t)i].wParam);
}

INSTANTIATE_TEST_SUITE_P(Pumps, EndRequest, testing::ValuesIn(EndCases),
                         [](const testing::TestParamInfo<EndCase> &info) { return std::string(info.param.name); });

struct WaitCase {
    LONG milliseconds;
    DWORD atLeast;
    DWORD below;
    size_t dispatched;  // of one message posted before the call
};

std::ostream &operator<<(std::ostream &out, const WaitCase &c) { return out << c.milliseconds << " ms"; }

const WaitCase WaitCases[] = {
    {-5, 0, 1, 0},
    {0, 0, 1, 0},
    {1, 1, 3, 1},
    {250, 250, 253, 1},
};

class PumpForWait : public WindowTest, public testing::WithParamInterface<WaitCase> {};

TEST_P(PumpForWait, WaitsTheTimeAndDispatchesEachMessageOnce) {
    const WaitCase &c = GetParam();
    StartDesktop();
    HWND window = MakeWindow();
    PostMessageA(window, RECORD_ONLY, 7, 0);
    DWORD start = GetTickCount();
    PumpFor(c.milliseconds);
    DWORD waited = GetTickCount() - start;
    EXPECT_GE(waited, c.atLeast);
    EXPECT_LT(waited, c.below);
    EXPECT_EQ(c.dispatched, received.size());
}

INSTANTIATE_TEST_SUITE_P(Times, PumpForWait, testing::ValuesIn(WaitCases));

// The tick counter wraps during the wait: PumpFor still waits the whole time.
TEST_F(WindowTest, PumpForWaitsAcrossTheTickCounterWrap) {
    StartDesktop("clock start = 4294967196\n");  // 100 ms before the wrap
    MakeWindow();
    DWORD start = GetTickCount();
    PumpFor(300);
    DWORD waited = GetTickCount() - start;
    EXPECT_LT(GetTickCount(), start);  // it did wrap
    EXPECT_GE(waited, 300u);
    EXPECT_LT(waited, 303u);
}

}  // namespace
