// The first and last commands of the sequence: the archive error, the start with
// its sound and logo, and the quit.
#include "driver/command_handlers.h"

#include <mmsystem.h>
#include <stdio.h>

#include "archive/archive.h"
#include "archive/setup_context.h"
#include "driver/temp_names.h"
#include "driver/window_routines.h"
#include "driver/run_mode.h"
#include "archive/exit_codes.h"
#include "backdrop/backdrop.h"

void OnArchiveErrorCommand(void)
{
    DestroyWindow(ctx.currentDialog);
    NoteFailure(EXIT_DAMAGED);
    AskUser(ctx.mainWindow, "Error reading SETUP.INI\nInstallation cannot proceed", "Setup Error", MB_ICONERROR, IDOK);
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

// Unattended there is no sound and no animation to wait for: with progress the
// logo is shown at rest at once.
static void StartUnattended(void)
{
    DestroyWindow(ctx.currentDialog);
    if (ctx.showProgress) {
        ShowFinishedLogo();
        UpdateWindow(ctx.mainWindow);
    }
    PostSetupCommand(CMD_LICENSE);
}

void OnStartCommand(void)
{
    if (ctx.unattended) {
        StartUnattended();
        return;
    }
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
