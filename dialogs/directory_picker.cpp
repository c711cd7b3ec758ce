// The directory picker: the platform's file-open dialog with a template that hides
// the file list and the file-name field, which holds the dummy name "foo". OK
// returns the path of "foo" in the directory being shown.
#include "dialogs/dialogs.h"
#include "archive/setup_context.h"
#include <commdlg.h>
#include "resources/resource.h"

#define PICKER_FILE_CHARS 256
#define PICKER_DUMMY_NAME "foo"
// The record as the platform's version 4 file dialogs know it.
#define PICKER_RECORD_SIZE 76

// The directory in front of the file name the picker reports, without its
// trailing backslash; FALSE when the reported offset does not lie in the path.
static BOOL CutAtFileName(char *directory, const char *path, WORD fileOffset)
{
    if (fileOffset < 1 || fileOffset > lstrlenA(path))
        return FALSE;
    lstrcpynA(directory, path, fileOffset);
    return TRUE;
}

static BOOL IsDriveRoot(const char *directory)
{
    return lstrlenA(directory) == 2 && directory[1] == ':';
}

int BrowseForDirectory(HWND owner, char *text)
{
    char file[PICKER_FILE_CHARS];
    char chosen[PATH_CHARS];
    OPENFILENAMEA picker = {};
    picker.lStructSize = PICKER_RECORD_SIZE;
    picker.hwndOwner = owner;
    picker.hInstance = ctx.instance;
    picker.lpstrFile = file;
    picker.nMaxFile = PICKER_FILE_CHARS;
    picker.lpstrInitialDir = text;
    picker.lpstrTitle = "Select Existing Directory";
    picker.Flags = OFN_HIDEREADONLY | OFN_ENABLETEMPLATE | OFN_NOREADONLYRETURN | OFN_NOTESTFILECREATE;
    picker.lpTemplateName = MAKEINTRESOURCEA(IDD_PICKER);
    // A drive's root is not a directory to install into: the picker comes back.
    // Each time the file-name field holds the dummy name again: left holding the
    // full path just returned, OK would return that path whatever directory the
    // user goes to, and the picker would come back until Cancel.
    do {
        lstrcpynA(file, PICKER_DUMMY_NAME, PICKER_FILE_CHARS);
        if (!GetOpenFileNameA(&picker) || !CutAtFileName(chosen, file, picker.nFileOffset))
            return 0;
    } while (IsDriveRoot(chosen));
    lstrcpynA(text, chosen, PATH_CHARS);
    return 1;
}
