// The signer's process on Windows: the PATH's form and a program file, and the
// run by CreateProcessA, its standard output sent to NUL; each argument quoted
// by the runtime's rules, so that it reaches the signer as it was given.
#include <windows.h>

#include "tools/mksetup/signer.h"

namespace mksetup {

namespace {

// An argument as the C runtime splits a command line: in double quotes, a
// backslash doubled before a quote and at the end, a quote escaped.
std::string Quoted(const std::string &argument)
{
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            backslashes++;
            continue;
        }
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

}  // namespace

const char PathListSeparator = ';';

std::string ProgramInFolder(const std::string &folder, const std::string &name)
{
    return folder + (folder.back() == '\\' || folder.back() == '/' ? "" : "\\") + name + ".exe";
}

bool IsProgramFile(const std::string &path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int RunProgram(const std::vector<std::string> &argv)
{
    std::string commandLine;
    for (const std::string &argument : argv)
        commandLine += (commandLine.empty() ? "" : " ") + Quoted(argument);
    SECURITY_ATTRIBUTES inherited = { sizeof inherited, NULL, TRUE };
    HANDLE discard =
        CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, NULL);
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = discard;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process;
    BOOL started =
        CreateProcessA(argv[0].c_str(), &commandLine[0], NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process);
    if (discard != INVALID_HANDLE_VALUE)
        CloseHandle(discard);
    if (!started)
        return -1;
    DWORD code = (DWORD)-1;
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return (int)code;
}

}  // namespace mksetup
