// Erasing the backdrop: the tiles or the plain fill, with the logo drawn at rest
// as the animation's current phase leaves it.
#include "backdrop/backdrop.h"

#include "archive/setup_context.h"

static void RemoveBufferClip(void)
{
    // DrawLineTwoWipe leaves the buffer clipped to its last strip; text drawn elsewhere in the
    // buffer would be lost while that clip stands.
    if (HasLogoBuffer())
        SelectClipRgn(ctx.logoBuffer.dc, NULL);
}

// The part of dc that drawing can reach (its clip box), the whole screen when
// the platform cannot tell.
static void ReachableArea(HDC dc, RECT *area)
{
    if (GetClipBox(dc, area) == ERROR)
        SetRect(area, 0, 0, ctx.screenWidth, ctx.screenHeight);
}

static void DrawFirstWordAtRest(HDC dc)
{
    const LogoLayout *layout = &ctx.logoLayout;
    DrawLogoText(dc, FIRST_WORD, layout->logoLeft, layout->lineOneTop);
    CopyLogoBuffer(dc, 0, layout->lineOneTop, ctx.screenWidth / 2, layout->wordHeight);
}

static void DrawSecondWordAtRest(HDC dc)
{
    const LogoLayout *layout = &ctx.logoLayout;
    DrawLogoText(dc, SECOND_WORD, layout->secondWordLeft, layout->lineOneTop);
    // secondWordLeft is the middle of the screen, so half a width reaches the right edge: on 640
    // pixels with a first word of 250 it is 70 + 250 = 320.
    CopyLogoBuffer(dc, layout->secondWordLeft, layout->lineOneTop, ctx.screenWidth / 2, layout->wordHeight);
}

// The clip region waits at "Lask"'s starting place, just off the right edge.
static void PlaceSecondWordClip(HDC dc)
{
    LogoAnimation *animation = &ctx.logoAnimation;
    const LogoLayout *layout = &ctx.logoLayout;
    int width = LOWORD(MeasureText(dc, SECOND_WORD));
    SetRectRgn(animation->clipRegion, layout->secondWordStart, layout->lineOneTop, layout->secondWordStart + width,
               layout->lineTwoTop);
    // The next slide shifts the region by the difference from movingLeft, so both must start at
    // the same x.
    animation->movingLeft = layout->secondWordStart;
}

static void DrawLinesJoined(HDC dc)
{
    const LogoLayout *layout = &ctx.logoLayout;
    RemoveBufferClip();
    ClearLogoBuffer();
    DrawLogoText(dc, LINE_ONE, layout->logoLeft, layout->lineOneTop);
    DrawLogoText(dc, LINE_TWO, layout->logoLeft, layout->lineTwoTop);
    CopyLogoBuffer(dc, layout->logoLeft - 10, layout->lineOneTop - 5, ctx.screenWidth - layout->logoLeft - 10,
                   2 * layout->wordHeight + 10);
}

// Only the part of the screen being repainted is composed in the buffer (the
// twinkle's repaint of one tile would otherwise clear, draw and copy the whole
// screen); what lies outside that part never reaches the screen. Once the lines
// rest in their corners the animation's clip region is free to bound it.
static void DrawFinalLogo(HDC dc)
{
    const LogoLayout *layout = &ctx.logoLayout;
    SelectClipRgn(dc, NULL);
    RECT reach;
    ReachableArea(dc, &reach);
    if (HasLogoBuffer()) {
        SetRectRgn(ctx.logoAnimation.clipRegion, reach.left, reach.top, reach.right, reach.bottom);
        SelectClipRgn(ctx.logoBuffer.dc, ctx.logoAnimation.clipRegion);
    }
    ClearLogoBuffer();
    DrawLogoText(dc, LINE_ONE, 0, layout->cornerTop);
    DrawLogoText(dc, LINE_TWO, layout->cornerLeft, ctx.screenHeight - layout->wordHeight - 5);
    CopyLogoBuffer(dc, reach.left, reach.top, reach.right - reach.left, reach.bottom - reach.top);
    RemoveBufferClip();
}

// What stays on the background in each phase: the words that are at rest.
static void DrawLogoAtRest(HDC dc)
{
    switch (ctx.logoAnimation.phase) {
    case PHASE_BEFORE_START:
    case PHASE_FIRST_WORD_IN:
    case PHASE_LINES_TRAVEL: break;
    case PHASE_FIRST_WORD_RESTS:
        ClearLogoBuffer();
        DrawFirstWordAtRest(dc);
        break;
    case PHASE_SECOND_WORD_IN:
        PlaceSecondWordClip(dc);
        ClearLogoBuffer();
        DrawFirstWordAtRest(dc);
        break;
    case PHASE_WORDS_REST:
        ClearLogoBuffer();
        DrawSecondWordAtRest(dc);
        DrawFirstWordAtRest(dc);
        break;
    case PHASE_LINE_TWO_IN:
        // The tiles have just covered any strips already revealed, so the wipe must begin again at
        // the top of line two.
        ctx.logoAnimation.revealBottom = ctx.logoLayout.lineTwoTop;
        ClearLogoBuffer();
        DrawSecondWordAtRest(dc);
        DrawFirstWordAtRest(dc);
        break;
    case PHASE_LINES_REST: DrawLinesJoined(dc); break;
    default: DrawFinalLogo(dc); break;
    }
}

// The tiles for the whole screen (those that meet the part being repainted),
// and the buffer made ready for white text on black; without the buffer a
// plain blue fill.
static HPALETTE PaintBackground(HDC dc, BOOL *paletteSelected)
{
    *paletteSelected = FALSE;
    if (!HasLogoBuffer()) {
        RECT window;
        GetWindowRect(ctx.mainWindow, &window);
        FillRect(dc, &window, ctx.backdropBrush);
        return NULL;
    }
    HPALETTE previousPalette = NULL;
    if (ctx.backdropPalette != NULL) {
        previousPalette = SelectPalette(dc, ctx.backdropPalette, FALSE);
        RealizePalette(dc);
        *paletteSelected = TRUE;
    }
    RECT screen = { 0, 0, ctx.screenWidth, ctx.screenHeight };
    RECT reach;
    ReachableArea(dc, &reach);
    PaintTilesMeeting(dc, &screen, &reach);
    HDC buffer = ctx.logoBuffer.dc;
    SelectObject(buffer, ctx.logoFonts[ctx.logoAnimation.fontIndex]);
    SetBkColor(buffer, RGB(0, 0, 0));
    SetTextColor(buffer, RGB(255, 255, 255));
    return previousPalette;
}

LRESULT EraseBackdrop(HDC dc)
{
    if (ctx.logoAnimation.phase == PHASE_LINES_TRAVEL) {
        // DrawLinesTravelling measures its first step from logoLeft, where both lines stand
        // joined.
        ctx.logoAnimation.movingLeft = ctx.logoLayout.logoLeft;
        SelectClipRgn(dc, NULL);
        RemoveBufferClip();
    }
    BOOL paletteSelected;
    HPALETTE previousPalette = PaintBackground(dc, &paletteSelected);
    HGDIOBJ previousFont = SelectLogoText(dc);
    DrawLogoAtRest(dc);
    SelectObject(dc, previousFont);
    if (paletteSelected) {
        SelectPalette(dc, previousPalette, FALSE);
        RealizePalette(dc);
    }
    return 1;
}
