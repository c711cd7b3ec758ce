// setup's command line: how a run is driven (/S, /SP), the application directory
// (/D=), the group (/GROUP=, /NOGROUP) and the run log (/LOG=).
#ifndef SETUP_COMMAND_LINE_H
#define SETUP_COMMAND_LINE_H

#include <windows.h>

// Reads the command line into ctx and logPath (PATH_CHARS, empty without /LOG=).
// NULL when it is acceptable, else why it is refused; every switch is read even
// then, so that a refusal of an unattended run is not shown on the screen.
LPCSTR ReadCommandLine(LPCSTR commandLine, char *logPath);
// Opens the run log when the command line names one and writes its first lines;
// FALSE when it cannot be created.
BOOL StartRunLog(LPCSTR logPath, LPCSTR commandLine);
// Tells why the command line was refused: in a box when a person is there, in
// the log in any case.
void RefuseCommandLine(LPCSTR reason);
// The last line of the log, the exit code and its meaning; returns the code.
int FinishRun(int exitCode);

#endif
