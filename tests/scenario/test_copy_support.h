// What the copy-pass scenarios share: the boxes that end a run, as
// Transcript::BoxLines gives them, the temporary files a run left, and files
// put on the drives dated against an entry's stored time.
#ifndef SCENARIO_TEST_COPY_SUPPORT_H
#define SCENARIO_TEST_COPY_SUPPORT_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/cases.h"
#include "tests/support/host_files.h"
#include "tests/support/sandbox.h"

namespace copytest {

const char kCompleted[] = "Setup Completed|Sample Product successfully installed.";
const char kNotInstalled[] =
    "Setup Failed|Sample Product was not properly installed.\nRun SETUP to completion before using program.";

// The installer's temporary files (ZLINSTAL.nnn) in a directory of the sandbox.
inline std::vector<std::string> TempFiles(const support::Sandbox &sandbox, const std::string &dir) {
    std::vector<std::string> temps;
    for (const std::string &name : sandbox.List(dir))
        if (name.compare(0, 9, "ZLINSTAL.") == 0 && name != "ZLINSTAL.LOG") temps.push_back(name);
    return temps;
}

// The stored time of the entries that PutDated dates against.
const char kDate[] = "1996-05-17 14:30:00";

// A file on the drives with the time of kDate plus some seconds.
inline void PutDated(const support::Sandbox &sandbox, const std::string &relative, const std::string &content,
                     long long secondsAfterEntry) {
    sandbox.Write(relative, content);
    long long when = support::UtcSeconds(kDate) + secondsAfterEntry;
    struct timespec times[2] = {{(time_t)when, 0}, {(time_t)when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, sandbox.Host(relative).c_str(), times, 0), 0);
}

}  // namespace copytest

#endif
