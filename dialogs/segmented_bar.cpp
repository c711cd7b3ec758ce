// A progress bar of separate segments, drawn straight onto a black rectangle
// control: lit segments in the bar's colour, the others dark grey.
#include "dialogs/dialogs.h"

// done x n / whole rounded to the nearest whole segment, halves up. The product is
// formed in 64 bits so that files beyond 2^31 / 40 bytes light the right number.
int LitSegments(LONG done, LONG whole, int segments)
{
    if (whole <= 0 || done <= 0)
        return 0;
    LONGLONG lit = (2 * (LONGLONG)done * segments / whole + 1) / 2;
    return lit > segments ? segments : (int)lit;
}

// A segment whose state is the same in both counts already looks right.
static BOOL SegmentChanges(int segment, int lit, int shownLit)
{
    return shownLit < 0 || (segment < lit) != (segment < shownLit);
}

void DrawSegmentedBar(HWND bar, LONG done, LONG whole, COLORREF colour, int segments, int shownLit)
{
    RECT client;
    if (!bar || segments <= 0 || !GetClientRect(bar, &client))
        return;
    int width = client.right - client.left;
    int pitch = (width - 4) / segments;
    int left = client.left + (width - segments * pitch) / 2;
    int lit = LitSegments(done, whole, segments);
    HDC dc = GetDC(bar);
    if (!dc)
        return;
    HBRUSH litBrush = CreateSolidBrush(colour);
    HBRUSH unlitBrush = (HBRUSH)GetStockObject(DKGRAY_BRUSH);
    for (int i = 0; i < segments; i++) {
        if (!SegmentChanges(i, lit, shownLit))
            continue;
        RECT segment = { left + i * pitch, client.top + 2, left + (i + 1) * pitch - 2, client.bottom - 1 };
        FillRect(dc, &segment, i < lit && litBrush ? litBrush : unlitBrush);
    }
    if (litBrush)
        DeleteObject(litBrush);
    ReleaseDC(bar, dc);
}
