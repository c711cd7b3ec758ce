// The index of a host directory's names by their case-folded spelling, so that
// looking up a name that is not there costs no reading of the whole directory (as
// on the platform, whose directories are indexed). The host's inotify keeps each
// index exact: the pending events are applied before every answer, and an index
// whose events cannot be trusted is dropped and read afresh at its next use.
#include "desktop/desktop.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <unordered_map>
#include <vector>

namespace w32 {
namespace {

// Directories indexed at once; the least recently used one gives way. A few suffice:
// an install works in its destination, the system and temporary directories.
constexpr size_t kIndexedDirectories = 16;
constexpr uint32_t kWatchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::string Folded(const std::string &name) {
    std::string key = name;
    for (char &c : key) c = UpperAnsi(c);
    return key;
}

struct DirectoryIndex {
    dev_t device = 0;
    ino_t inode = 0;
    uint64_t lastUse = 0;
    std::map<std::string, std::vector<std::string>> names;  // folded -> the host's spellings, in order

    void Add(const std::string &name) {
        std::vector<std::string> &spellings = names[Folded(name)];
        for (const std::string &s : spellings)
            if (s == name) return;
        spellings.push_back(name);
    }
    void Remove(const std::string &name) {
        auto it = names.find(Folded(name));
        if (it == names.end()) return;
        std::vector<std::string> &spellings = it->second;
        for (size_t i = 0; i < spellings.size(); ++i)
            if (spellings[i] == name) spellings.erase(spellings.begin() + i);
        if (spellings.empty()) names.erase(it);
    }
};

struct Indexes {
    int notify = -1;      // the inotify instance, or -1
    pid_t owner = 0;      // the process that made it
    bool unavailable = false;
    uint64_t uses = 0;
    unsigned long directoryReads = 0;
    std::unordered_map<int, DirectoryIndex> byWatch;
    std::unordered_map<std::string, int> watchOfPath;  // several paths may lead to one directory
};

Indexes &TheIndexes() {
    static Indexes indexes;
    return indexes;
}

void DropAll(Indexes &ix) {
    for (const auto &entry : ix.byWatch) inotify_rm_watch(ix.notify, entry.first);
    ix.byWatch.clear();
    ix.watchOfPath.clear();
}

void Close(Indexes &ix) {
    if (ix.notify >= 0 && ix.owner == getpid()) {
        DropAll(ix);
        close(ix.notify);
    }
    ix.notify = -1;
    ix.byWatch.clear();
    ix.watchOfPath.clear();
    ix.unavailable = false;
}

void Apply(Indexes &ix, const struct inotify_event &event) {
    if (event.mask & IN_Q_OVERFLOW) {
        DropAll(ix);  // events were lost: no index can be trusted
        return;
    }
    auto it = ix.byWatch.find(event.wd);
    if (it == ix.byWatch.end()) return;
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
        if (!(event.mask & IN_IGNORED)) inotify_rm_watch(ix.notify, event.wd);
        ix.byWatch.erase(it);
        return;
    }
    if (event.len == 0) return;
    std::string name(event.name);
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) it->second.Add(name);
    if (event.mask & (IN_DELETE | IN_MOVED_FROM)) it->second.Remove(name);
}

// Applies every event that is waiting. False when the instance failed.
bool ReadPendingEvents(Indexes &ix) {
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
        ssize_t got = read(ix.notify, buffer, sizeof buffer);
        if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
        if (got == 0) return false;
        for (ssize_t at = 0; at < got;) {
            const struct inotify_event &event = *reinterpret_cast<const struct inotify_event *>(buffer + at);
            Apply(ix, event);
            at += sizeof(struct inotify_event) + event.len;
        }
    }
}

// The instance of this process, made at the first use. A process that inherited
// another's instance (a fork) starts its own: the two would share one queue.
bool Ready(Indexes &ix) {
    if (ix.notify >= 0 && ix.owner != getpid()) {
        ix.notify = -1;
        ix.byWatch.clear();
        ix.watchOfPath.clear();
    }
    if (ix.notify < 0 && !ix.unavailable) {
        ix.notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ix.owner = getpid();
        ix.unavailable = ix.notify < 0;
    }
    if (ix.notify < 0) return false;
    if (!ReadPendingEvents(ix)) {
        Close(ix);
        ix.unavailable = true;
        return false;
    }
    return true;
}

void EvictLeastRecentlyUsed(Indexes &ix) {
    auto oldest = ix.byWatch.begin();
    for (auto it = ix.byWatch.begin(); it != ix.byWatch.end(); ++it)
        if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    inotify_rm_watch(ix.notify, oldest->first);
    ix.byWatch.erase(oldest);
}

void ForgetStalePaths(Indexes &ix) {
    for (auto it = ix.watchOfPath.begin(); it != ix.watchOfPath.end();)
        it = ix.byWatch.count(it->second) ? std::next(it) : ix.watchOfPath.erase(it);
}

// Watches the directory and reads it into a new index. Null when it cannot be
// watched or read, or changed its identity meanwhile.
DirectoryIndex *Build(Indexes &ix, const std::string &dir, const struct stat &before) {
    if (ix.byWatch.size() >= kIndexedDirectories) EvictLeastRecentlyUsed(ix);
    if (ix.watchOfPath.size() > 4 * kIndexedDirectories) ForgetStalePaths(ix);
    int watch = inotify_add_watch(ix.notify, dir.c_str(), kWatchedEvents);
    if (watch < 0) return nullptr;
    // Another path to a directory already indexed gets the same watch.
    auto known = ix.byWatch.find(watch);
    if (known != ix.byWatch.end() && known->second.device == before.st_dev && known->second.inode == before.st_ino) {
        ix.watchOfPath[dir] = watch;
        return &known->second;
    }
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat opened;
    if (fd < 0 || fstat(fd, &opened) != 0 || opened.st_dev != before.st_dev || opened.st_ino != before.st_ino) {
        if (fd >= 0) close(fd);
        if (!ix.byWatch.count(watch)) inotify_rm_watch(ix.notify, watch);
        return nullptr;
    }
    DIR *listing = fdopendir(fd);
    if (!listing) {
        close(fd);
        if (!ix.byWatch.count(watch)) inotify_rm_watch(ix.notify, watch);
        return nullptr;
    }
    DirectoryIndex &index = ix.byWatch[watch];
    index = DirectoryIndex();
    index.device = opened.st_dev;
    index.inode = opened.st_ino;
    ++ix.directoryReads;
    // Changes made while this reads arrive as events and are applied over it.
    while (struct dirent *e = readdir(listing)) index.Add(e->d_name);
    closedir(listing);
    ix.watchOfPath[dir] = watch;
    return &index;
}

DirectoryIndex *Find(Indexes &ix, const std::string &dir) {
    struct stat now;
    if (stat(dir.c_str(), &now) != 0 || !S_ISDIR(now.st_mode)) return nullptr;
    auto path = ix.watchOfPath.find(dir);
    if (path != ix.watchOfPath.end()) {
        auto it = ix.byWatch.find(path->second);
        // The path may lead elsewhere now (a parent renamed): the index is the old directory's.
        if (it != ix.byWatch.end() && it->second.device == now.st_dev && it->second.inode == now.st_ino)
            return &it->second;
        ix.watchOfPath.erase(path);
    }
    return Build(ix, dir, now);
}

std::string ScanForEntryNoCase(const std::string &dir, const std::string &name) {
    DIR *d = opendir(dir.c_str());
    if (!d) return "";
    ++TheIndexes().directoryReads;
    std::string found;
    while (struct dirent *e = readdir(d)) {
        if (SameTextNoCase(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

void ForgetIndexes() {
    Indexes &ix = TheIndexes();
    Close(ix);
    ix.directoryReads = 0;
}

const bool registered = (RegisterReset(ForgetIndexes), true);

}  // namespace

namespace {

DirectoryIndex *IndexOf(const std::string &dir) {
    Indexes &ix = TheIndexes();
    DirectoryIndex *index = Ready(ix) ? Find(ix, dir) : nullptr;
    if (index) index->lastUse = ++ix.uses;
    return index;
}

}  // namespace

std::string IndexedEntryNoCase(const std::string &dir, const std::string &name) {
    DirectoryIndex *index = IndexOf(dir);
    if (!index) return ScanForEntryNoCase(dir, name);
    auto it = index->names.find(Folded(name));
    return it == index->names.end() ? std::string() : it->second.front();
}

bool IndexedNamesStartingWith(const std::string &dir, const std::string &prefix, std::vector<std::string> &names) {
    DirectoryIndex *index = IndexOf(dir);
    if (!index) return false;
    std::string key = Folded(prefix);
    for (auto it = index->names.lower_bound(key); it != index->names.end(); ++it) {
        if (it->first.compare(0, key.size(), key) != 0) break;
        names.insert(names.end(), it->second.begin(), it->second.end());
    }
    return true;
}

unsigned long HostDirectoryReads() { return TheIndexes().directoryReads; }

}  // namespace w32
