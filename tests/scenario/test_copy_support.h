// What the copy-pass scenarios share: the boxes that end a run, as
// Transcript::BoxLines gives them, and the temporary files a run left.
#ifndef SCENARIO_TEST_COPY_SUPPORT_H
#define SCENARIO_TEST_COPY_SUPPORT_H

#include <string>
#include <vector>

#include "tests/support/cases.h"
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

}  // namespace copytest

#endif
