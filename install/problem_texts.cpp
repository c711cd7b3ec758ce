// The texts of the install report boxes: a heading, the file name and one reason
// line for each result bit that has one, in a fixed order.
#include "install/install.h"

// The names below are at most an item's path long.
static_assert(ITEM_PATH_CHARS - 1 == 259, "the texts' precision is an item's path");

struct ReasonPiece {
    InstallResult bit;
    const char *text;
};

static const ReasonPiece mismatchPieces[] = {
    { VIF_MISMATCH, "\n  New and existing files mismatch" },
    { VIF_TEMPFILE, "\n  Could not delete TEMP file" },
    { VIF_SRCOLD, "\n  Trying to install older version (not recommended)\n  (IGNOREing will skip this file)" },
    { VIF_DIFFLANG, "\n  Trying to install different language version of Windows" },
    { VIF_DIFFCODEPG, "\n  Windows code page mismatch" },
    { VIF_DIFFTYPE, "\n  Different application type already exists" },
};

static const ReasonPiece failurePieces[] = {
    { VIF_WRITEPROT, "\n  Existing file write-protected" },
    { VIF_FILEINUSE, "\n  Existing file in use" },
    { VIF_OUTOFSPACE, "\n  Out of disk space" },
    { VIF_ACCESSVIOLATION, "\n  Access violation" },
    { VIF_SHARINGVIOLATION, "\n  Sharing violation" },
    { VIF_CANNOTCREATE, "\n  Cannot create file" },
    { VIF_OUTOFMEMORY, "\n  Out of memory" },
    { VIF_CANNOTREADSRC, "\n  Cannot read source file" },
    { VIF_CANNOTREADDST, "\n  Cannot examine existing file" },
    { VIF_CANNOTDELETE, "\n  Cannot delete existing file" },
    { VIF_CANNOTRENAME, "\n  Cannot rename TEMP file" },
    { VIF_BUFFTOOSMALL, "\n  Buffer too small" },
};

// Appends the piece of every bit present. The longest heading with every piece
// and an item's whole path stays well inside MESSAGE_CHARS.
static void AppendPieces(char *text, const ReasonPiece *pieces, int count, InstallResult bits)
{
    for (int i = 0; i < count; i++)
        if (bits & pieces[i].bit)
            lstrcatA(text, pieces[i].text);
}

void FormatMismatchText(char *text, const char *fileName, BOOL forced, InstallResult bits)
{
    wsprintfA(text, "%.259s:\n%s\n", fileName, forced ? "File still not installed" : "File not installed");
    AppendPieces(text, mismatchPieces, sizeof mismatchPieces / sizeof mismatchPieces[0], bits);
}

void FormatFailureText(char *text, const char *fileName, InstallResult result)
{
    wsprintfA(text, "Install failed for the following reasons:\n%.259s", fileName);
    AppendPieces(text, failurePieces, sizeof failurePieces / sizeof failurePieces[0], result);
}
