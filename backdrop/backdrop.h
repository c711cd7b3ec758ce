// The full-screen backdrop behind the dialogs: the logo animation's steps and
// the release of its drawing objects.
#ifndef SETUP_BACKDROP_H
#define SETUP_BACKDROP_H

#include <windows.h>

#include "archive/setup_context.h"  // LOGO_FONT_COUNT

#define LOGO_PHASE_COUNT 9  // phases 1 to 8 run between the 9 phase ends; 9 is the end
#define TWINKLE_TIMER_ID 1
#define TWINKLE_PERIOD_MS 60

// Milliseconds after the animation's start at which each phase ends.
extern const DWORD PhaseEnds[LOGO_PHASE_COUNT];

// CMD_LOGO_STEP: advances the animation by the time elapsed since CMD_START,
// repaints, and posts the next step, or CMD_LICENSE once the last phase is over.
void LogoStep(void);

// Shutdown's share of the backdrop: deletes its brush, fonts and region, the
// tile and the logo buffer with what was selected into them put back, and the
// palette; only what was made.
void ReleaseBackdrop(void);

#endif
