// mksetup's own directory on Windows: from the module file name of the program.
#include <windows.h>

#include "tools/mksetup/stubs.h"

namespace mksetup {

std::string OwnDirectory()
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return "";
    std::string own(path, length);
    size_t slash = own.find_last_of("/\\");
    return slash == std::string::npos ? "" : own.substr(0, slash);
}

}  // namespace mksetup
