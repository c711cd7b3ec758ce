// The full-screen backdrop behind the dialogs: the logo animation over the
// shaded tiles, the palette and the twinkle, and the release of their objects.
#ifndef SETUP_BACKDROP_H
#define SETUP_BACKDROP_H

#include <windows.h>

#include "archive/setup_context.h"  // LOGO_FONT_COUNT, TWINKLE_UNSEEDED

#define LOGO_PHASE_COUNT 9  // phases 1 to 8 run between the 9 phase ends; 9 is the end
#define TWINKLE_TIMER_ID 1
#define TWINKLE_PERIOD_MS 60

// The backdrop palette's entries: the twinkling glyph's, then the field's shades.
#define TWINKLE_ENTRY 32
#define FIRST_SHADE_ENTRY 33

// The phases of the logo animation: in 1, 3, 5 and 7 something moves.
enum LogoPhase {
    PHASE_BEFORE_START = 0,
    PHASE_FIRST_WORD_IN = 1,
    PHASE_FIRST_WORD_RESTS = 2,
    PHASE_SECOND_WORD_IN = 3,
    PHASE_WORDS_REST = 4,
    PHASE_LINE_TWO_IN = 5,
    PHASE_LINES_REST = 6,
    PHASE_LINES_TRAVEL = 7,
    PHASE_LOGO_AT_CORNERS = 8,
    PHASE_ENDED = 9
};

// The logo's words, each as the text and the length that the text routines take.
#define FIRST_WORD ctx.logoText.lineOne, ctx.logoText.firstWordLength
#define SECOND_WORD \
    ctx.logoText.lineOne + ctx.logoText.firstWordLength, ctx.logoText.lineOneLength - ctx.logoText.firstWordLength
#define LINE_ONE ctx.logoText.lineOne, ctx.logoText.lineOneLength
#define LINE_TWO ctx.logoText.lineTwo, ctx.logoText.lineTwoLength

// Milliseconds after the animation's start at which each phase ends.
extern const DWORD PhaseEnds[LOGO_PHASE_COUNT];

// Start-up's share of the backdrop, once the main window exists and before it is
// first shown: the brush, the logo fonts and layout, the clip region, the
// palette, the tile and the logo buffer.
void SetUpLogo(void);

// Fills ctx.logoText from the string table, with the maker's lines for a line
// that is not there.
void LoadLogoText(void);
// One logo line from the string table into line, or defaultLine when the table
// has none; returns its length.
int LoadLogoLine(UINT id, LPCSTR defaultLine, char line[LOGO_LINE_CHARS]);
// The length of line one's first word: up to the space nearest the middle, or
// the first half of a line without one.
int FirstWordLength(LPCSTR line, int length);

// The extent of the text in dc's font: width in the low word, height in the high.
DWORD MeasureText(HDC dc, LPCSTR text, int length);
// True when the off-screen logo buffer has its bitmap.
BOOL HasLogoBuffer(void);
// Fills the logo buffer with black (within its clip region).
void ClearLogoBuffer(void);
// Draws logo text into the logo buffer, or straight onto dc without one.
void DrawLogoText(HDC dc, LPCSTR text, int length, int x, int y);
// ORs a rectangle of the logo buffer onto dc at the same place; nothing
// without the buffer.
void CopyLogoBuffer(HDC dc, int x, int y, int width, int height);
// Gives a window's DC the current logo font and white text on pure blue
// cells; returns the font it had.
HGDIOBJ SelectLogoText(HDC dc);

// CMD_LOGO_STEP: advances the animation by the time elapsed since CMD_START,
// repaints, and posts the next step, or CMD_LICENSE once the last phase is over.
void LogoStep(void);
// The logo at rest in its corners at once, without the animation (an unattended
// run with progress).
void ShowFinishedLogo(void);
// The main window's WM_PAINT: the moving part of the current phase.
LRESULT PaintLogo(void);
// The main window's WM_ERASEBKGND: the background and the logo at rest.
LRESULT EraseBackdrop(HDC dc);

// Builds the backdrop palette when the screen suits it: 1 when it was built
// (the monochrome tile is then the one to shade), 0 when there is none.
int CreateBackdropPalette(HDC dc);
// WM_QUERYNEWPALETTE and WM_PALETTECHANGED: realises the backdrop palette and
// returns the number of entries that changed.
LRESULT RealizeBackdropPalette(UINT message, WPARAM wParam);
// Loads the tile that the palette's presence selects and gives it a DC.
void LoadBackdropTile(HDC windowDc, int paletteBuilt);
// Covers the range with tiles, shaded across the range when there is a palette.
void PaintTiles(HDC dc, int left, int top, int right, int bottom);
// The same, but only the tiles that meet `visible` are drawn.
void PaintTilesMeeting(HDC dc, const RECT *range, const RECT *visible);
// WM_TIMER: one tick of the twinkle.
LRESULT OnTwinkleTimer(void);

// Shutdown's share of the backdrop: deletes what was made, with what was
// selected into the tile and the logo buffer put back first.
void ReleaseBackdrop(void);

#endif
