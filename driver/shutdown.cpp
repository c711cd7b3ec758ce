#include "driver/startup.h"

#include "archive/archive.h"
#include "archive/setup_context.h"

void ShutDownSetup(void)
{
    CloseArchive();
    if (ctx.soundPath[0] != '\0')
        DeleteFileByName(ctx.soundPath);
}
