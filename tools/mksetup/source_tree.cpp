// The files that one [Files] source stands for: the file itself, the files of a
// folder whose last name holds a wildcard (* or ?), or a folder's whole tree
// (written with a separator at its end). Each file comes with its path below the
// folder, and they are sorted by those paths, name by name, so that the same tree
// always gives the same table.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tools/mksetup/mksetup.h"

namespace mksetup {

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool SameLetter(char a, char b)
{
    return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
}

// The shell's matching: * any run of characters, ? any one; a leading dot is
// matched only by a dot, so that hidden files stay out of a pattern. Letters
// match in either case, as the platform's names do.
bool Matches(const std::string &pattern, const std::string &name)
{
    if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.'))
        return false;
    size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || SameLetter(pattern[p], name[n]))) {
            p++;
            n++;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        p++;
    return p == pattern.size();
}

void SortByPath(std::vector<SourceFile> *files)
{
    std::sort(files->begin(), files->end(), [](const SourceFile &a, const SourceFile &b) {
        return SplitPath(a.relative, "/") < SplitPath(b.relative, "/");
    });
}

std::string FolderTree(const std::string &folder, std::vector<SourceFile> *files)
{
    namespace fs = std::filesystem;
    std::error_code failed;
    if (!fs::is_directory(folder, failed))
        return "cannot read folder '" + folder + "': " + (failed ? failed.message() : "it is not a folder");
    fs::recursive_directory_iterator walk(folder, failed), end;
    for (; !failed && walk != end; walk.increment(failed)) {
        const fs::directory_entry &item = *walk;
        std::string relative = item.path().lexically_relative(folder).generic_u8string();
        // A link to a folder could lead back up the tree: it is not followed.
        if (item.is_symlink(failed) && item.is_directory(failed))
            return "'" + item.path().string() + "' in folder '" + folder + "' is a link to a folder";
        if (!item.is_directory(failed))
            files->push_back({ item.path().string(), relative });
    }
    if (failed)
        return "cannot read folder '" + folder + "': " + failed.message();
    if (files->empty())
        return "folder '" + folder + "' holds no file";
    return "";
}

std::string PatternFiles(const std::string &source, size_t nameStart, std::vector<SourceFile> *files)
{
    namespace fs = std::filesystem;
    std::string folder = nameStart == 0 ? "." : source.substr(0, nameStart);
    std::string pattern = source.substr(nameStart);
    std::error_code failed;
    fs::directory_iterator list(folder, failed), end;
    for (; !failed && list != end; list.increment(failed)) {
        // The name as UTF-8, as the manifest is; the path as the host opens it.
        std::string name = list->path().filename().u8string();
        if (Matches(pattern, name) && !list->is_directory(failed))
            files->push_back({ source.substr(0, nameStart) + list->path().filename().string(), name });
    }
    if (failed)
        return "cannot read folder '" + folder + "': " + failed.message();
    if (files->empty())
        return "'" + source + "' matches no file";
    return "";
}

}  // namespace

SourceKind KindOfSource(const std::string &source)
{
    if (!source.empty() && IsSeparator(source.back()))
        return SOURCE_FOLDER;
    size_t nameStart = source.find_last_of("/\\") + 1;
    return source.find_first_of("*?", nameStart) != std::string::npos ? SOURCE_PATTERN : SOURCE_FILE;
}

std::string ExpandSource(const std::string &source, std::vector<SourceFile> *files)
{
    files->clear();
    std::string problem;
    switch (KindOfSource(source)) {
    case SOURCE_FILE: files->push_back({ source, "" }); return "";
    case SOURCE_FOLDER: problem = FolderTree(source.substr(0, source.size() - 1), files); break;
    case SOURCE_PATTERN: problem = PatternFiles(source, source.find_last_of("/\\") + 1, files); break;
    }
    SortByPath(files);
    return problem;
}

}  // namespace mksetup
