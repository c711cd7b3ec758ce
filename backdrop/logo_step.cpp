// One step of the logo animation per CMD_LOGO_STEP: the phase ends, the progress
// through the current phase and the hand-over to CMD_LICENSE.
#include "backdrop/backdrop.h"

#include "archive/setup_context.h"
#include "driver/commands.h"

const DWORD PhaseEnds[LOGO_PHASE_COUNT] = { 0, 671, 960, 1671, 1980, 2618, 2846, 4625, 7660 };

// Moves to the next phase when the current one is over; 0 once the animation
// has ended and CMD_LICENSE has been posted.
static BOOL AdvancePhase(DWORD elapsed)
{
    LogoAnimation *animation = &ctx.logoAnimation;
    if (elapsed <= PhaseEnds[animation->phase]) {
        InvalidateRect(ctx.mainWindow, NULL, FALSE);
        return TRUE;
    }
    InvalidateRect(ctx.mainWindow, NULL, TRUE);
    animation->phase++;
    if (animation->phase == PHASE_ENDED) {
        animation->fontIndex = LOGO_FONT_COUNT - 1;
        PostSetupCommand(CMD_LICENSE);
        return FALSE;
    }
    if (animation->phase == PHASE_LOGO_AT_CORNERS && ctx.backdropPalette != NULL)
        ctx.twinkleTimer = SetTimer(ctx.mainWindow, TWINKLE_TIMER_ID, TWINKLE_PERIOD_MS, NULL);
    return TRUE;
}

// Progress through the current phase in 256ths (not limited to 256 when a step
// comes late), and the tilt of the lettering while both lines travel.
static void UpdatePhaseProgress(DWORD elapsed)
{
    LogoAnimation *animation = &ctx.logoAnimation;
    if (animation->phase == 0)
        return;  // no phase start before the first paint; nothing to measure yet
    DWORD phaseStart = PhaseEnds[animation->phase - 1];
    DWORD phaseEnd = PhaseEnds[animation->phase];
    animation->fraction = (int)(((elapsed - phaseStart) * 256) / (phaseEnd - phaseStart));
    if (animation->phase == PHASE_LINES_TRAVEL) {
        int font = (animation->fraction * LOGO_FONT_COUNT) / 256;
        animation->fontIndex = font < LOGO_FONT_COUNT - 1 ? font : LOGO_FONT_COUNT - 1;
    }
}

void LogoStep(void)
{
    if (ctx.logoAnimation.phase >= PHASE_ENDED)
        return;
    DWORD elapsed = GetTickCount() - ctx.logoAnimation.startTick;
    if (!AdvancePhase(elapsed))
        return;
    UpdatePhaseProgress(elapsed);
    UpdateWindow(ctx.mainWindow);
    PostSetupCommand(CMD_LOGO_STEP);
}

void ShowFinishedLogo(void)
{
    ctx.logoAnimation.phase = PHASE_ENDED;
    ctx.logoAnimation.fontIndex = LOGO_FONT_COUNT - 1;
    InvalidateRect(ctx.mainWindow, NULL, TRUE);
}
