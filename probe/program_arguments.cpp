// ArgumentsAfterProgramName: a command line without its program name.
#include "probe/program_arguments.h"

static bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

static const char *AfterProgramName(const char *line)
{
    if (*line == '"') {
        ++line;
        while (*line != '\0' && *line != '"')
            ++line;
        // With no closing quote, line already rests on the terminating zero, and stepping further
        // would leave the string.
        return *line == '"' ? line + 1 : line;
    }
    while (*line != '\0' && !IsBlank(*line))
        ++line;
    return line;
}

const char *ArgumentsAfterProgramName(const char *commandLine)
{
    const char *arguments = AfterProgramName(commandLine);
    while (IsBlank(*arguments))
        ++arguments;
    return arguments;
}
