// Which archive format a setup file is written in: the first wherever it holds
// the manifest, so that a product of today gets the very bytes it always got,
// and the second for what only it holds.
#include <algorithm>

#include "archive/format.h"
#include "tools/mksetup/mksetup.h"

namespace mksetup {

namespace {

const char CannotHold[] = ", which the first format cannot hold";

bool IsUninstallerEntry(const Manifest &manifest, size_t index)
{
    return index == 0 && !manifest.uninstallerImage.empty();
}

// More entries than the table holds: the manifest's own are blamed at the line
// of the first one too many, the uninstaller at the [Setup] line.
std::string CountProblem(const Manifest &manifest)
{
    if (manifest.entries.size() <= MAX_ENTRIES)
        return "";
    std::vector<int> lines;
    for (size_t i = 0; i < manifest.entries.size(); i++) {
        if (!IsUninstallerEntry(manifest, i))
            lines.push_back(manifest.entries[i].line);
    }
    if (lines.size() <= MAX_ENTRIES)
        return At(manifest, manifest.setupLine) + "no room for the uninstaller: the first format holds at most " +
               std::to_string(MAX_ENTRIES) + " entries (set Uninstaller = no to leave it out)";
    std::nth_element(lines.begin(), lines.begin() + MAX_ENTRIES, lines.end());
    return At(manifest, lines[MAX_ENTRIES]) + "more than " + std::to_string(MAX_ENTRIES) + " entries" + CannotHold;
}

std::string EntryProblem(const Manifest &manifest, const ManifestEntry &entry)
{
    if (entry.fileName.find('\\') != std::string::npos)
        return At(manifest, entry.line) + "'" + AnsiToUtf8(entry.fileName) + "' lies in a folder" + CannotHold;
    if (!IsDosName(entry.fileName))
        return At(manifest, entry.line) + "file name '" + AnsiToUtf8(entry.fileName) + "' is not an 8.3 name" +
               CannotHold;
    if (entry.sourceSize > (uint64_t)INT32_MAX)
        return At(manifest, entry.line) + "source file '" + entry.source + "' is 2 GiB or larger" + CannotHold;
    return "";
}

}  // namespace

std::string FirstFormatProblem(const Manifest &manifest)
{
    std::string problem = CountProblem(manifest);
    for (size_t i = 0; problem.empty() && i < manifest.entries.size(); i++)
        problem = EntryProblem(manifest, manifest.entries[i]);
    return Printable(problem);
}

}  // namespace mksetup
