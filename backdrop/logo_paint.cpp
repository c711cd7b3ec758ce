// Painting one frame of the logo animation: the words sliding in, the second
// line's wipe and both lines travelling to the corners.
#include "backdrop/backdrop.h"

#include "archive/setup_context.h"

// Moves the clip region with the sliding word and repaints the word's line:
// fresh tiles under it, then the word ORed on.
static void DrawSlidingWord(HDC dc, int x, int tilesRight, LPCSTR text, int length)
{
    LogoAnimation *animation = &ctx.logoAnimation;
    const LogoLayout *layout = &ctx.logoLayout;
    // The shift is taken from the previous place, so it must come before movingLeft is updated:
    // from -250 to -230 the region moves by 20.
    OffsetRgn(animation->clipRegion, x - animation->movingLeft, 0);
    SelectClipRgn(dc, animation->clipRegion);
    animation->movingLeft = x;
    ClearLogoBuffer();
    // PaintTiles divides by the tile's size, and a logo buffer exists only when the tile has a
    // size and a DC.
    if (HasLogoBuffer())
        PaintTiles(dc, x, layout->lineOneTop, tilesRight, layout->lineOneTop + layout->wordHeight);
    DrawLogoText(dc, text, length, x, layout->lineOneTop);
    CopyLogoBuffer(dc, x, layout->lineOneTop, ctx.screenWidth / 2, layout->wordHeight);
}

static void DrawFirstWordSliding(HDC dc, int fraction)
{
    const LogoLayout *layout = &ctx.logoLayout;
    // On the way from -250 to 70, fraction 128 gives -250 + 320 * 128 / 256 = -90.
    int x = layout->firstWordStart + ((layout->logoLeft - layout->firstWordStart) * fraction) / 256;
    if (x >= ctx.logoAnimation.movingLeft + layout->minStep)
        DrawSlidingWord(dc, x, ctx.screenWidth / 2 + 5, FIRST_WORD);
}

static void DrawSecondWordSliding(HDC dc, int fraction)
{
    const LogoLayout *layout = &ctx.logoLayout;
    int x = layout->secondWordStart + ((layout->secondWordLeft - layout->secondWordStart) * fraction) / 256;
    if (x <= ctx.logoAnimation.movingLeft - layout->minStep)
        DrawSlidingWord(dc, x, ctx.screenWidth, SECOND_WORD);
}

// Line two is revealed strip by strip from its top; each strip is ORed once
// onto the tiles that the erase at the phase's start painted.
static void DrawLineTwoWipe(HDC dc, int fraction)
{
    LogoAnimation *animation = &ctx.logoAnimation;
    const LogoLayout *layout = &ctx.logoLayout;
    int y = layout->lineTwoTop + (layout->wordHeight * fraction) / 256;
    if (y < animation->revealBottom + 2)
        return;
    // A region excludes its bottom row, so the next strip can start at y without overlap. A DC
    // takes a copy of the region, so it can be changed again for the next strip.
    SetRectRgn(animation->clipRegion, layout->logoLeft, animation->revealBottom, ctx.screenWidth, y);
    SelectClipRgn(dc, animation->clipRegion);
    animation->revealBottom = y;
    ClearLogoBuffer();
    if (HasLogoBuffer())
        SelectClipRgn(ctx.logoBuffer.dc, animation->clipRegion);
    DrawLogoText(dc, LINE_TWO, layout->logoLeft, layout->lineTwoTop);
    CopyLogoBuffer(dc, layout->logoLeft, layout->lineTwoTop, layout->blockRight - layout->logoLeft, layout->wordHeight);
}

// Both lines travel to their corners and tilt; nothing is erased between
// frames, so the earlier copies stay as a trail.
static void DrawLinesTravelling(HDC dc, int fraction)
{
    LogoAnimation *animation = &ctx.logoAnimation;
    const LogoLayout *layout = &ctx.logoLayout;
    int height = layout->wordHeight;
    int x1 = layout->logoLeft - (layout->logoLeft * fraction) / 256;
    int y1 = layout->lineOneTop + ((layout->cornerTop - layout->lineOneTop) * fraction) / 256;
    int x2 = layout->logoLeft + ((layout->cornerLeft - layout->logoLeft) * fraction) / 256;
    // The travel ends at screenHeight - height - 5: with a screen height of 480, words of 96 and
    // lineOneTop 144, y2 runs from 240 to 240 + 139 = 379.
    int y2 = layout->lineOneTop + height + ((ctx.screenHeight - 2 * height - layout->lineOneTop - 5) * fraction) / 256;
    if (x1 > animation->movingLeft - layout->finalStep)
        return;
    ClearLogoBuffer();
    DrawLogoText(dc, LINE_ONE, x1, y1);
    DrawLogoText(dc, LINE_TWO, x2, y2);
    CopyLogoBuffer(dc, 0, 0, ctx.screenWidth, ctx.screenHeight);
    animation->movingLeft = x1;
}

static void DrawPhaseFrame(HDC dc)
{
    LogoAnimation *animation = &ctx.logoAnimation;
    if (animation->phase == PHASE_BEFORE_START)
        animation->phase = PHASE_FIRST_WORD_IN;  // the first paint starts the first phase
    switch (animation->phase) {
    case PHASE_FIRST_WORD_IN: DrawFirstWordSliding(dc, animation->fraction); break;
    case PHASE_SECOND_WORD_IN: DrawSecondWordSliding(dc, animation->fraction); break;
    case PHASE_LINE_TWO_IN: DrawLineTwoWipe(dc, animation->fraction); break;
    case PHASE_LINES_TRAVEL: DrawLinesTravelling(dc, animation->fraction); break;
    }
}

LRESULT PaintLogo(void)
{
    if (!GetUpdateRect(ctx.mainWindow, NULL, FALSE))
        return 0;
    PAINTSTRUCT paint;
    // When an erase is pending, BeginPaint sends WM_ERASEBKGND, so EraseBackdrop runs before the
    // frame and puts the old font back; the logo font is selected after it.
    HDC dc = BeginPaint(ctx.mainWindow, &paint);
    HGDIOBJ previousFont = SelectLogoText(dc);
    HPALETTE previousPalette = NULL;
    if (ctx.logoBuffer.dc != NULL) {
        SelectObject(ctx.logoBuffer.dc, ctx.logoFonts[ctx.logoAnimation.fontIndex]);
        if (ctx.backdropPalette != NULL) {
            previousPalette = SelectPalette(dc, ctx.backdropPalette, FALSE);
            RealizePalette(dc);
        }
    }
    DrawPhaseFrame(dc);
    SelectObject(dc, previousFont);
    if (previousPalette != NULL)
        SelectPalette(dc, previousPalette, FALSE);
    EndPaint(ctx.mainWindow, &paint);
    return 0;
}
