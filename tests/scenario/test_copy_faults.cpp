// Runs that end in the middle of the copy: a disk that fills while a file is
// extracted, and Cancel confirmed while a large file is being written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "test_copy_support.h"

namespace {

using copytest::File;

const char kNotInstalled[] =
    "Setup Failed|Sample Product was not properly installed.\nRun SETUP to completion before using program.";

std::vector<std::string> TempFiles(const scenario::Sandbox &sandbox, const std::string &dir) {
    std::vector<std::string> temps;
    for (const std::string &name : sandbox.List(dir))
        if (name.compare(0, 9, "ZLINSTAL.") == 0 && name != "ZLINSTAL.LOG")
            temps.push_back(name);
    return temps;
}

TEST(CopyFaults, ADiskThatFillsKeepsTheInstalledCopy) {
    scenario::Sandbox sandbox;
    const std::string installed = copytest::Noise(200000, 1);
    sandbox.Write("c/APP/BIG.DAT", installed);
    scenario::Product product;
    product.files = {File("FIRST.EXE", "program", "app", "32"), File("BIG.DAT", copytest::Noise(200000, 2), "app"),
                     File("LAST.DAT", "last", "app")};
    std::string error;
    ASSERT_TRUE(sandbox.BuildSetup(product, &error)) << error;
    scenario::DesktopFile desktop = copytest::UsualDesktop();
    desktop.Fault("write C:\\APP\\ZLINSTAL.000 after 65536 = disk full");
    scenario::RunResult run = sandbox.RunSetup(desktop);
    EXPECT_EQ(run.transcript.ExitCode(), 0) << run.errors;
    EXPECT_EQ(copytest::Boxes(run.transcript),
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
    scenario::Sandbox sandbox;
    sandbox.Write("c/APP/KEEP", "");
    const std::string large = copytest::Noise(600000, 5);
    scenario::Product product;
    product.files = {File("LARGE.DAT", large, "app", "32"), File("LATER.DAT", "later", "app")};
    std::string error;
    ASSERT_TRUE(sandbox.BuildSetup(product, &error)) << error;
    scenario::DesktopFile desktop = copytest::UsualDesktop();
    desktop.User("on command 1014 100000 : click 2").User("on box \"Cancel Setup Query\" : answer YES");
    scenario::RunResult run = sandbox.RunSetup(desktop);
    EXPECT_EQ(run.transcript.ExitCode(), 0) << run.errors;
    EXPECT_EQ(copytest::Boxes(run.transcript),
              (std::vector<std::string>{"Cancel Setup Query|Sample Product not installed.\nCancel setup?",
                                        kNotInstalled}));
    EXPECT_EQ(sandbox.Read("c/APP/LARGE.DAT"), large);
    EXPECT_FALSE(sandbox.Exists("c/APP/LATER.DAT"));
    EXPECT_TRUE(TempFiles(sandbox, "c/APP").empty());
    std::string log = sandbox.Read("c/APP/ZLINSTAL.LOG");
    EXPECT_EQ(log.find("LATER.DAT"), std::string::npos);
    EXPECT_EQ(log.substr(log.size() - 5), "END\r\n");
}

}  // namespace
