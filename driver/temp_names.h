// The temporary files of start-up: the probe and the startup sound are written to
// an empty "ZLX" temporary file and then given their own extension.
#ifndef SETUP_TEMP_NAMES_H
#define SETUP_TEMP_NAMES_H

#include <windows.h>

// Has the platform make an empty temporary file with the prefix "ZLX" in the
// temporary directory and writes its name into path (PATH_CHARS); 0 when the
// platform gives no name.
BOOL MakeTempFile(char *path);
// Writes path with its last three characters (the TMP of a temporary name)
// replaced by the three of extension into output (PATH_CHARS); 0 when path is
// shorter than that.
BOOL ReplaceExtension(char *output, const char *path, const char *extension);

#endif
