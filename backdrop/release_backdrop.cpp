// Releasing the backdrop's drawing objects at shutdown: the tile, the logo buffer,
// the fonts and the palette.
#include "backdrop/backdrop.h"

#include "archive/setup_context.h"

static void DeleteIfMade(HGDIOBJ object)
{
    if (object != NULL)
        DeleteObject(object);
}

static void ReleaseTile(void)
{
    BackdropTile *tile = &ctx.backdropTile;
    if (tile->dc != NULL) {
        SelectObject(tile->dc, tile->previousBitmap);
        DeleteDC(tile->dc);
    }
    DeleteIfMade(tile->bitmap);
}

static void ReleaseLogoBuffer(void)
{
    LogoBuffer *buffer = &ctx.logoBuffer;
    if (buffer->bitmap != NULL) {
        if (buffer->previousPalette != NULL)
            SelectPalette(buffer->dc, buffer->previousPalette, FALSE);
        SelectObject(buffer->dc, buffer->previousBitmap);
        DeleteObject(buffer->bitmap);
    }
    if (buffer->dc != NULL) {
        SelectObject(buffer->dc, buffer->previousFont);
        DeleteDC(buffer->dc);
    }
}

// The logo buffer keeps a logo font selected until it is released, and a font
// still selected into a DC cannot be deleted: the fonts go after the buffer.
void ReleaseBackdrop(void)
{
    DeleteIfMade(ctx.backdropBrush);
    DeleteIfMade(ctx.logoAnimation.clipRegion);
    ReleaseTile();
    ReleaseLogoBuffer();
    for (int i = 0; i < LOGO_FONT_COUNT; i++)
        DeleteIfMade(ctx.logoFonts[i]);
    DeleteIfMade(ctx.backdropPalette);
}
