// The first and last commands of the sequence: the archive error, the start with
// its sound and logo, and the quit.
#include "driver/command_handlers.h"

#include <mmsystem.h>
#include <stdio.h>

#include "archive/archive.h"
#include "archive/setup_context.h"
#include "driver/temp_names.h"
#include "driver/window_routines.h"

void OnArchiveErrorCommand(void)
{
    DestroyWindow(ctx.currentDialog);
    MessageBoxA(ctx.mainWindow, "Error reading SETUP.INI\nInstallation cannot proceed", "Setup Error", MB_ICONERROR);
    AbortSetup();
}

// Copies the startup sound to a temporary .WAV file and starts playing it. A
// file that exists once this returns is named in soundPath, so that shutdown
// deletes it.
static void PlayStartupSound(void)
{
    char tempFile[PATH_CHARS];
    ctx.soundPath[0] = '\0';
    if (!MakeTempFile(tempFile))
        return;
    if (!ExtractSound(tempFile)) {
        DeleteNowOrAtRestart(tempFile);
        return;
    }
    if (!ReplaceExtension(ctx.soundPath, tempFile, "WAV")) {
        lstrcpynA(ctx.soundPath, tempFile, PATH_CHARS);
        return;
    }
    DeleteFileByName(ctx.soundPath);
    if (rename(tempFile, ctx.soundPath) != 0) {
        lstrcpynA(ctx.soundPath, tempFile, PATH_CHARS);
        return;
    }
    sndPlaySoundA(ctx.soundPath, SND_ASYNC | SND_NODEFAULT);
}

void OnStartCommand(void)
{
    PlayStartupSound();
    DestroyWindow(ctx.currentDialog);
    UpdateWindow(ctx.mainWindow);
    ctx.logoAnimation.startTick = GetTickCount();
    PostSetupCommand(CMD_LOGO_STEP);
}

void OnQuitCommand(void)
{
    DestroyWindow(ctx.mainWindow);
}
