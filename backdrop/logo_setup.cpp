// Setting up the logo: its fonts, the measured layout of its texts and the
// off-screen buffer it is drawn into.
#include "backdrop/backdrop.h"

#include "archive/setup_context.h"

#define LOGO_FONT_HEIGHT (-84)  // a character height of 84 pixels
#define LOGO_TILT_STEP 10       // tenths of a degree between two fonts

static void CreateLogoFonts(void)
{
    // Font i is turned by i * 10 tenths of a degree, so font 0 is level and font 3 climbs by 3
    // degrees.
    for (int i = 0; i < LOGO_FONT_COUNT; i++)
        ctx.logoFonts[i] = CreateFontA(LOGO_FONT_HEIGHT, 0, i * LOGO_TILT_STEP, 0, FW_BOLD, TRUE, FALSE, FALSE,
                                       ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                       DEFAULT_PITCH | FF_ROMAN, "Times New Roman");
}

static int TextWidth(HDC dc, LPCSTR text, int length)
{
    return LOWORD(MeasureText(dc, text, length));
}

// The places of the words at rest and on their way, measured in font 0.
static void MeasureLayout(HDC dc)
{
    LogoLayout *layout = &ctx.logoLayout;
    DWORD firstWord = MeasureText(dc, FIRST_WORD);
    layout->firstWordWidth = LOWORD(firstWord);
    layout->wordHeight = HIWORD(firstWord);
    layout->minStep = (int)(LOWORD(MeasureText(dc, ctx.logoText.lineOne, 1)) / 5u);
    layout->lineOneTop = ctx.screenHeight / 2 - layout->wordHeight;
    layout->lineTwoTop = layout->lineOneTop + layout->wordHeight;
    int lineOneWidth = TextWidth(dc, LINE_ONE);
    layout->cornerTop = (2 * lineOneWidth) / 10 + 5;
    layout->firstWordStart = -layout->firstWordWidth;
    ctx.logoAnimation.movingLeft = layout->firstWordStart;
    layout->secondWordStart = ctx.screenWidth;
    layout->logoLeft = (ctx.screenWidth - 2 * layout->firstWordWidth) / 2;
    layout->secondWordLeft = layout->logoLeft + layout->firstWordWidth;
    layout->finalStep = layout->logoLeft > 32 ? layout->logoLeft / 16 : 2;
    int lineTwoWidth = TextWidth(dc, LINE_TWO);
    layout->blockRight = (lineOneWidth > lineTwoWidth ? lineOneWidth : lineTwoWidth) + layout->logoLeft + 5;
}

// The off-screen buffer in which the logo is composed white on black; each part
// is made only when the one before it exists.
static void CreateLogoBuffer(HDC windowDc)
{
    LogoBuffer *buffer = &ctx.logoBuffer;
    buffer->dc = CreateCompatibleDC(windowDc);
    if (buffer->dc == NULL)
        return;
    buffer->previousFont = (HFONT)SelectObject(buffer->dc, ctx.logoFonts[0]);
    // Made from the window's DC because a new memory DC holds a monochrome bitmap, and one
    // compatible with that would be monochrome too.
    buffer->bitmap = CreateCompatibleBitmap(windowDc, ctx.screenWidth, ctx.screenHeight);
    if (buffer->bitmap == NULL)
        return;
    buffer->previousBitmap = (HBITMAP)SelectObject(buffer->dc, buffer->bitmap);
    if (ctx.backdropPalette != NULL) {
        buffer->previousPalette = SelectPalette(buffer->dc, ctx.backdropPalette, FALSE);
        RealizePalette(buffer->dc);
    }
}

void SetUpLogo(void)
{
    LoadLogoText();
    ctx.backdropBrush = CreateSolidBrush(RGB(0, 0, 255));
    CreateLogoFonts();
    HDC windowDc = GetDC(ctx.mainWindow);
    HGDIOBJ previousFont = SelectObject(windowDc, ctx.logoFonts[0]);
    MeasureLayout(windowDc);
    LogoLayout *layout = &ctx.logoLayout;
    ctx.logoAnimation.clipRegion = CreateRectRgn(layout->firstWordStart, layout->lineOneTop, 0, layout->lineTwoTop);
    LoadBackdropTile(windowDc, CreateBackdropPalette(windowDc));
    if (ctx.backdropTile.dc != NULL)
        CreateLogoBuffer(windowDc);
    layout->cornerLeft = ctx.screenWidth - TextWidth(windowDc, LINE_TWO) - 5;
    SelectObject(windowDc, previousFont);
    ReleaseDC(ctx.mainWindow, windowDc);
}
