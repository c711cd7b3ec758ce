// Runs that end in the middle of the copy: a disk that fills while a file is
// extracted, and Cancel confirmed while a large file is being written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_copy_support.h"

namespace {

using copytest::kCompleted;
using copytest::kNotInstalled;
using copytest::TempFiles;
using support::File;

TEST(CopyFaults, ADiskThatFillsKeepsTheInstalledCopy) {
    support::Sandbox sandbox;
    const std::string installed = support::NoiseBytes(200000, 1);
    sandbox.Write("c/APP/BIG.DAT", installed);
    support::Product product;
    product.files = {File("FIRST.EXE", "program", "app", "32"), File("BIG.DAT", support::NoiseBytes(200000, 2), "app"),
                     File("LAST.DAT", "last", "app")};
    support::DesktopFile desktop = support::UsualDesktop();
    desktop.Fault("write C:\\APP\\ZLINSTAL.000 after 65536 = disk full");
    support::RunResult run = sandbox.Install(product, desktop);
    EXPECT_EQ(run.transcript.ExitCode(), 0) << run.errors;
    EXPECT_EQ(run.transcript.BoxLines(),
              (std::vector<std::string>{"Install Suspended|BIG.DAT cannot be extracted.\nCannot create temporary "
                                        "extracted file",
                                        kNotInstalled}));
    EXPECT_EQ(sandbox.Read("c/APP/BIG.DAT"), installed);
    EXPECT_EQ(sandbox.Read("c/APP/FIRST.EXE"), "program");
    EXPECT_FALSE(sandbox.Exists("c/APP/LAST.DAT"));
    EXPECT_TRUE(TempFiles(sandbox, "c/APP").empty());
    std::string log = sandbox.Read("c/APP/ZLINSTAL.LOG");
    EXPECT_NE(log.find("FILE 2 FIRST.EXE \"\"\r\nFILE 2 BIG.DAT \"\"\r\nEND\r\n"), std::string::npos) << log;
}

TEST(CopyFaults, CancelDuringALargeFileLetsThatFileFinish) {
    support::Sandbox sandbox;
    sandbox.Write("c/APP/KEEP", "");
    const std::string large = support::NoiseBytes(600000, 5);
    support::Product product;
    product.files = {File("LARGE.DAT", large, "app", "32"), File("LATER.DAT", "later", "app")};
    support::DesktopFile desktop = support::UsualDesktop();
    desktop.User("on command 1014 100000 : click 2").User("on box \"Cancel Setup Query\" : answer YES");
    support::RunResult run = sandbox.Install(product, desktop);
    EXPECT_EQ(run.transcript.ExitCode(), 0) << run.errors;
    EXPECT_EQ(
        run.transcript.BoxLines(),
        (std::vector<std::string>{"Cancel Setup Query|Sample Product not installed.\nCancel setup?", kNotInstalled}));
    EXPECT_EQ(sandbox.Read("c/APP/LARGE.DAT"), large);
    EXPECT_FALSE(sandbox.Exists("c/APP/LATER.DAT"));
    EXPECT_TRUE(TempFiles(sandbox, "c/APP").empty());
    std::string log = sandbox.Read("c/APP/ZLINSTAL.LOG");
    EXPECT_EQ(log.find("LATER.DAT"), std::string::npos);
    EXPECT_EQ(log.substr(log.size() - 5), "END\r\n");
}

// A file of 80 output chunks: its bar lights a segment every four chunks, so most
// reports draw nothing. A click in the third chunk is still handled in that chunk:
// the dialog is gone before the fourth chunk's report could reach it.
TEST(CopyFaults, CancelIsHandledInTheChunkOfTheClick) {
    support::Sandbox sandbox;
    sandbox.Write("c/APP/KEEP", "");
    const int chunk = 57344;
    support::Product product;
    product.files = {File("LARGE.DAT", std::string(80 * chunk, 'x'), "app", "32")};
    support::DesktopFile desktop = support::UsualDesktop();
    desktop.User("on command 1014 " + std::to_string(3 * chunk) + " #1 : click 2")
        .User("on command 1014 " + std::to_string(4 * chunk) + " #1 : snapshot \"fourth chunk\"")
        .User("on box \"Cancel Setup Query\" : answer YES");
    support::RunResult run = sandbox.Install(product, desktop);
    EXPECT_EQ(run.transcript.ExitCode(), 0) << run.errors;
    EXPECT_EQ(
        run.transcript.BoxLines(),
        (std::vector<std::string>{"Cancel Setup Query|Sample Product not installed.\nCancel setup?", kNotInstalled}));
    for (const support::Event *action : run.transcript.All("user"))
        EXPECT_NE(action->Text("action"), "snapshot") << "a report reached the dialog after the Cancel";
    EXPECT_EQ(sandbox.Read("c/APP/LARGE.DAT"), product.files[0].content);
}

}  // namespace
