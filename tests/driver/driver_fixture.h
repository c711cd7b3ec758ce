// A test desktop for the driver's routines: a fresh desktop per test, a main
// window of a test class that records the messages it gets, and the posted
// messages read back.
#ifndef TESTS_DRIVER_FIXTURE_H
#define TESTS_DRIVER_FIXTURE_H

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "archive/setup_context.h"
#include "tests/support/recorded.h"
#include "w32test.h"

namespace driver_test {

// The messages that the test window procedure got, and what it does when told.
struct Received {
    UINT message;
    WPARAM wParam;
};
extern std::vector<Received> received;
// A message on which the test window requests the end of the loop with wParam.
const UINT QUIT_WITH_CODE = WM_USER + 1;
const UINT RECORD_ONLY = WM_USER + 2;

class DriverTest : public testing::Test {
protected:
    // The desktop's text after its [desktop] section (e.g. a [user] section).
    void StartDesktop(const std::string &more = "");
    void TearDown() override;
    // A visible top-level window of the test class.
    HWND MakeWindow(int width = 300, int height = 200);
    // The WM_COMMAND identifiers posted to the window, taken from the queue.
    std::vector<WPARAM> TakePostedCommands(HWND window);
};

}  // namespace driver_test

#endif
