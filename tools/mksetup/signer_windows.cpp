// The signer's process on Windows: found in the PATH's folders and run by
// CreateProcessA, its standard output sent to NUL; each argument quoted by the
// runtime's rules, so that it reaches the signer as it was given.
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

// Only the PATH's folders are looked in, not the current folder, so that no
// program left there is run in the signer's place.
std::string FindProgram(const std::string &name)
{
    char path[32768];
    DWORD length = GetEnvironmentVariableA("PATH", path, sizeof path);
    std::string folders = length > 0 && length < sizeof path ? std::string(path, length) : "";
    size_t start = 0;
    while (start < folders.size()) {
        size_t end = folders.find(';', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty())
            continue;
        std::string candidate = folder + (folder.back() == '\\' ? "" : "\\") + name + ".exe";
        DWORD attributes = GetFileAttributesA(candidate.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return candidate;
    }
    return "";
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
