// Installing the files of the chosen package: where each goes, putting it on disk
// through a temporary file, the questions and failure boxes about it, the shared-file
// counts and the uninstall log.
#ifndef INSTALL_INSTALL_H
#define INSTALL_INSTALL_H

#include <windows.h>

// Room for the longest message text built here or in the destination checks: a full
// path, a product name and the longest fixed wording, with space to spare.
#define MESSAGE_CHARS 512

// Answers of ReportLocateProblem.
#define LOCATE_PROCEED 1
#define LOCATE_ABORTED 2
#define LOCATE_RETRY 4

// Package selection: true when the item belongs to the package being installed.
BOOL IsItemInChosenPackage(LONG index);

// Temporary install files are ZLINSTAL.000 to ZLINSTAL.099 in the target directory.
#define TEMP_NAME_COUNT 100
BOOL TempFilePath(char *path, const char *dir, int number);
BOOL FileExists(const char *path);

// Location and install of the current item (ctx.currentItem).
WORD LocateFile(const char *kindDir, const char *fileName);
DWORD InstallFile(const char *targetDir, const char *fileName);
DWORD CompareWithExisting(const char *existingPath, const char *newPath, BOOL deleteIfIdentical);
void DiscardTempFile(void);
void RemoveLeftoverTempFiles(void);

// Questions and failure boxes about the current item.
int ReportLocateProblem(HWND owner, WORD bits, const char *targetDir, const char *fileName);
int ReportInstallProblem(HWND owner, DWORD result, const char *fileName);
// "User canceled setup.", said before setup is aborted at the user's word.
void ShowUserCanceled(void);
// The texts of the install report boxes, into a buffer of MESSAGE_CHARS characters.
void FormatMismatchText(char *text, const char *fileName, BOOL forced, DWORD bits);
void FormatFailureText(char *text, const char *fileName, DWORD result);

// The copy phase and its records for an uninstaller.
void BeginCopy(void);
BOOL OpenUninstallLog(void);
void WriteLogHead(void);
void LogInstalledFile(LONG index);
const char *UnderscoreBlanks(const char *text);
void CloseUninstallLog(void);
int CountSharedFile(LONG index);
void FlushCounterFile(void);

#endif
