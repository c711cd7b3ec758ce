// The 3-D look that the window manager draws windows and controls in: edges in
// the system's light and shadow colours, raised buttons and sunken fields,
// arrows, check marks and the dithered trough of a scroll bar. All take a DC
// and its logical coordinates.
#ifndef W32_USER_DRAW_3D_H
#define W32_USER_DRAW_3D_H

#include <windows.h>

namespace w32 {

void FillSolid(HDC dc, const RECT &r, COLORREF colour);
// A one-pixel edge: the top and left lines in one colour, the bottom and right
// lines in the other.
void Edge(HDC dc, const RECT &r, COLORREF topLeft, COLORREF bottomRight);
// A push button's raised face (pressed: sunken), edges and face filled.
void RaisedFace(HDC dc, const RECT &r, bool pressed);
// The sunken two-pixel edge of a field; the inside is left as it is.
void SunkenEdge(HDC dc, const RECT &r);
enum class Arrow { Up, Down, Left, Right };
// A solid arrow centred in the rectangle.
void DrawArrow(HDC dc, const RECT &r, Arrow direction, COLORREF colour);
// The check mark of a check box centred in the rectangle.
void DrawCheckMark(HDC dc, const RECT &r, COLORREF colour);
// A pixel-by-pixel checker of two colours (a scroll bar's trough).
void Checker(HDC dc, const RECT &r, COLORREF a, COLORREF b);
// The small "x" of a caption's close button.
void DrawCloseMark(HDC dc, const RECT &r, COLORREF colour);

}  // namespace w32

#endif
