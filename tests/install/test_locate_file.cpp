// Where a Windows or System directory file goes: the location service's answer,
// with the existing-location bit dropped for a copy in the directory setup runs
// from, compared as the platform compares paths.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>
#include <winver.h>

#include "archive/setup_context.h"
#include "install/install.h"
#include "tests/support/host_files.h"
#include "w32test.h"

namespace {

struct LocateCase {
    const char *what;
    const char *existing;   // host path of the installed copy under the drive, or nullptr
    const char *fault;      // a [faults] line, or nullptr
    const char *sourceDir;  // the directory setup runs from, as start-up makes it: with its backslash
    WORD bits;
    const char *currentDir;
};

TEST(LocateFile, ACopyInTheSourceDirectoryRaisesNoLocationQuestion) {
    const LocateCase cases[] = {
        {"no installed copy", nullptr, nullptr, "C:\\SETUP\\", 0, ""},
        {"copy where it belongs", "c/WINDOWS/SYSTEM/SAMPLE.DLL", nullptr, "C:\\SETUP\\", 0, "C:\\WINDOWS\\SYSTEM"},
        {"copy elsewhere", "c/WINDOWS/SAMPLE.DLL", nullptr, "C:\\SETUP\\", VFF_CURNEDEST, "C:\\WINDOWS"},
        {"copy in the source directory", "c/WINDOWS/SAMPLE.DLL", nullptr, "C:\\WINDOWS\\", 0, "C:\\WINDOWS"},
        {"source directory in other letter case", "c/WINDOWS/SAMPLE.DLL", nullptr, "c:\\windows\\", 0, "C:\\WINDOWS"},
        {"source directory is the drive's root", "c/WINDOWS/SAMPLE.DLL", nullptr, "C:\\", VFF_CURNEDEST, "C:\\WINDOWS"},
        {"source directory below the copy's", "c/WINDOWS/SAMPLE.DLL", nullptr, "C:\\WINDOWS\\SYSTEM\\", VFF_CURNEDEST,
         "C:\\WINDOWS"},
        {"source copy in use keeps its in-use bit", "c/WINDOWS/SAMPLE.DLL", "file C:\\WINDOWS\\SAMPLE.DLL = in use",
         "C:\\WINDOWS\\", VFF_FILEINUSE, "C:\\WINDOWS"},
        {"copy elsewhere and in use", "c/WINDOWS/SAMPLE.DLL", "file C:\\WINDOWS\\SAMPLE.DLL = in use", "C:\\SETUP\\",
         VFF_CURNEDEST | VFF_FILEINUSE, "C:\\WINDOWS"},
    };
    for (const LocateCase &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sandbox = support::NewDirectory("locate");
        if (c.existing) support::WriteFile(sandbox + "/" + c.existing, "installed");
        std::string desktop = "[desktop]\ndrive C = c\n";
        if (c.fault) desktop += std::string("[faults]\n") + c.fault + "\n";
        w32test::LoadDesktop(desktop, sandbox);
        lstrcpynA(ctx.windowsDir, "C:\\WINDOWS", PATH_CHARS);
        lstrcpynA(ctx.sourceDir, c.sourceDir, PATH_CHARS);
        lstrcpynA(ctx.fileCurrentDir, "C:\\STALE", PATH_CHARS);
        WORD bits = LocateFile("C:\\WINDOWS\\SYSTEM", "SAMPLE.DLL");
        EXPECT_EQ(bits, c.bits);
        EXPECT_STREQ(ctx.fileCurrentDir, c.currentDir);
        EXPECT_STREQ(ctx.fileTargetDir, "C:\\WINDOWS\\SYSTEM");
        w32test::ResetDesktop();
    }
}

}  // namespace
