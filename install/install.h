// Installing the files of the chosen package: where each goes, putting it on disk
// through a temporary file, the questions and failure boxes about it, the shared-file
// counts and the uninstall log.
#ifndef INSTALL_INSTALL_H
#define INSTALL_INSTALL_H

#include <windows.h>

#include "archive/setup_context.h"  // MESSAGE_CHARS
#include "install/install_result.h"

// Answers of ReportLocateProblem.
#define LOCATE_PROCEED 1
#define LOCATE_ABORTED 2
#define LOCATE_RETRY 4

// Answers of ReportInstallProblem: the attempt is to be repeated (forced now), or
// the file is settled: installed, skipped, or setup is being aborted.
#define INSTALL_REPORT_RETRY 0
#define INSTALL_REPORT_SETTLED 1

// Temporary install files are ZLINSTAL.000 to ZLINSTAL.099 in the target directory.
#define TEMP_NAME_COUNT 100
BOOL TempFilePath(char *path, const char *dir, int number);

// Location and install of the current item (ctx.currentItem).
WORD LocateFile(const char *kindDir, const char *fileName);
InstallResult InstallFile(const char *targetDir, const char *fileName);
InstallResult CompareWithExisting(const char *existingPath, const char *newPath, BOOL deleteIfIdentical);
// Whether the file carries the read-only attribute, as the runtime's status shows it.
BOOL IsWriteProtected(const char *path);
void DiscardTempFile(void);
void RemoveLeftoverTempFiles(void);

// Questions and failure boxes about the current item.
int ReportLocateProblem(HWND owner, WORD bits, const char *targetDir, const char *fileName);
int ReportInstallProblem(HWND owner, InstallResult result, const char *fileName);
// "User canceled setup.", said before setup is aborted at the user's word.
void ShowUserCanceled(void);
// The texts of the install report boxes, into a buffer of MESSAGE_CHARS characters.
void FormatMismatchText(char *text, const char *fileName, BOOL forced, InstallResult bits);
void FormatFailureText(char *text, const char *fileName, InstallResult result);

// The run log's line for the current item's outcome; existed tells whether a copy
// was at the target before the install (TargetExists).
BOOL TargetExists(const char *targetDir, const char *fileName);
void LogFileOutcome(const char *targetDir, const char *fileName, InstallResult result, BOOL existed);

// The product's Uninstall key, once the copy pass is over (the run log says
// where it went, or why not).
void RegisterUninstall(void);

// The records for an uninstaller. BeginCopy opens the uninstall log in appDir
// (asking whether to go on without it when it cannot) and writes this run's
// head; 0 when setup has been aborted.
BOOL BeginCopy(void);
void LogInstalledFile(LONG index);
// A folder below the application directory that this run created (one that was
// there already is not logged), so that the uninstall removes it once it is empty.
void LogCreatedFolder(LPCSTR fullPath);
void LogGroup(void);
void CloseUninstallLog(void);
int CountSharedFile(LONG index);
void FlushCounterFile(void);
// The product INI file is where the marks of the counted files are kept: a copy
// that replaces it must take them over. IsMarkStore tells whether a path is that
// file; CarryMarksInto writes its count sections into the new copy, FALSE when
// they could not all be carried.
BOOL IsMarkStore(const char *path);
BOOL CarryMarksInto(const char *newIniPath);

#endif
