// FileErrorToResult as its callers meet it: a real file call of the install
// fails on the desktop, on a short path and on a path of 200 characters, and the
// problem it meets is named by the one InstallResult bit that the problem reports
// act on. On a short path OpenFile, which the install used before, meets the same
// error code.
#include "tests/base/window_fixture.h"

#include "install/install_result.h"
#include "tests/support/host_files.h"

using namespace window_test;

namespace {

enum FileCall { OPEN_EXCLUSIVE, OPEN_TO_TEST, CREATE_EXCLUSIVE, DELETE_FILE };

struct FailedCall {
    const char *name;
    const char *faults;  // the desktop's [faults] lines
    FileCall call;
    bool present;  // PRESENT.DLL is there
    InstallResult result;
};

std::ostream &operator<<(std::ostream &out, const FailedCall &c) { return out << c.name; }

const FailedCall FailedCalls[] = {
    {"MissingFileIsAbandoned", "", OPEN_EXCLUSIVE, false, INSTALL_ABANDONED},
    {"MissingFileTestedIsAbandoned", "", OPEN_TO_TEST, false, INSTALL_ABANDONED},
    {"MissingFileDeletedIsAbandoned", "", DELETE_FILE, false, INSTALL_ABANDONED},
    {"DeniedDeleteIsAnAccessViolation", "delete *\\PRESENT.DLL = fail", DELETE_FILE, true, VIF_ACCESSVIOLATION},
    {"DeniedCreationIsAnAccessViolation", "create *\\PRESENT.DLL = fail", CREATE_EXCLUSIVE, false,
     VIF_ACCESSVIOLATION},
    {"ReadOnlyOpenedForWritingIsAnAccessViolation", "file *\\PRESENT.DLL = read-only", OPEN_EXCLUSIVE, true,
     VIF_ACCESSVIOLATION},
    {"FileInUseIsASharingViolation", "file *\\PRESENT.DLL = in use", OPEN_EXCLUSIVE, true, VIF_SHARINGVIOLATION},
    {"FileInUseTestedIsASharingViolation", "file *\\PRESENT.DLL = in use", OPEN_TO_TEST, true, VIF_SHARINGVIOLATION},
    {"FileInUseCreatedIsASharingViolation", "file *\\PRESENT.DLL = in use", CREATE_EXCLUSIVE, true,
     VIF_SHARINGVIOLATION},
    {"FileInUseDeletedIsASharingViolation", "file *\\PRESENT.DLL = in use", DELETE_FILE, true, VIF_SHARINGVIOLATION},
    {"WriteProtectedDisk", "delete *\\PRESENT.DLL = error 19", DELETE_FILE, true, VIF_WRITEPROT},
    {"LockedRangeIsAFileInUse", "delete *\\PRESENT.DLL = error 33", DELETE_FILE, true, VIF_FILEINUSE},
    {"NotEnoughMemory", "delete *\\PRESENT.DLL = error 8", DELETE_FILE, true, VIF_OUTOFMEMORY},
    {"FullDiskOnCreation", "create *\\PRESENT.DLL = disk full", CREATE_EXCLUSIVE, false, INSTALL_OTHER_ERROR},
    {"AnyOtherErrorIsOther", "delete *\\PRESENT.DLL = error 1234", DELETE_FILE, true, INSTALL_OTHER_ERROR},
};

// The error code of the 32-bit call, 0 when it succeeded.
DWORD CallError(FileCall call, const std::string &path)
{
    SetLastError(0);
    if (call == DELETE_FILE)
        return DeleteFileA(path.c_str()) ? 0 : GetLastError();
    DWORD access = call == OPEN_TO_TEST ? GENERIC_READ : call == CREATE_EXCLUSIVE ? GENERIC_WRITE
                                                                                  : GENERIC_READ | GENERIC_WRITE;
    DWORD share = call == OPEN_TO_TEST ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
    HANDLE file = CreateFileA(path.c_str(), access, share, NULL, call == CREATE_EXCLUSIVE ? CREATE_ALWAYS : OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    return 0;
}

// The error code of OpenFile in the style that the install used for the call.
WORD OpenFileError(FileCall call, const std::string &path)
{
    const UINT styles[] = {OF_READWRITE | OF_SHARE_EXCLUSIVE, OF_EXIST, OF_CREATE | OF_WRITE | OF_SHARE_EXCLUSIVE,
                           OF_DELETE};
    OFSTRUCT of = {};
    return OpenFile(path.c_str(), &of, styles[call]) == HFILE_ERROR ? of.nErrCode : 0;
}

// C:\ and a directory whose PRESENT.DLL has a path of 200 characters.
struct Place {
    std::string windows;
    std::string host;
};

std::vector<Place> Places(const std::string &driveC)
{
    const size_t wanted = 200 - std::string("\\PRESENT.DLL").size();
    Place deep = {"C:", driveC};
    for (char letter = 'A'; deep.windows.size() < wanted; letter++) {
        std::string folder = letter + std::string(std::min<size_t>(39, wanted - deep.windows.size() - 2), 'X');
        deep.windows += "\\" + folder;
        deep.host += "/" + folder;
    }
    return {{"C:", driveC}, deep};
}

class FileErrorToResultCase : public WindowTest, public testing::WithParamInterface<FailedCall> {};

TEST_P(FileErrorToResultCase, NamesTheProblemOfAFailedFileCall) {
    const FailedCall &c = GetParam();
    StartDesktop(std::string("[faults]\n") + c.faults + "\n");
    for (const Place &place : Places(DriveC())) {
        std::string path = place.windows + "\\PRESENT.DLL";
        SCOPED_TRACE(path);
        support::MakeDirs(place.host);
        if (c.present)
            support::WriteFile(place.host + "/PRESENT.DLL", "x");
        DWORD error = CallError(c.call, path);
        ASSERT_NE(0u, error);
        EXPECT_EQ(c.result, FileErrorToResult(error)) << "error " << error;
        if (path.size() < OFS_MAXPATHNAME)
            EXPECT_EQ(error, OpenFileError(c.call, path));
        else
            ASSERT_EQ(200u, path.size());
        EXPECT_EQ(support::Exists(place.host + "/PRESENT.DLL"), c.present);
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, FileErrorToResultCase, testing::ValuesIn(FailedCalls),
                         [](const testing::TestParamInfo<FailedCall> &info) { return std::string(info.param.name); });

}  // namespace
