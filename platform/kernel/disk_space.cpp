// GetDiskFreeSpaceA: the desktop's figure for a drive ("free C = 120000 KB"),
// else the host's, in the drive's clusters ("cluster C = 512"; 1 KB unless the
// desktop says otherwise) of sectors of 512 bytes.
#include "kernel/files.h"

#include <sys/statvfs.h>

namespace {

const DWORD kBytesPerSector = 512;
// The platform reports at most 2 GB of a volume through this call.
const uint64_t kLargestReport = 0x7FFF8000ULL;

char DriveOfRoot(LPCSTR root) {
    std::string path = root ? root : w32::TheDesktop().currentDir;
    return path.size() >= 2 && path[1] == ':' ? w32::UpperAnsi(path[0]) : 0;
}

bool SpaceFaulted(char letter) { return w32::FindFault("space", std::string(1, letter) + ":") != nullptr; }

}  // namespace

BOOL WINAPI GetDiskFreeSpaceA(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                              LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters) {
    char letter = DriveOfRoot(lpRootPathName);
    const w32::Drive *drive = letter ? w32::FindDrive(letter) : nullptr;
    if (!drive || SpaceFaulted(letter)) {
        w32::Fail(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    uint64_t freeBytes = 0, totalBytes = 0;
    struct statvfs vfs;
    if (statvfs(drive->hostDir.c_str(), &vfs) == 0) {
        freeBytes = (uint64_t)vfs.f_bavail * vfs.f_frsize;
        totalBytes = (uint64_t)vfs.f_blocks * vfs.f_frsize;
    }
    if (drive->freeBytes >= 0) {
        freeBytes = (uint64_t)drive->freeBytes;
        if (totalBytes < freeBytes) totalBytes = freeBytes;
    }
    if (freeBytes > kLargestReport) freeBytes = kLargestReport;
    if (totalBytes > kLargestReport) totalBytes = kLargestReport;
    uint64_t clusterBytes = drive->clusterBytes;
    if (lpSectorsPerCluster) *lpSectorsPerCluster = (DWORD)(clusterBytes / kBytesPerSector);
    if (lpBytesPerSector) *lpBytesPerSector = kBytesPerSector;
    if (lpNumberOfFreeClusters) *lpNumberOfFreeClusters = (DWORD)(freeBytes / clusterBytes);
    if (lpTotalNumberOfClusters) *lpTotalNumberOfClusters = (DWORD)(totalBytes / clusterBytes);
    return TRUE;
}
