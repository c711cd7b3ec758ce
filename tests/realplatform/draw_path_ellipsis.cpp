// draw_path_ellipsis: runs the path-ellipsis cases of path_ellipsis_cases.h on
// the real platform in the dialogs' face, one line per case and way; the exit
// code is the number of lines that are not as the layer draws them.
#include <windows.h>

#include "tests/realplatform/path_ellipsis_cases.h"

int main()
{
    HDC dc = CreateCompatibleDC(NULL);
    HFONT font = CreateFontA(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                             DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    SelectObject(dc, font);
    int wrong = path_ellipsis::RunCases(dc, stdout);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    wrong += path_ellipsis::RunCases(dc, stdout);
    DeleteObject(font);
    DeleteDC(dc);
    return wrong;
}
