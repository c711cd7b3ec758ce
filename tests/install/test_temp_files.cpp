// The sweep of temporary install files: one look at the application directory
// finds every ZLINSTAL.000 to .099 whatever gaps the numbers have, and the item's
// own temporary files go wherever they lie.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "archive/setup_context.h"
#include "install/install.h"
#include "tests/support/host_files.h"
#include "tests/support/recorded.h"
#include "w32test.h"

namespace {

class TempSweep : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox = support::NewDirectory("tempsweep");
        w32test::LoadDesktop("[desktop]\ndrive C = c\nfault points = record\n"
                             "[faults]\ndelete C:\\APP\\ZLINSTAL.050 = in use\n",
                             sandbox);
        ResetSetupContext();
        lstrcpyA(ctx.appDir, "C:\\APP");
        lstrcpyA(ctx.fileTargetDir, "C:\\WINDOWS\\SYSTEM");
    }
    void TearDown() override { w32test::ResetDesktop(); }
    std::string Host(const std::string &relative) { return sandbox + "/c/" + relative; }
    std::string sandbox;
};

TEST_F(TempSweep, OneLookAtTheDirectoryFindsEveryNumber) {
    for (const char *name : {"ZLINSTAL.003", "ZLINSTAL.050", "ZLINSTAL.099", "ZLINSTAL.LOG", "ZLINSTAL.100",
                             "ZLINSTAL.0AB", "README.TXT"})
        support::WriteFile(Host(std::string("APP/") + name), name);
    support::WriteFile(Host("WINDOWS/SYSTEM/ZLINSTAL.000"), "the item's own");
    support::WriteFile(Host("WINDOWS/SYSTEM/ZLINSTAL.001"), "another run's");
    lstrcpyA(ctx.itemTempPath, "C:\\WINDOWS\\SYSTEM\\ZLINSTAL.000");
    RemoveLeftoverTempFiles();

    EXPECT_EQ(support::ListDirectory(Host("APP")),
              (std::vector<std::string>{"README.TXT", "ZLINSTAL.050", "ZLINSTAL.0AB", "ZLINSTAL.100", "ZLINSTAL.LOG"}));
    // Held at the moment: it goes when the machine restarts.
    std::vector<support::Event> restarts = support::RecordedEvents("delete at restart");
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(restarts[0].Text("path"), "C:\\APP\\ZLINSTAL.050");
    EXPECT_EQ(support::ListDirectory(Host("WINDOWS/SYSTEM")), (std::vector<std::string>{"ZLINSTAL.001"}));
    EXPECT_EQ(ctx.itemTempPath[0], 0);

    // The application directory was looked at once, and no name was probed
    // number by number.
    int looks = 0;
    for (const support::Event &e : support::RecordedEvents("fault point")) {
        if (e.Text("op") == "find") {
            looks++;
            EXPECT_EQ(e.Text("at"), "C:\\APP\\ZLINSTAL.0??");
        }
        if (e.Text("op") == "file") {
            EXPECT_TRUE(e.Text("at") != "C:\\APP\\ZLINSTAL.000" && e.Text("at") != "C:\\APP\\ZLINSTAL.001")
                << e.Text("at");
        }
    }
    EXPECT_EQ(looks, 1);
}

// The installed copy that could not be put back is the only one left: no sweep
// deletes it.
TEST_F(TempSweep, AStrandedCopyStays) {
    support::WriteFile(Host("APP/ZLINSTAL.002"), "the old program");
    lstrcpyA(ctx.strandedCopyPath, "C:\\APP\\ZLINSTAL.002");
    lstrcpyA(ctx.itemAsidePath, "C:\\APP\\ZLINSTAL.002");
    RemoveLeftoverTempFiles();
    EXPECT_EQ(support::ReadFile(Host("APP/ZLINSTAL.002")), "the old program");
}

// A look at the application directory that found none of setup's temporary
// names is not repeated for items installed elsewhere; an item installed there,
// or a name that would not go, makes the next one look again.
TEST_F(TempSweep, TheApplicationDirectoryIsLookedAtAgainWhenATemporaryNameMayBeThere) {
    size_t seen = 0;
    auto newLooks = [&seen]() {
        std::vector<support::Event> events = support::RecordedEvents("fault point");
        int looks = 0;
        for (; seen < events.size(); seen++)
            looks += events[seen].Text("op") == "find";
        return looks;
    };
    support::WriteFile(Host("APP/README.TXT"), "the product's");
    RemoveLeftoverTempFiles();
    EXPECT_EQ(newLooks(), 1);
    RemoveLeftoverTempFiles();
    EXPECT_EQ(newLooks(), 0);

    // An item of the application directory itself: its leftover goes.
    support::WriteFile(Host("APP/ZLINSTAL.007"), "left by the item");
    lstrcpyA(ctx.fileTargetDir, "C:\\APP\\");
    RemoveLeftoverTempFiles();
    EXPECT_EQ(newLooks(), 1);
    EXPECT_EQ(support::ListDirectory(Host("APP")), (std::vector<std::string>{"README.TXT"}));

    // A held one stays until the restart, so the items after look again.
    support::WriteFile(Host("APP/ZLINSTAL.050"), "held");
    RemoveLeftoverTempFiles();
    EXPECT_EQ(newLooks(), 1);
    lstrcpyA(ctx.fileTargetDir, "C:\\WINDOWS\\SYSTEM");
    RemoveLeftoverTempFiles();
    EXPECT_EQ(newLooks(), 1);
    EXPECT_EQ(support::RecordedEvents("delete at restart").size(), 2u);
}

}  // namespace
