// A new file on Linux: O_EXCL refuses any name that is taken, a link included.
#include <fcntl.h>
#include <unistd.h>

#include "tools/mksetup/new_file.h"

namespace mksetup {

std::FILE *CreateNewFile(const std::string &path)
{
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return nullptr;
    std::FILE *file = fdopen(descriptor, "wb");
    if (file == nullptr)
        close(descriptor);
    return file;
}

}  // namespace mksetup
