// The logo's two lines: taken from the program's string table, where a packager's
// brand may have put its own, with the maker's lines when a line is missing;
// line one split into the two words that slide in from either side.
#include "backdrop/backdrop.h"

#include <string.h>

#include "archive/setup_context.h"

#define DEFAULT_LINE_ONE "ZAFROLask"
#define DEFAULT_LINE_TWO "Brellowick"
static_assert(sizeof DEFAULT_LINE_ONE - 1 <= LOGO_LINE_MAX && sizeof DEFAULT_LINE_TWO - 1 <= LOGO_LINE_MAX,
              "the maker's logo lines fit the logo");

int LoadLogoLine(UINT id, LPCSTR defaultLine, char line[LOGO_LINE_CHARS])
{
    int length = LoadStringA(ctx.instance, id, line, LOGO_LINE_CHARS);
    if (length > 0)
        return length;
    lstrcpynA(line, defaultLine, LOGO_LINE_CHARS);
    return lstrlenA(line);
}

// Where line one splits: after the space nearest its middle, else in the middle
// (the first word taking the odd character).
int FirstWordLength(LPCSTR line, int length)
{
    int middle = (length + 1) / 2;
    int best = middle;
    int bestDistance = length + 1;
    for (int i = 0; i < length; i++) {
        if (line[i] != ' ')
            continue;
        int distance = i + 1 > middle ? i + 1 - middle : middle - (i + 1);
        if (distance < bestDistance) {
            best = i + 1;
            bestDistance = distance;
        }
    }
    return best;
}

void LoadLogoText(void)
{
    LogoText *text = &ctx.logoText;
    text->lineOneLength = LoadLogoLine(IDS_LOGO_LINE_ONE, DEFAULT_LINE_ONE, text->lineOne);
    text->firstWordLength = FirstWordLength(text->lineOne, text->lineOneLength);
    text->lineTwoLength = LoadLogoLine(IDS_LOGO_LINE_TWO, DEFAULT_LINE_TWO, text->lineTwo);
}
