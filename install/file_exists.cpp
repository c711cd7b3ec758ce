// Whether a file exists, by the platform's own test.
#include "install/install.h"

BOOL FileExists(const char *path)
{
    OFSTRUCT of;
    return OpenFile(path, &of, OF_EXIST) != HFILE_ERROR;
}
