// The temporary install files ZLINSTAL.000 to ZLINSTAL.099: their names, the one
// the last install left, and those left over in the application directory.
#include "install/install.h"
#include "archive/archive.h"
#include "archive/setup_context.h"

BOOL TempFilePath(char *path, const char *dir, int number)
{
    char name[FILE_NAME_CHARS];
    wsprintfA(name, "ZLINSTAL.%03d", number);
    return JoinPath(path, dir, name);
}

void DiscardTempFile(void)
{
    if (ctx.tempFilePath[0])
        DeleteFileByName(ctx.tempFilePath);
    ctx.tempFilePath[0] = 0;
}

// Every number is tried: a gap left by a name that was free, or freed again, ends
// nothing.
void RemoveLeftoverTempFiles(void)
{
    char path[PATH_CHARS];
    for (int n = 0; n < TEMP_NAME_COUNT; n++) {
        if (TempFilePath(path, ctx.appDir, n) && FileExists(path))
            DeleteFileByName(path);
    }
}
