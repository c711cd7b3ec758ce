// The checks of what the archive may hold but what would fail at every install
// of the setup file: each refusal names the manifest line and says what to write
// instead.
#include <filesystem>

#include "archive/format.h"
#include "tools/mksetup/mksetup.h"

namespace mksetup {

namespace {

const int PackageCommon = 0, Package32 = 2;
const int RoleReadme = 1, RoleLicense = 2;

std::string At(const Manifest &manifest, int line)
{
    return manifest.path + ":" + std::to_string(line) + ": ";
}

// Setup installs the 32-bit package with the common files on every Windows that
// it installs on (it goes no further than its Windows check on NT 3.51), so
// without an entry of that package every install stops with "No 32-bit
// application in setup file!".
std::string PackageProblem(const Manifest &manifest)
{
    for (const ManifestEntry &entry : manifest.entries) {
        if (entry.package == Package32)
            return "";
    }
    return At(manifest, manifest.filesLine > 0 ? manifest.filesLine : manifest.setupLine) +
           "no entry is of package 32, so the setup file could never install: setup installs the 32-bit package "
           "with the common files on every Windows it supports (mark the program's files 32)";
}

// Setup keeps the last license and the last README of the table: an earlier one
// would be packed for nothing.
std::string SecondRoleProblem(const Manifest &manifest, int32_t role, const char *what)
{
    int first = 0;
    for (const ManifestEntry &entry : manifest.entries) {
        if (entry.role != role)
            continue;
        if (first > 0)
            return At(manifest, entry.line) + "a second " + what + " (line " + std::to_string(first) +
                   " has one): setup shows only one; make one of them role file";
        first = entry.line;
    }
    return "";
}

std::string LicenseSizeProblem(const Manifest &manifest)
{
    for (const ManifestEntry &entry : manifest.entries) {
        std::error_code unknown;
        uintmax_t size = std::filesystem::file_size(entry.source, unknown);
        if (entry.role == RoleLicense && !unknown && size > LICENSE_TEXT_MAX)
            return At(manifest, entry.line) + "the license is " + std::to_string(size) +
                   " bytes, longer than the " + std::to_string(LICENSE_TEXT_MAX) +
                   " that setup's license dialog shows, so every install would stop (shorten it, and ship the "
                   "full text as a README or a file)";
    }
    return "";
}

// Two entries that one install would both put at the same place: the second
// writes over the first, and the uninstall leaves a program item of the first.
bool SameInstall(const ManifestEntry &a, const ManifestEntry &b)
{
    return a.destination == b.destination && a.fileName == b.fileName &&
           (a.package == b.package || a.package == PackageCommon || b.package == PackageCommon);
}

std::string TwiceProblem(const Manifest &manifest)
{
    static const char *const places[DESTINATION_KIND_COUNT] = { "the Windows directory", "the System directory",
                                                                "the application directory" };
    for (size_t later = 0; later < manifest.entries.size(); later++) {
        for (size_t earlier = 0; earlier < later; earlier++) {
            const ManifestEntry &entry = manifest.entries[later];
            if (!SameInstall(manifest.entries[earlier], entry))
                continue;
            return At(manifest, entry.line) + entry.fileName + " goes into " + places[entry.destination] +
                   " twice (line " + std::to_string(manifest.entries[earlier].line) +
                   " installs it too): leave one out, or give one another name with name=NAME";
        }
    }
    return "";
}

}  // namespace

bool CheckInstallable(const Manifest &manifest, std::string *error)
{
    *error = PackageProblem(manifest);
    if (error->empty())
        *error = SecondRoleProblem(manifest, RoleLicense, "license");
    if (error->empty())
        *error = SecondRoleProblem(manifest, RoleReadme, "README");
    if (error->empty())
        *error = LicenseSizeProblem(manifest);
    if (error->empty())
        *error = TwiceProblem(manifest);
    *error = Printable(*error);
    return error->empty();
}

}  // namespace mksetup
