// A new file on Windows: _O_EXCL refuses any name that is taken.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "tools/mksetup/new_file.h"

namespace mksetup {

std::FILE *CreateNewFile(const std::string &path)
{
    int descriptor = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0)
        return nullptr;
    std::FILE *file = _fdopen(descriptor, "wb");
    if (file == nullptr)
        _close(descriptor);
    return file;
}

}  // namespace mksetup
