// The twinkle: on its timer, one tile of the field glows up and fades again.
#include "backdrop/backdrop.h"

#include <stdlib.h>

#include "archive/setup_context.h"

#define TWINKLE_LENGTH 16
#define TWINKLE_PICK (-8)  // the countdown at which a new tile is picked
// Candidates tried before a pick gives up for this tick, so that a dialog
// covering every tile corner cannot hold the program in the loop.
#define TWINKLE_PICK_TRIES 100

// The glyph's brightness through one twinkle.
static const BYTE TwinkleRamp[TWINKLE_LENGTH] = { 253, 253, 253, 253, 252, 250, 240, 230,
                                                  210, 190, 170, 150, 120, 90,  60,  30 };

static void InvalidateTwinkleTile(void)
{
    const TwinkleState *twinkle = &ctx.twinkle;
    RECT tile = { twinkle->tileLeft, twinkle->tileTop, twinkle->tileLeft + ctx.backdropTile.tileWidth + 1,
                  twinkle->tileTop + ctx.backdropTile.tileHeight + 1 };
    InvalidateRect(ctx.mainWindow, &tile, TRUE);
}

// On a palette device the glyph's palette entry changes on the screen at once;
// elsewhere the level is kept for the next repaint of the tile.
static void SetGlow(BYTE level)
{
    if (ctx.isPaletteDevice) {
        PALETTEENTRY entry = { level, level, level, PC_RESERVED };
        AnimatePalette(ctx.backdropPalette, TWINKLE_ENTRY, 1, &entry);
    } else {
        ctx.twinkle.greyLevel = level;
    }
}

static BOOL StrictlyInside(const RECT *rect, int x, int y)
{
    return rect->left < x && x < rect->right && rect->top < y && y < rect->bottom;
}

// A whole tile whose top-left corner is not strictly inside the visible
// current dialog; FALSE when there is none to take (a screen smaller than a
// tile, a tile without a size, or a dialog that kept covering the candidates).
static BOOL PickTwinkleTile(void)
{
    TwinkleState *twinkle = &ctx.twinkle;
    int tileWidth = ctx.backdropTile.tileWidth;
    int tileHeight = ctx.backdropTile.tileHeight;
    if (tileWidth <= 0 || tileHeight <= 0)
        return FALSE;
    int columns = ctx.screenWidth / tileWidth;
    int rows = ctx.screenHeight / tileHeight;
    if (columns <= 0 || rows <= 0)
        return FALSE;
    RECT dialog = { 0, 0, 0, 0 };
    GetWindowRect(ctx.currentDialog, &dialog);
    BOOL dialogShown = IsWindowVisible(ctx.currentDialog);
    for (int tries = 0; tries < TWINKLE_PICK_TRIES; tries++) {
        twinkle->tileLeft = (rand() % columns) * tileWidth;
        twinkle->tileTop = (rand() % rows) * tileHeight;
        if (!dialogShown || !StrictlyInside(&dialog, twinkle->tileLeft, twinkle->tileTop))
            return TRUE;
    }
    return FALSE;
}

LRESULT OnTwinkleTimer(void)
{
    TwinkleState *twinkle = &ctx.twinkle;
    if (ctx.backdropPalette == NULL)
        return 0;
    if (twinkle->countdown == TWINKLE_UNSEEDED) {
        srand(GetTickCount() & 0xFFFF);
        twinkle->countdown = -1;
    }
    if (twinkle->countdown > TWINKLE_PICK)
        twinkle->countdown--;
    if (twinkle->countdown == 0) {
        InvalidateTwinkleTile();  // the glow is over: the glyph goes back to black
        return 0;
    }
    if (twinkle->countdown > 0) {
        SetGlow(TwinkleRamp[TWINKLE_LENGTH - twinkle->countdown]);
        if (!ctx.isPaletteDevice)
            InvalidateTwinkleTile();
        return 0;
    }
    if (twinkle->countdown != TWINKLE_PICK || !PickTwinkleTile())
        return 0;
    twinkle->countdown = TWINKLE_LENGTH;
    SetGlow(TwinkleRamp[0]);
    InvalidateTwinkleTile();
    return 0;
}
