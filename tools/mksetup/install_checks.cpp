// The checks of what the archive may hold but what would fail at every install
// of the setup file: each refusal names the manifest line and says what to write
// instead.
#include <filesystem>
#include <map>

#include "archive/format.h"
#include "tools/mksetup/mksetup.h"

namespace mksetup {

namespace {

const int PackageCommon = 0, Package32 = 2;
const int RoleReadme = 1, RoleLicense = 2;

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
// Their paths are compared as the platform compares names.
bool SamePackages(const ManifestEntry &a, const ManifestEntry &b)
{
    return a.package == b.package || a.package == PackageCommon || b.package == PackageCommon;
}

const char *const Places[DESTINATION_KIND_COUNT] = { "the Windows directory", "the System directory",
                                                     "the application directory" };

// The entries of each target path, in table order.
typedef std::map<std::string, std::vector<size_t>> TargetMap;

std::string TargetOf(int destination, const std::string &path)
{
    return std::to_string(destination) + ":" + FoldedName(path);
}

// The first entry of the table that an earlier entry of its target puts there too.
std::string TwiceProblem(const Manifest &manifest, const TargetMap &targets)
{
    for (size_t later = 0; later < manifest.entries.size(); later++) {
        const ManifestEntry &entry = manifest.entries[later];
        for (size_t earlier : targets.at(TargetOf(entry.destination, entry.fileName))) {
            const ManifestEntry &first = manifest.entries[earlier];
            if (earlier == later)
                break;
            if (!SamePackages(first, entry))
                continue;
            return At(manifest, entry.line) + AnsiToUtf8(entry.fileName) + " goes into " + Places[entry.destination] +
                   " twice (line " + std::to_string(first.line) +
                   " installs it too): leave one out, or give one another name with name=NAME";
        }
    }
    return "";
}

// A file whose path is a folder of another entry's: one install cannot make both.
std::string FileAndFolderProblem(const Manifest &manifest, const TargetMap &targets)
{
    for (const ManifestEntry &entry : manifest.entries) {
        for (size_t at = entry.fileName.find('\\'); at != std::string::npos; at = entry.fileName.find('\\', at + 1)) {
            std::string folder = entry.fileName.substr(0, at);
            auto file = targets.find(TargetOf(entry.destination, folder));
            if (file == targets.end())
                continue;
            const ManifestEntry &other = manifest.entries[file->second[0]];
            return At(manifest, entry.line) + "'" + AnsiToUtf8(folder) + "' in " + Places[entry.destination] +
                   " is a folder of '" + AnsiToUtf8(entry.fileName) + "' and the file of line " +
                   std::to_string(other.line) + ": rename one of them";
        }
    }
    return "";
}

std::string TargetProblem(const Manifest &manifest)
{
    TargetMap targets;
    for (size_t i = 0; i < manifest.entries.size(); i++)
        targets[TargetOf(manifest.entries[i].destination, manifest.entries[i].fileName)].push_back(i);
    std::string problem = TwiceProblem(manifest, targets);
    return problem.empty() ? FileAndFolderProblem(manifest, targets) : problem;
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
        *error = TargetProblem(manifest);
    *error = Printable(*error);
    return error->empty();
}

}  // namespace mksetup
