// The host's stand-in for the platform's shell services: opening a document with
// its default action.
#ifndef W32_SHELLAPI_H
#define W32_SHELLAPI_H

#include "w32/types.h"

// ShellExecuteA's results of 32 and below are errors.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                               INT nShowCmd);

#define ShellExecute ShellExecuteA

#endif
