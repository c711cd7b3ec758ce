// Temporary file names: a new temporary file, and a path with another extension.
#include "driver/temp_names.h"

#include "archive/setup_context.h"

BOOL MakeTempFile(char *path)
{
    char directory[PATH_CHARS];
    directory[0] = '\0';
    path[0] = '\0';
    GetTempPathA(PATH_CHARS - 1, directory);
    return GetTempFileNameA(directory, "ZLX", 0, path) != 0;
}

BOOL ReplaceExtension(char *output, const char *path, const char *extension)
{
    int length = lstrlenA(path);
    if (length < 3 || length >= PATH_CHARS || lstrlenA(extension) != 3) {
        output[0] = '\0';
        return FALSE;
    }
    // The count includes the closing zero, so length - 2 keeps length - 3 characters: "ZLX1.TMP"
    // (8) becomes "ZLX1." before the extension is added.
    lstrcpynA(output, path, length - 2);
    lstrcatA(output, extension);
    return TRUE;
}
