// What a product needs on disk as setup counts it, and the warning for a need
// that Windows 95 and 98 cannot report free.
#include <cstdio>
#include <filesystem>

#include "archive/format.h"
#include "tools/mksetup/mksetup.h"

namespace mksetup {

namespace {

// The free space that GetDiskFreeSpaceA reports on Windows 95 and 98 at most:
// 65,535 clusters of 32 KB, however large the drive.
const uint64_t ReportableFreeKB = 2097120;

// Setup counts every file in whole kilobytes, rounded up.
uint64_t NeededKB(const Manifest &manifest, int package)
{
    uint64_t kb = 0;
    for (const ManifestEntry &entry : manifest.entries) {
        if (entry.package != 0 && entry.package != package)
            continue;
        std::error_code unknown;
        uint64_t size = std::filesystem::file_size(entry.source, unknown);
        kb += unknown ? 0 : (size + 1023) / 1024;
    }
    return kb;
}

std::string Thousands(uint64_t number)
{
    std::string digits = std::to_string(number);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

}  // namespace

std::vector<std::string> SpaceWarnings(const Manifest &manifest)
{
    bool packages[PACKAGE_KIND_COUNT] = {};
    for (const ManifestEntry &entry : manifest.entries)
        packages[entry.package] = true;
    bool oneForAll = !packages[1] && !packages[2];
    std::vector<std::string> warnings;
    for (int package = 1; package < PACKAGE_KIND_COUNT; package++) {
        if (!packages[package] && !(oneForAll && package == 2))
            continue;
        uint64_t needed = NeededKB(manifest, package);
        // Setup goes on only when the need is below what the drive reports free.
        if (needed < ReportableFreeKB)
            continue;
        std::string what = oneForAll ? "the product" : "the " + std::to_string(package == 1 ? 16 : 32) + "-bit package";
        warnings.push_back(manifest.path + ": warning: " + what + " needs " + Thousands(needed) +
                           " KB, and Windows 95 and 98 report at most " + Thousands(ReportableFreeKB) +
                           " KB free: there setup always ends at \"Low Disk Space\"");
    }
    return warnings;
}

}  // namespace mksetup
