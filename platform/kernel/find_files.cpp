// FindFirstFileA, FindNextFileA and FindClose: the names of one directory that fit
// a pattern of * and ?, found without regard to case, in the order of their names.
// The look at the directory is one fault point ("find DIR\PATTERN").
#include "kernel/files.h"
#include "desktop/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

struct Search {
    std::string hostDir;
    std::vector<std::string> names;
    size_t next = 0;
};

void CloseSearch(void *object) { delete (Search *)object; }

// * fits any run of characters, ? any one; a pattern that ends in ".*" also fits
// a name without an extension, as on the platform.
bool Fits(const char *pattern, const char *name) {
    if (*pattern == 0) return *name == 0;
    if (*pattern == '*') return Fits(pattern + 1, name) || (*name && Fits(pattern, name + 1));
    if (*name == 0) return strcmp(pattern, ".*") == 0;
    if (*pattern != '?' && w32::UpperAnsi(*pattern) != w32::UpperAnsi(*name)) return false;
    return Fits(pattern + 1, name + 1);
}

void Describe(const Search &search, const std::string &name, WIN32_FIND_DATAA *data) {
    memset(data, 0, sizeof *data);
    std::string host = search.hostDir + "/" + name;
    struct stat st;
    if (stat(host.c_str(), &st) == 0) {
        bool directory = S_ISDIR(st.st_mode);
        data->dwFileAttributes = directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
        if (!directory && !(st.st_mode & S_IWUSR)) data->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
        if (st.st_mode & S_ISVTX) data->dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
        uint64_t size = directory ? 0 : (uint64_t)st.st_size;
        data->nFileSizeHigh = (DWORD)(size >> 32);
        data->nFileSizeLow = (DWORD)size;
        uint64_t written = w32::FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        uint64_t created = written;
        w32::LoadCreationTime(host, created);
        uint64_t accessed = w32::FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
        data->ftLastWriteTime = {(DWORD)written, (DWORD)(written >> 32)};
        data->ftCreationTime = {(DWORD)created, (DWORD)(created >> 32)};
        data->ftLastAccessTime = {(DWORD)accessed, (DWORD)(accessed >> 32)};
    }
    strncpy(data->cFileName, name.c_str(), MAX_PATH - 1);
}

// The directory part of a pattern and the pattern of names after it.
bool SplitPattern(const std::string &given, std::string &dir, std::string &pattern) {
    size_t slash = given.find_last_of("\\/");
    if (slash == std::string::npos) {
        dir = ".";
        pattern = given;
    } else {
        dir = given.substr(0, slash + 1);
        pattern = given.substr(slash + 1);
    }
    return !pattern.empty();
}

// What every name that fits the pattern begins with: what comes before its first
// wildcard or period (a pattern's ".*" also fits where a name ends).
std::string LiteralPrefix(const std::string &pattern) {
    return pattern.substr(0, pattern.find_first_of("*?."));
}

// The names of the directory that may fit a pattern with that prefix: from its index
// when the layer keeps one, else all of them. Returns 0 or the error of the look.
DWORD Candidates(const std::string &hostDir, const std::string &prefix, std::vector<std::string> &names) {
    if (w32::IndexedNamesStartingWith(hostDir, prefix, names)) return 0;
    DIR *listing = opendir(hostDir.c_str());
    if (!listing) return w32::ErrorFromErrno(errno, hostDir);
    while (struct dirent *entry = readdir(listing)) names.push_back(entry->d_name);
    closedir(listing);
    return 0;
}

}  // namespace

HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
    std::string dir, pattern;
    if (!lpFileName || !SplitPattern(lpFileName, dir, pattern)) {
        w32::Fail(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    w32::WinFile f;
    // The directory resolves as a path of its own: the pattern's wildcards are
    // not a name's characters.
    DWORD error = w32::ResolveWinPath(dir == "." ? "." : dir.c_str(), f);
    if (!error && !w32::HostIsDirectory(f.host)) error = ERROR_PATH_NOT_FOUND;
    if (!error) error = w32::FaultError("find", f.win + (f.win.back() == '\\' ? "" : "\\") + pattern);
    std::vector<std::string> candidates;
    if (!error) error = Candidates(f.host, LiteralPrefix(pattern), candidates);
    if (error) {
        w32::Fail(error);
        return INVALID_HANDLE_VALUE;
    }
    Search *search = new Search;
    search->hostDir = f.host;
    for (const std::string &name : candidates)
        if (Fits(pattern.c_str(), name.c_str())) search->names.push_back(name);
    std::sort(search->names.begin(), search->names.end());
    if (search->names.empty()) {
        delete search;
        w32::Fail(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    Describe(*search, search->names[search->next++], lpFindFileData);
    return (HANDLE)(intptr_t)w32::AddObjectHandle(CloseSearch, search);
}

BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
    Search *search = (Search *)w32::HandleObject((int)(intptr_t)hFindFile, CloseSearch);
    if (!search) {
        w32::Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (search->next >= search->names.size()) {
        w32::Fail(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    Describe(*search, search->names[search->next++], lpFindFileData);
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
    if (!w32::HandleObject((int)(intptr_t)hFindFile, CloseSearch) || !w32::CloseAnyHandle((int)(intptr_t)hFindFile)) {
        w32::Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
