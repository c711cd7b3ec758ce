// Where a program's arguments start in the command line that the platform gives
// it: after the program's name, quoted or not, and the blanks that follow it.
#ifndef PROGRAM_ARGUMENTS_H
#define PROGRAM_ARGUMENTS_H

// The part of commandLine that WinMain receives as its command line: a pointer
// into commandLine, never NULL (its terminating zero when nothing follows).
const char *ArgumentsAfterProgramName(const char *commandLine);

#endif
