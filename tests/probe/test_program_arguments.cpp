// Where the probe's arguments start in the command line that the platform gives
// it, as WinMain receives them when the probe runs without the C runtime's start-up.
#include <gtest/gtest.h>

#include <cstring>

#include "probe/program_arguments.h"

namespace {

TEST(ProgramArguments, StartAfterTheProgramNameAndItsBlanks) {
    struct Case {
        const char *line;
        const char *arguments;
    };
    const Case cases[] = {
        {"\"C:\\Program Files\\Setup Temp\\verprobe.exe\" 1234", "1234"},
        {"verprobe.exe 1234", "1234"},
        {"C:\\TEMP\\VERPROBE.EXE 1234 5678", "1234 5678"},
        {"verprobe.exe", ""},
        {"\"C:\\Setup Temp\\verprobe.exe\"", ""},
        {"verprobe.exe \t  1234 \t", "1234 \t"},
        {"\"C:\\Setup Temp\\verprobe.exe\"\t\t 77", "77"},
        {"verprobe.exe   ", ""},
        {"", ""},
        // A quote that does not close: the whole line is the program's name.
        {"\"C:\\Setup Temp\\verprobe.exe 1234", ""},
        // What follows the closing quote at once is the first argument.
        {"\"verprobe\".exe 1234", ".exe 1234"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const char *arguments = ArgumentsAfterProgramName(c.line);
        EXPECT_STREQ(c.arguments, arguments);
        // The arguments are the line's own tail, not a copy.
        EXPECT_EQ(c.line + std::strlen(c.line) - std::strlen(c.arguments), arguments);
    }
}

}  // namespace
