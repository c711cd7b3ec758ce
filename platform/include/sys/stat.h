// The runtime's file status on Windows paths as the host's layer provides it:
// struct _stat and _stat(), next to the host's own declarations.
#ifndef W32_SYS_STAT_H
#define W32_SYS_STAT_H

#include_next <sys/stat.h>

#include <time.h>

#define _S_IFMT 0xF000
#define _S_IFDIR 0x4000
#define _S_IFREG 0x8000
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080
#define _S_IEXEC 0x0040

struct _stat {
    unsigned int st_dev;
    unsigned short st_ino;
    unsigned short st_mode;
    short st_nlink;
    short st_uid;
    short st_gid;
    unsigned int st_rdev;
    long st_size;
#ifdef st_mtime
    // The host spells the times as members of timespecs: st_mtime is st_mtim.tv_sec.
    struct timespec st_atim;
    struct timespec st_mtim;
    struct timespec st_ctim;
#else
    time_t st_atime;
    time_t st_mtime;
    time_t st_ctime;
#endif
};

// The status of the file or directory at a Windows path: 0, or -1 with errno
// ENOENT when there is none (a directory named with a trailing backslash
// included, the root excepted).
int _stat(const char *path, struct _stat *buffer);

#endif
