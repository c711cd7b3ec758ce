// The error codes of the file calls that setup's install makes (CreateFileA
// opening, testing, creating and making a new file, DeleteFileA), which the layer and the real
// platform must give alike, on a short path and on one of 200 characters; on the
// short path OpenFile, which the install used before, must give the same code.
// The layer's test (tests/platform/kernel/test_files.cpp) runs them on the
// simulated desktop, file_errors.exe under Wine (wine_test.py).
#ifndef TESTS_REALPLATFORM_FILE_ERROR_CASES_H
#define TESTS_REALPLATFORM_FILE_ERROR_CASES_H

#include <windows.h>

#include <cstdio>
#include <string>

namespace file_errors {

enum State { ABSENT, NO_FOLDER, PLAIN, READ_ONLY, HELD, FOLDER };
// CREATE_NEW_FILE: the temporary file, made only where its name is free.
enum Call { OPEN_EXCLUSIVE, OPEN_TO_TEST, CREATE_EXCLUSIVE, DELETE_FILE, CREATE_NEW_FILE };

struct Case {
    const char *what;
    State state;
    Call call;
    DWORD error;           // 0: the call succeeds
    bool openFileDiffers;  // OpenFile's code is not compared (docs/realplatform.md)
    bool asUserOnly;       // the real platform gives it only to a user who is not the host's administrator
};

const Case kCases[] = {
    {"open a missing file", ABSENT, OPEN_EXCLUSIVE, ERROR_FILE_NOT_FOUND, false, false},
    {"test a missing file", ABSENT, OPEN_TO_TEST, ERROR_FILE_NOT_FOUND, false, false},
    {"delete a missing file", ABSENT, DELETE_FILE, ERROR_FILE_NOT_FOUND, false, false},
    // Wine's OpenFile looks for the file first and finds a missing folder a file
    // not found, where the layer's gives the path's code; the install's mapping
    // and its tests take both codes alike.
    {"open in a missing folder", NO_FOLDER, OPEN_EXCLUSIVE, ERROR_PATH_NOT_FOUND, true, false},
    {"test in a missing folder", NO_FOLDER, OPEN_TO_TEST, ERROR_PATH_NOT_FOUND, true, false},
    {"create in a missing folder", NO_FOLDER, CREATE_EXCLUSIVE, ERROR_PATH_NOT_FOUND, false, false},
    {"delete in a missing folder", NO_FOLDER, DELETE_FILE, ERROR_PATH_NOT_FOUND, true, false},
    {"open a file", PLAIN, OPEN_EXCLUSIVE, 0, false, false},
    {"create over a file", PLAIN, CREATE_EXCLUSIVE, 0, false, false},
    {"delete a file", PLAIN, DELETE_FILE, 0, false, false},
    // Wine leaves the read-only attribute to the host file's mode, which does not
    // stop the host's administrator from writing (CI runs as root).
    {"open a read-only file", READ_ONLY, OPEN_EXCLUSIVE, ERROR_ACCESS_DENIED, false, true},
    {"test a read-only file", READ_ONLY, OPEN_TO_TEST, 0, false, false},
    {"create over a read-only file", READ_ONLY, CREATE_EXCLUSIVE, ERROR_ACCESS_DENIED, false, true},
    {"delete a read-only file", READ_ONLY, DELETE_FILE, ERROR_ACCESS_DENIED, false, false},
    {"open a held file", HELD, OPEN_EXCLUSIVE, ERROR_SHARING_VIOLATION, false, false},
    {"test a held file", HELD, OPEN_TO_TEST, ERROR_SHARING_VIOLATION, false, false},
    {"create over a held file", HELD, CREATE_EXCLUSIVE, ERROR_SHARING_VIOLATION, false, false},
    {"delete a held file", HELD, DELETE_FILE, ERROR_SHARING_VIOLATION, false, false},
    // Whatever holds the name, a file of any state or a folder, it is taken. OpenFile
    // has no style that refuses a taken name: its code is not compared there.
    {"make a new file", ABSENT, CREATE_NEW_FILE, 0, false, false},
    {"make new in a missing folder", NO_FOLDER, CREATE_NEW_FILE, ERROR_PATH_NOT_FOUND, false, false},
    {"make new over a file", PLAIN, CREATE_NEW_FILE, ERROR_FILE_EXISTS, true, false},
    {"make new over a read-only file", READ_ONLY, CREATE_NEW_FILE, ERROR_FILE_EXISTS, true, false},
    {"make new over a held file", HELD, CREATE_NEW_FILE, ERROR_FILE_EXISTS, true, false},
    {"make new over a folder", FOLDER, CREATE_NEW_FILE, ERROR_FILE_EXISTS, true, false},
};

// The call as the install makes it; its error code, 0 when it succeeded.
inline DWORD CallError(Call call, const char *path)
{
    SetLastError(0);
    if (call == DELETE_FILE)
        return DeleteFileA(path) ? 0 : GetLastError();
    bool creates = call == CREATE_EXCLUSIVE || call == CREATE_NEW_FILE;
    DWORD access = call == OPEN_TO_TEST ? GENERIC_READ : creates ? GENERIC_WRITE : GENERIC_READ | GENERIC_WRITE;
    DWORD share = call == OPEN_TO_TEST ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
    DWORD disposition = call == CREATE_NEW_FILE ? CREATE_NEW : call == CREATE_EXCLUSIVE ? CREATE_ALWAYS : OPEN_EXISTING;
    HANDLE file = CreateFileA(path, access, share, NULL, disposition, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    return 0;
}

// OpenFile in the style that the install used for the call.
inline DWORD OpenFileError(Call call, const char *path)
{
    const UINT styles[] = {OF_READWRITE | OF_SHARE_EXCLUSIVE, OF_EXIST, OF_CREATE | OF_WRITE | OF_SHARE_EXCLUSIVE,
                           OF_DELETE, OF_CREATE | OF_WRITE | OF_SHARE_EXCLUSIVE};
    OFSTRUCT of = {};
    return OpenFile(path, &of, styles[call]) == HFILE_ERROR ? of.nErrCode : 0;
}

// A folder below top whose files' paths (F00.DAT and the like) are 200
// characters, made on the way; "" when it cannot be made.
inline std::string DeepFolder(const std::string &top)
{
    const size_t wanted = 200 - 8;
    std::string folder = top;
    for (char letter = 'A'; folder.size() < wanted; letter++) {
        size_t length = wanted - folder.size() - 1 < 40 ? wanted - folder.size() - 1 : 40;
        folder += "\\" + std::string(1, letter) + std::string(length - 1, 'x');
        CreateDirectoryA(folder.c_str(), NULL);
    }
    DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? folder : "";
}

inline void Put(const char *path)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

// Puts the file in the case's state; the handle that holds it, if any.
inline HANDLE Prepare(State state, const char *path)
{
    if (state == ABSENT || state == NO_FOLDER)
        return INVALID_HANDLE_VALUE;
    if (state == FOLDER) {
        CreateDirectoryA(path, NULL);
        return INVALID_HANDLE_VALUE;
    }
    Put(path);
    if (state == READ_ONLY)
        SetFileAttributesA(path, FILE_ATTRIBUTE_READONLY);
    if (state != HELD)
        return INVALID_HANDLE_VALUE;
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
}

inline void CleanUp(HANDLE held, const char *path)
{
    if (held != INVALID_HANDLE_VALUE)
        CloseHandle(held);
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileA(path))
        RemoveDirectoryA(path);
}

// Runs every case (or, with asAdministrator, those that hold for the host's
// administrator) in top (which exists) and in a deep folder below it, and writes
// one line per case and path (of 200 characters or more below the deep folder):
// its number, "short" or "long", the code, OpenFile's
// code on the short path, then "ok" when both are as expected. Returns the number
// of lines that are not "ok".
inline int RunCases(const std::string &top, bool asAdministrator, std::FILE *out)
{
    int wrong = 0;
    const std::string deep = DeepFolder(top);
    if (deep.empty()) {
        std::fprintf(out, "no deep folder below %s WRONG\n", top.c_str());
        return 1;
    }
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; i++) {
        const Case &c = kCases[i];
        if (asAdministrator && c.asUserOnly)
            continue;
        for (int isLong = 0; isLong < 2; isLong++) {
            char name[16];
            std::sprintf(name, "\\F%02d.DAT", (int)i);
            std::string folder = (isLong ? deep : top) + (c.state == NO_FOLDER ? "\\NOWHERE" : "");
            std::string path = folder + name;
            HANDLE held = Prepare(c.state, path.c_str());
            DWORD error = CallError(c.call, path.c_str());
            CleanUp(held, path.c_str());
            DWORD openFile = error;
            if (!isLong) {
                held = Prepare(c.state, path.c_str());
                openFile = OpenFileError(c.call, path.c_str());
                CleanUp(held, path.c_str());
            }
            bool ok = error == c.error && (openFile == c.error || c.openFileDiffers) && (isLong ? path.size() >= 200 : path.size() < OFS_MAXPATHNAME);
            std::fprintf(out, "%2d %s %lu %lu %s\n", (int)i, isLong ? "long" : "short", (unsigned long)error,
                         (unsigned long)openFile, ok ? "ok" : "WRONG");
            wrong += ok ? 0 : 1;
        }
    }
    return wrong;
}

}  // namespace file_errors

#endif
