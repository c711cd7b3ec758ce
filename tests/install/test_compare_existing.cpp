// The identity and version test between an installed copy and a new file.
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <utime.h>

#include "install/install.h"
#include "install/install_result.h"
#include "tests/support/host_files.h"
#include "w32test.h"

namespace {

// Puts an installed file and a new one into a sandbox directory that stands for drive C, then has
// CompareWithExisting judge them by their DOS paths. The host files and the loaded desktop must be
// in place before the call, and ResetDesktop closes the round. The returned bits are checked
// together with what is left on disk, because an identical new file is deleted when the last
// argument is TRUE and kept when it is FALSE.
const long kBase = 900000000;  // a time in 1998

struct HostFile {
    bool present;
    const char *content;
    long mtime;
    bool readOnly;
};

struct CompareCase {
    const char *what;
    HostFile existing;
    HostFile fresh;
    DWORD result;
};

// The permission comes last, since a file already at 0444 would normally refuse the write. An
// absent file is simply not created. A failed ASSERT leaves this helper only, so the calling test
// goes on to its own checks.
void PutHostFile(const std::string &path, const HostFile &file) {
    if (!file.present) return;
    support::WriteFile(path, file.content);
    struct utimbuf times = {file.mtime, file.mtime};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
    if (file.readOnly) {
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    }
}

bool HostFileExists(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

TEST(CompareWithExisting, SizeAndTimeDecideIdentityThenWriteAccessThenAge) {
    // "abc" and "xyz" have three bytes and the same time, so they count as identical although
    // their contents differ. The read-only row with kBase + 100 expects VIF_WRITEPROT without the
    // age bits: write access is settled before age is looked at.
    const CompareCase cases[] = {
        {"no existing copy", {false, "", 0, false}, {true, "new", kBase, false}, VIF_CANNOTREADDST},
        {"no new file", {true, "old", kBase, false}, {false, "", 0, false}, VIF_CANNOTREADSRC},
        {"identical", {true, "abc", kBase, false}, {true, "xyz", kBase, false}, INSTALL_IDENTICAL},
        {"identical and read-only", {true, "abc", kBase, true}, {true, "xyz", kBase, false}, INSTALL_IDENTICAL},
        {"same time, other size", {true, "abcd", kBase, false}, {true, "xyz", kBase, false}, 0},
        {"same time, other size, read-only", {true, "abcd", kBase, true}, {true, "xyz", kBase, false}, VIF_WRITEPROT},
        {"existing one second newer",
         {true, "abc", kBase + 1, false},
         {true, "xyz", kBase, false},
         VIF_MISMATCH | VIF_SRCOLD},
        {"existing newer and read-only", {true, "abc", kBase + 100, true}, {true, "xyz", kBase, false}, VIF_WRITEPROT},
        {"existing older", {true, "abc", kBase - 100, false}, {true, "xyz", kBase, false}, 0},
        {"existing older, other size", {true, "a", kBase - 100, false}, {true, "xyz", kBase, false}, 0},
    };
    for (const CompareCase &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sandbox = support::NewDirectory("compare");
        w32test::LoadDesktop("[desktop]\ndrive C = c\n", sandbox);
        PutHostFile(sandbox + "/c/app/old.dll", c.existing);
        PutHostFile(sandbox + "/c/app/zlinstal.000", c.fresh);
        // The upper-case DOS path must reach the lower-case host file: C:\APP\OLD.DLL is
        // c/app/old.dll below the sandbox.
        EXPECT_EQ(CompareWithExisting("C:\\APP\\OLD.DLL", "C:\\APP\\ZLINSTAL.000", TRUE), c.result);
        // Only an identical copy makes the new file go; the existing one stays.
        EXPECT_EQ(HostFileExists(sandbox + "/c/app/zlinstal.000"), c.fresh.present && c.result != INSTALL_IDENTICAL);
        EXPECT_EQ(HostFileExists(sandbox + "/c/app/old.dll"), c.existing.present);
        w32test::ResetDesktop();
    }
}

TEST(CompareWithExisting, KeepsAnIdenticalNewFileWhenNotAskedToDeleteIt) {
    const std::string sandbox = support::NewDirectory("compare");
    w32test::LoadDesktop("[desktop]\ndrive C = c\n", sandbox);
    PutHostFile(sandbox + "/c/old.dll", {true, "abc", kBase, false});
    PutHostFile(sandbox + "/c/new.tmp", {true, "abc", kBase, false});
    EXPECT_EQ(CompareWithExisting("C:\\OLD.DLL", "C:\\NEW.TMP", FALSE), INSTALL_IDENTICAL);
    EXPECT_TRUE(HostFileExists(sandbox + "/c/new.tmp"));
    w32test::ResetDesktop();
}

}  // namespace
