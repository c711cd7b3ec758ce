// The run log's line for each file: where it went and what happened to it.
#include "install/install.h"
#include "archive/archive.h"
#include "archive/setup_context.h"
#include "driver/run_mode.h"

BOOL TargetExists(const char *targetDir, const char *fileName)
{
    char path[PATH_CHARS];
    return JoinPath(path, targetDir, fileName) && FileExists(path);
}

void LogFileOutcome(const char *targetDir, const char *fileName, InstallResult result, BOOL existed)
{
    char path[PATH_CHARS];
    if (!JoinPath(path, targetDir, fileName))
        lstrcpynA(path, fileName, PATH_CHARS);
    if (result == 0) {
        LogStep("file: %s %s", path, existed ? "replaced" : "installed");
    } else if (result == INSTALL_IDENTICAL) {
        LogStep("file: %s kept, the same copy is there", path);
    } else if (result == INSTALL_ABANDONED || (ctx.aborting && (result & VIF_MISMATCH))) {
        LogStep("file: %s not installed, setup gave up", path);
    } else if (result & VIF_MISMATCH) {
        LogStep("file: %s skipped, the copy there is kept as newer", path);
    } else {
        char text[MESSAGE_CHARS];
        FormatFailureText(text, fileName, result);
        LogStep("file: %s failed: %s", path, text);
    }
}
