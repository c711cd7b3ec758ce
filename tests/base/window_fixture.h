// A test desktop for the window routines of setup_base and the driver: a fresh
// desktop per test, a main window of a test class that records the messages it
// gets, and the posted messages read back.
#ifndef TESTS_BASE_WINDOW_FIXTURE_H
#define TESTS_BASE_WINDOW_FIXTURE_H

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "archive/setup_context.h"
#include "tests/support/recorded.h"
#include "w32test.h"

namespace window_test {

// The messages that the test window procedure got, and what it does when told.
struct Received {
    UINT message;
    WPARAM wParam;
};
extern std::vector<Received> received;
// A message on which the test window requests the end of the loop with wParam.
const UINT QUIT_WITH_CODE = WM_USER + 1;
const UINT RECORD_ONLY = WM_USER + 2;

class WindowTest : public testing::Test {
protected:
    // The desktop's text after its [desktop] section (e.g. a [user] section).
    void StartDesktop(const std::string &more = "");
    // The host folder of drive C.
    std::string DriveC() const { return sandbox + "/c"; }
    void TearDown() override;
    // A visible top-level window of the test class.
    HWND MakeWindow(int width = 300, int height = 200);
    // The WM_COMMAND identifiers posted to the window, taken from the queue.
    std::vector<WPARAM> TakePostedCommands(HWND window);

private:
    std::string sandbox;
};

}  // namespace window_test

#endif
