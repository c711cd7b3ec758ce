// OpenErrorToResult as its callers meet it: a real OpenFile fails on the desktop,
// and the problem it meets is named by the one InstallResult bit that the
// problem reports act on.
#include "tests/base/window_fixture.h"

#include "install/install_result.h"
#include "tests/support/host_files.h"

using namespace window_test;

namespace {

struct FailedOpen {
    const char *name;
    const char *faults;  // the desktop's [faults] lines
    const char *path;
    UINT style;
    InstallResult result;
};

std::ostream &operator<<(std::ostream &out, const FailedOpen &c) { return out << c.name; }

// C:\PRESENT.DLL exists; nothing else does.
const FailedOpen FailedOpens[] = {
    {"MissingFileIsAbandoned", "", "C:\\ABSENT.DLL", OF_READ, INSTALL_ABANDONED},
    {"MissingDirectoryIsAbandoned", "", "C:\\NOWHERE\\ABSENT.DLL", OF_READ, INSTALL_ABANDONED},
    {"DeniedDeleteIsAnAccessViolation", "delete C:\\PRESENT.DLL = fail", "C:\\PRESENT.DLL", OF_DELETE,
     VIF_ACCESSVIOLATION},
    {"FileInUseIsASharingViolation", "file C:\\PRESENT.DLL = in use", "C:\\PRESENT.DLL", OF_READWRITE,
     VIF_SHARINGVIOLATION},
    {"WriteProtectedDisk", "delete C:\\PRESENT.DLL = error 19", "C:\\PRESENT.DLL", OF_DELETE, VIF_WRITEPROT},
    {"LockedRangeIsAFileInUse", "delete C:\\PRESENT.DLL = error 33", "C:\\PRESENT.DLL", OF_DELETE, VIF_FILEINUSE},
    {"NotEnoughMemory", "delete C:\\PRESENT.DLL = error 8", "C:\\PRESENT.DLL", OF_DELETE, VIF_OUTOFMEMORY},
    {"AnyOtherErrorIsOther", "delete C:\\PRESENT.DLL = error 1234", "C:\\PRESENT.DLL", OF_DELETE, INSTALL_OTHER_ERROR},
};

class OpenErrorToResultCase : public WindowTest, public testing::WithParamInterface<FailedOpen> {};

TEST_P(OpenErrorToResultCase, NamesTheProblemOfAFailedOpenFile) {
    const FailedOpen &c = GetParam();
    StartDesktop(std::string("[faults]\n") + c.faults + "\n");
    support::WriteFile(DriveC() + "/PRESENT.DLL", "x");
    OFSTRUCT of = {};
    ASSERT_EQ(HFILE_ERROR, OpenFile(c.path, &of, c.style));
    EXPECT_NE(0, of.nErrCode);
    EXPECT_EQ(c.result, OpenErrorToResult(&of)) << "error " << of.nErrCode;
}

INSTANTIATE_TEST_SUITE_P(Failures, OpenErrorToResultCase, testing::ValuesIn(FailedOpens),
                         [](const testing::TestParamInfo<FailedOpen> &info) { return std::string(info.param.name); });

}  // namespace
