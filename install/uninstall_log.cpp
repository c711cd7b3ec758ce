// The uninstall log ZLINSTAL.LOG in the application directory: one block per run,
// appended as text, naming the product, the directories, the product INI file,
// every file the run set out to install, the folders it created, the group and
// the end of the run.
#include "install/install.h"
#include "archive/archive.h"
#include "archive/setup_context.h"
#include "archive/install_records.h"
#include "driver/window_routines.h"
#include "driver/run_mode.h"
#include "archive/exit_codes.h"
#include <stdio.h>

// Product and group names are single words in the log.
static const char *UnderscoreBlanks(const char *text)
{
    static char scratch[PATH_CHARS];
    int i = 0;
    for (; text[i] && i < PATH_CHARS - 1; i++)
        scratch[i] = text[i] == ' ' ? '_' : text[i];
    scratch[i] = 0;
    return scratch;
}

static BOOL OpenUninstallLog(void)
{
    char path[PATH_CHARS];
    if (!JoinPath(path, ctx.appDir, UNINSTALL_LOG_NAME))
        return FALSE;
    ctx.logFile = fopen(path, "a");
    return ctx.logFile != NULL;
}

static void WriteLogHead(void)
{
    if (!ctx.logFile)
        return;
    fprintf(ctx.logFile, "# new install run\nAPP %s\n", UnderscoreBlanks(ctx.productName));
    fprintf(ctx.logFile, "DIR 0 %s\nDIR 1 %s\nDIR 2 %s\n", ctx.windowsDir, ctx.systemDir, ctx.appDir);
    if (ctx.iniFileName[0])
        fprintf(ctx.logFile, "INIFILE %s\n", ctx.iniFileName);
}

BOOL BeginCopy(void)
{
    if (!OpenUninstallLog() &&
        AskUser(ctx.mainWindow, "Could not open ZLINSTAL.LOG\nThis file is used for un-install.\nContinue anyway?",
                "ZLINSTAL.LOG problem", MB_ICONQUESTION | MB_YESNO, IDNO) != IDYES) {
        NoteFailure(ctx.unattended ? EXIT_ABORTED : EXIT_CANCELLED);
        AbortSetup();
        return FALSE;
    }
    WriteLogHead();
    return TRUE;
}

// The first format's files by their bare names, the second's by their full
// paths: a path of folders tells an older uninstaller that the log is not one
// that it can read, and it touches nothing.
void LogInstalledFile(LONG index)
{
    if (!ctx.logFile)
        return;
    const InstallItem *item = &ctx.items[index];
    char path[PATH_CHARS];
    const char *name = item->fileName;
    if (archiveReader.contents.format == 2) {
        // The install refuses a target path that would not fit.
        if (!ItemTargetPath(path, index))
            return;
        name = path;
    }
    fprintf(ctx.logFile, "FILE %d %s \"%s\"\n", (int)item->destination, name, item->itemTitle);
}

void LogCreatedFolder(LPCSTR fullPath)
{
    if (ctx.logFile)
        fprintf(ctx.logFile, "FOLDER %s\n", fullPath);
}

void LogGroup(void)
{
    if (ctx.logFile)
        fprintf(ctx.logFile, "GROUP %s\n", UnderscoreBlanks(ctx.groupName));
}

void CloseUninstallLog(void)
{
    if (!ctx.logFile)
        return;
    fputs("END\n", ctx.logFile);
    fclose(ctx.logFile);
    ctx.logFile = NULL;
}
