// File times: DOS dates and FILETIMEs, and the creation times that the host does
// not keep. Access and write times are the host file's own (atime and mtime);
// creation times live in a table beside each drive's directory, "<drive
// dir>.created": one line per change, the FILETIME in decimal (or "-" when the
// file's entry goes), a tab, the file's path relative to the drive directory.
// The table is only appended to, so that an update never rewrites it; the last
// line for a path holds. Each process keeps what it has read of a table and reads
// only the lines added since, by any process, before each answer.
#include "kernel/files.h"
#include "desktop/text.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <unordered_map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace w32 {
namespace {

// FILETIME counts 100 ns from 1601-01-01; the host counts from 1970-01-01.
const uint64_t kUnixEpochFileTime = 116444736000000000ULL;

bool DriveOf(const std::string &host, std::string &table, std::string &relative) {
    for (const Drive &d : TheDesktop().drives) {
        const std::string &dir = d.hostDir;
        if (host.size() > dir.size() && host.compare(0, dir.size(), dir) == 0 && host[dir.size()] == '/') {
            table = dir + ".created";
            relative = host.substr(dir.size() + 1);
            return true;
        }
    }
    return false;
}

void ApplyLine(std::unordered_map<std::string, uint64_t> &entries, const std::string &line) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) return;
    std::string relative = line.substr(tab + 1);
    uint64_t t = 0;
    if (line.compare(0, tab, "-") == 0)
        entries.erase(relative);
    else if (ParseUnsigned(line.substr(0, tab), t))
        entries[relative] = t;
}

// What this process has read of one table: its whole lines up to consumed.
struct ReadTable {
    dev_t device = 0;
    ino_t inode = 0;
    off_t consumed = 0;
    std::string lastLine;  // the last line read, with its newline
    std::unordered_map<std::string, uint64_t> entries;
};

std::map<std::string, ReadTable> &ReadTables() {
    static std::map<std::string, ReadTable> tables;
    return tables;
}

void ForgetReadTables() { ReadTables().clear(); }
const bool registered = (RegisterReset(ForgetReadTables), true);

std::string ReadFrom(int fd, off_t at) {
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t got = pread(fd, buffer, sizeof buffer, at);
        if (got <= 0) return text;
        text.append(buffer, (size_t)got);
        at += got;
    }
}

// Whether the file is still the one read so far: the same file, and what was read
// still where it was (a table removed and written anew starts again).
bool StillTheSame(int fd, const struct stat &st, const ReadTable &read) {
    if (st.st_dev != read.device || st.st_ino != read.inode || st.st_size < read.consumed) return false;
    if (read.lastLine.empty()) return true;
    std::string tail(read.lastLine.size(), '\0');
    off_t at = read.consumed - (off_t)tail.size();
    return pread(fd, &tail[0], tail.size(), at) == (ssize_t)tail.size() && tail == read.lastLine;
}

// The table's entries as its whole lines give them now.
const std::unordered_map<std::string, uint64_t> &CurrentEntries(const std::string &table) {
    ReadTable &read = ReadTables()[table];
    int fd = open(table.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0) close(fd);
        read = ReadTable();
        return read.entries;
    }
    if (!StillTheSame(fd, st, read)) {
        read = ReadTable();
        read.device = st.st_dev;
        read.inode = st.st_ino;
    }
    std::string added = ReadFrom(fd, read.consumed);
    close(fd);
    size_t start = 0;
    for (size_t end; (end = added.find('\n', start)) != std::string::npos; start = end + 1) {
        read.lastLine = added.substr(start, end + 1 - start);
        ApplyLine(read.entries, added.substr(start, end - start));
    }
    read.consumed += (off_t)start;  // a line still being written is read once it is whole
    return read.entries;
}

// Records one file's entry (set, or erased when time is null); a table that does
// not exist is not created for an erase.
void UpdateTable(const std::string &host, const uint64_t *time) {
    std::string table, relative;
    if (!DriveOf(host, table, relative)) return;
    if (!time && access(table.c_str(), F_OK) != 0) return;
    std::ofstream out(table, std::ios::app);
    out << (time ? std::to_string(*time) : std::string("-")) << '\t' << relative << '\n';
}

}  // namespace

uint64_t FileTimeFromUnix(int64_t seconds, long nanoseconds) {
    return (uint64_t)(seconds * 10000000LL + nanoseconds / 100) + kUnixEpochFileTime;
}

void UnixFromFileTime(uint64_t fileTime, int64_t &seconds, long &nanoseconds) {
    int64_t ticks = (int64_t)(fileTime - kUnixEpochFileTime);
    seconds = ticks / 10000000LL;
    int64_t rest = ticks % 10000000LL;
    if (rest < 0) {
        rest += 10000000LL;
        --seconds;
    }
    nanoseconds = (long)(rest * 100);
}

void StoreCreationTime(const std::string &host, uint64_t fileTime) { UpdateTable(host, &fileTime); }

bool LoadCreationTime(const std::string &host, uint64_t &fileTime) {
    std::string table, relative;
    if (!DriveOf(host, table, relative)) return false;
    const std::unordered_map<std::string, uint64_t> &entries = CurrentEntries(table);
    auto it = entries.find(relative);
    if (it == entries.end()) return false;
    fileTime = it->second;
    return true;
}

void ForgetCreationTime(const std::string &host) { UpdateTable(host, nullptr); }

void MoveCreationTime(const std::string &fromHost, const std::string &toHost) {
    uint64_t t = 0;
    if (!LoadCreationTime(fromHost, t)) return;
    ForgetCreationTime(fromHost);
    StoreCreationTime(toHost, t);
}

}  // namespace w32

namespace {

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 to the date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int &y, int &m, int &d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = (int)(doy - (153 * mp + 2) / 5 + 1);
    m = (int)(mp < 10 ? mp + 3 : mp - 9);
    y = (int)(yoe + era * 400 + (m <= 2));
}

}  // namespace

BOOL WINAPI DosDateTimeToFileTime(WORD wFatDate, WORD wFatTime, LPFILETIME lpFileTime) {
    int day = wFatDate & 0x1F, month = (wFatDate >> 5) & 0x0F, year = 1980 + (wFatDate >> 9);
    int seconds = (wFatTime & 0x1F) * 2, minutes = (wFatTime >> 5) & 0x3F, hours = wFatTime >> 11;
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hours > 23 || minutes > 59 ||
        seconds > 59) {
        w32::Fail(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t unixSeconds = DaysFromCivil(year, month, day) * 86400 + hours * 3600 + minutes * 60 + seconds;
    uint64_t t = w32::FileTimeFromUnix(unixSeconds, 0);
    lpFileTime->dwLowDateTime = (DWORD)t;
    lpFileTime->dwHighDateTime = (DWORD)(t >> 32);
    return TRUE;
}

BOOL WINAPI FileTimeToDosDateTime(CONST FILETIME *lpFileTime, LPWORD lpFatDate, LPWORD lpFatTime) {
    uint64_t t = ((uint64_t)lpFileTime->dwHighDateTime << 32) | lpFileTime->dwLowDateTime;
    int64_t seconds = 0;
    long ns = 0;
    w32::UnixFromFileTime(t, seconds, ns);
    int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    int64_t inDay = seconds - days * 86400;
    int y, m, d;
    CivilFromDays(days, y, m, d);
    if (y < 1980 || y > 2107) {
        w32::Fail(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpFatDate = (WORD)(((y - 1980) << 9) | (m << 5) | d);
    *lpFatTime = (WORD)(((inDay / 3600) << 11) | (((inDay / 60) % 60) << 5) | ((inDay % 60) / 2));
    return TRUE;
}
