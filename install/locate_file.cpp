// Where a Windows or System directory file belongs, as the platform's location
// service says.
#include "install/install.h"
#include "archive/archive.h"
#include "archive/setup_context.h"
#include <winver.h>

WORD LocateFile(const char *kindDir, const char *fileName)
{
    char name[ITEM_PATH_CHARS];
    char windowsDir[PATH_CHARS];
    char appDir[PATH_CHARS];
    UINT currentLength = PATH_CHARS;
    UINT targetLength = PATH_CHARS;
    lstrcpynA(name, fileName, ITEM_PATH_CHARS);
    lstrcpynA(windowsDir, ctx.windowsDir, PATH_CHARS);
    lstrcpynA(appDir, kindDir, PATH_CHARS);
    ctx.fileCurrentDir[0] = 0;
    ctx.fileTargetDir[0] = 0;
    WORD bits = LOWORD(VerFindFileA(0, name, windowsDir, appDir, ctx.fileCurrentDir, &currentLength, ctx.fileTargetDir,
                                    &targetLength));
    // The buffers are handed over whole; make sure both end within them whatever
    // the service left.
    ctx.fileCurrentDir[PATH_CHARS - 1] = 0;
    ctx.fileTargetDir[PATH_CHARS - 1] = 0;
    // A copy in the directory setup runs from is the source, not an installation.
    if (ctx.fileCurrentDir[0] == 0 || SameDirectory(ctx.fileCurrentDir, ctx.sourceDir))
        bits &= ~VFF_CURNEDEST;
    return bits;
}
