// The backdrop's tiles: loading the tile bitmap and painting the shaded field
// with it.
#include "backdrop/backdrop.h"

#include "archive/setup_context.h"
#include "resources/resource.h"

void LoadBackdropTile(HDC windowDc, int paletteBuilt)
{
    BackdropTile *tile = &ctx.backdropTile;
    int resource = paletteBuilt ? IDB_TILE_MONO : IDB_TILE_COLOUR;
    tile->bitmap = LoadBitmapA(ctx.instance, MAKEINTRESOURCEA(resource));
    BITMAP size = {};
    if (tile->bitmap != NULL)
        GetObjectA(tile->bitmap, sizeof size, &size);
    tile->tileWidth = size.bmWidth;
    tile->tileHeight = size.bmHeight;
    // A tile without a size cannot cover anything: without its DC there is no
    // logo buffer either, and the backdrop gets the plain blue fill.
    if (tile->tileWidth <= 0 || tile->tileHeight <= 0)
        return;
    tile->dc = CreateCompatibleDC(windowDc);
    if (tile->dc != NULL)
        tile->previousBitmap = (HBITMAP)SelectObject(tile->dc, tile->bitmap);
}

// The colour of the monochrome tile's glyph at (x, y): black, or the twinkle's
// colour on the twinkling tile while it glows.
static COLORREF GlyphColour(int x, int y)
{
    const TwinkleState *twinkle = &ctx.twinkle;
    if (twinkle->countdown <= 0 || x != twinkle->tileLeft || y != twinkle->tileTop)
        return RGB(0, 0, 0);
    if (ctx.isPaletteDevice)
        return PALETTEINDEX(TWINKLE_ENTRY);
    return RGB(twinkle->greyLevel, twinkle->greyLevel, twinkle->greyLevel);
}

// The field's shade darkens with y + x / 3 across the range being painted.
static COLORREF FieldShade(int x, int y, DWORD rangeSpan)
{
    DWORD shade = (DWORD)((y + x / 3) * ctx.shadeCount) / rangeSpan;
    return PALETTEINDEX((WORD)(FIRST_SHADE_ENTRY + shade));
}

// The tiles of the range that meet `visible`: a tile outside it would be
// clipped away whole. The shade still runs across the whole range.
void PaintTilesMeeting(HDC dc, const RECT *range, const RECT *visible)
{
    const BackdropTile *tile = &ctx.backdropTile;
    COLORREF textColour = GetTextColor(dc);
    COLORREF backgroundColour = GetBkColor(dc);
    DWORD rangeSpan = (DWORD)(range->bottom + range->right / 3);
    RECT drawn;
    IntersectRect(&drawn, range, visible);
    for (int y = (drawn.top / tile->tileHeight) * tile->tileHeight; y < drawn.bottom; y += tile->tileHeight) {
        for (int x = (drawn.left / tile->tileWidth) * tile->tileWidth; x < drawn.right; x += tile->tileWidth) {
            if (ctx.backdropPalette != NULL) {
                SetTextColor(dc, FieldShade(x, y, rangeSpan));
                SetBkColor(dc, GlyphColour(x, y));
            }
            BitBlt(dc, x, y, tile->tileWidth, tile->tileHeight, tile->dc, 0, 0, SRCCOPY);
        }
    }
    SetTextColor(dc, textColour);
    SetBkColor(dc, backgroundColour);
}

void PaintTiles(HDC dc, int left, int top, int right, int bottom)
{
    RECT range = { left, top, right, bottom };
    PaintTilesMeeting(dc, &range, &range);
}
