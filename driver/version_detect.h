// Which Windows family setup runs on, from the version word that verprobe reports
// or, failing that, from setup's own.
#ifndef SETUP_VERSION_DETECT_H
#define SETUP_VERSION_DETECT_H

#include <windows.h>

#include "archive/setup_context.h"  // WindowsClass

#define PROBE_WAIT_MS 5000

// Runs the probe, sets windowsClass and windowsVersionText; for an unsupported
// version tells the user, sets aborting and posts CMD_QUIT.
void DetectWindowsVersion(void);

// The class of a version word (major version in bits 0-7, minor in 8-15, bit 31
// set on the 95/98 family).
int ClassifyWindowsVersion(DWORD version);
// The version text of a supported class into text (VERSION_TEXT_CHARS).
void FormatVersionText(char *text, int windowsClass, DWORD version);

#endif
