// mksetup's own directory on Linux: from the kernel's link to the running program.
#include <unistd.h>

#include "tools/mksetup/stubs.h"

namespace mksetup {

std::string OwnDirectory()
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    std::string own(path, (size_t)length);
    size_t slash = own.find_last_of('/');
    return slash == std::string::npos ? "" : own.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace mksetup
