// Where the stubs are: in the installed tree, at the path from
// mksetup's directory to the stubs' that the build names (MKSETUP_STUBS_FROM_BIN,
// "../share/mksetup/stubs" on Linux, "stubs" in the Windows tools' folder).
#include <sys/stat.h>

#include "tools/mksetup/stubs.h"

namespace mksetup {

namespace {

// Settles which program images a build uses and checks that those it looks up are regular files.
// FindStubs picks one directory, either the caller's or one that FollowPath derives from mksetup's
// own, and FindStub then fills each path that is still empty. A path that is already set is kept
// without a look at the disk.
std::string ParentOf(const std::string &dir)
{
    size_t slash = dir.find_last_of("/\\");
    if (slash == std::string::npos)
        return ".";
    // "/usr/bin" gives "/usr", while "/bin" gives "/": the root keeps its slash.
    return slash == 0 ? dir.substr(0, 1) : dir.substr(0, slash);
}

// dir followed by a relative path of '/'-separated steps, ".." taken lexically.
std::string FollowPath(std::string dir, const std::string &relative)
{
    // From "/usr/bin", "../share/mksetup/stubs" first cuts to "/usr" and then appends step by
    // step, giving "/usr/share/mksetup/stubs".
    size_t at = 0;
    // After a trailing slash, at equals the size; that last step is empty, changes nothing and
    // ends the loop.
    while (at <= relative.size()) {
        size_t slash = relative.find('/', at);
        std::string step = relative.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        if (step == "..")
            dir = ParentOf(dir);
        else if (!step.empty() && step != ".")
            dir += (dir.empty() || dir.back() == '/' ? "" : "/") + step;
        if (slash == std::string::npos)
            break;
        at = slash + 1;
    }
    return dir;
}

bool IsFile(const std::string &path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool FindStub(const std::string &dir, const char *name, const char *instead, std::string *path, std::string *error)
{
    if (!path->empty())
        return true;
    std::string candidate = dir + "/" + name;
    if (!IsFile(candidate)) {
        *error = std::string("mksetup: no stub ") + name + " in " + dir + " (give --stubs DIR or " + instead + ")";
        return false;
    }
    *path = candidate;
    return true;
}

}  // namespace

bool FindStubs(const std::string &stubsDir, bool withUninstaller, StubImages *images, std::string *error)
{
    if (stubsDir.empty() && !images->program.empty() && !images->probe.empty())
        return true;
    std::string dir = stubsDir;
    if (dir.empty()) {
        std::string own = OwnDirectory();
        if (own.empty()) {
            *error = "mksetup: cannot tell where mksetup itself lies, so not where its stubs are (give --stubs DIR)";
            return false;
        }
        dir = FollowPath(own, MKSETUP_STUBS_FROM_BIN);
    }
    // The first stub that is missing ends the chain, so *error names that one; paths filled before
    // it stay set.
    return FindStub(dir, "setup.exe", "--program FILE", &images->program, error) &&
           FindStub(dir, "verprobe.exe", "--probe FILE", &images->probe, error) &&
           (!withUninstaller || FindStub(dir, "unsetup.exe", "--uninstaller FILE, or Uninstaller = no in the manifest",
                                         &images->uninstaller, error));
}

}  // namespace mksetup
