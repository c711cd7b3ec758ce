// The logo's text routines: measuring, drawing into the logo buffer when there is
// one, and copying the buffer to the screen.
#include "backdrop/backdrop.h"

#include "archive/setup_context.h"

DWORD MeasureText(HDC dc, LPCSTR text, int length)
{
    // Stays zero if the measuring fails, so the caller then gets width 0 and height 0.
    SIZE extent = { 0, 0 };
    GetTextExtentPoint32A(dc, text, length, &extent);
    return MAKELONG((WORD)extent.cx, (WORD)extent.cy);
}

BOOL HasLogoBuffer(void)
{
    // Tests the bitmap, not the DC, because CreateLogoBuffer can leave a DC that has no bitmap.
    return ctx.logoBuffer.bitmap != NULL;
}

void ClearLogoBuffer(void)
{
    if (!HasLogoBuffer())
        return;
    RECT whole = { 0, 0, ctx.screenWidth + 1, ctx.screenHeight + 1 };
    FillRect(ctx.logoBuffer.dc, &whole, (HBRUSH)GetStockObject(BLACK_BRUSH));
}

void DrawLogoText(HDC dc, LPCSTR text, int length, int x, int y)
{
    TextOutA(HasLogoBuffer() ? ctx.logoBuffer.dc : dc, x, y, text, length);
}

void CopyLogoBuffer(HDC dc, int x, int y, int width, int height)
{
    // ORing black leaves the destination as it is, so the tiles stay visible around the white
    // letters.
    if (HasLogoBuffer())
        BitBlt(dc, x, y, width, height, ctx.logoBuffer.dc, x, y, SRCPAINT);
}

HGDIOBJ SelectLogoText(HDC dc)
{
    HGDIOBJ previousFont = SelectObject(dc, ctx.logoFonts[ctx.logoAnimation.fontIndex]);
    // The same blue as ctx.backdropBrush, so the cells of text drawn without the buffer merge into
    // the plain fill.
    SetBkColor(dc, RGB(0, 0, 255));
    SetTextColor(dc, RGB(255, 255, 255));
    return previousFont;
}
