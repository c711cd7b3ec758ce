// The free-space check with totals beyond 32 bits: the kilobytes of a product
// are summed in 64 bits, so no total wraps into a small or negative figure that
// a drive would seem to hold.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/setup_context.h"
#include "dialogs/dialogs.h"
#include "tests/support/host_files.h"
#include "tests/support/recorded.h"
#include "w32test.h"

namespace {

TEST(DiskSpace, TotalsBeyond32BitsAreCheckedAndShownWhole) {
    const struct {
        LONGLONG appKB;
        LONGLONG systemKB;
        int passes;
        const char *required;  // the box's figure, "" for no box
    } cases[] = {
        {512, 256, 1, ""},
        {0x7FFFFFFFLL, 1, 0, "2,147,483,648"},  // a LONG sum would be negative and pass
        {3000000000LL, 0, 0, "3,000,000,000"},
        {0x100000000LL + 100, 0, 0, "4,294,967,396"},  // a 32-bit sum would be 100 KB
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.required);
        w32test::LoadDesktop("[desktop]\ndrive C = c\nfree C = 1 MB\n[user]\non box : answer OK\n",
                             support::NewDirectory("diskspace"));
        ResetSetupContext();
        lstrcpyA(ctx.systemDir, "C:\\WINDOWS\\SYSTEM");
        ctx.use16BitPackage = FALSE;
        ctx.appSpaceKB[PACKAGE_COMMON] = c.appKB;
        ctx.winSysSpaceKB[PACKAGE_32BIT] = c.systemKB;
        ctx.mainWindow = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
        EXPECT_EQ(CheckDiskSpace(ctx.mainWindow, "C:\\APP"), c.passes);
        std::vector<std::string> boxes = support::Recorded().BoxLines();
        if (c.passes) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            size_t length = strlen(c.required);
            EXPECT_NE(boxes[0].find(std::string("Required:  ") + std::string(length < 12 ? 12 - length : 0, ' ') +
                                    c.required + "k"),
                      std::string::npos)
                << boxes[0];
        }
        EXPECT_EQ(ctx.totalInstallKB, c.appKB + c.systemKB > 0x7FFFFFFF ? 0x7FFFFFFF : (LONG)(c.appKB + c.systemKB));
        DestroyWindow(ctx.mainWindow);
        w32test::ResetDesktop();
    }
}

}  // namespace
