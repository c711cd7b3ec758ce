// setup's entry point on Windows. setup is linked without the C runtime's start-up,
// which would be nearly a tenth of its file: the platform's C runtime DLL initialises
// itself, and what setup needs of the start-up is done here.
#include <windows.h>

#include <stdlib.h>

#include "probe/program_arguments.h"

// The program's static constructors, as the linker lays them out: -1, the
// constructors, 0. They run from the last to the first, as the start-up runs them.
extern "C" void (*__CTOR_LIST__[])(void);

static void RunStaticConstructors(void)
{
    int count = 0;
    while (__CTOR_LIST__[count + 1] != NULL)
        count++;
    for (; count > 0; count--)
        __CTOR_LIST__[count]();
}

// WinMain gets what the start-up would give it; exit, not ExitProcess, so that the
// C runtime flushes and closes the files that are still open, as after the start-up.
extern "C" void SetupEntry(void)
{
    RunStaticConstructors();
    LPSTR arguments = (LPSTR)ArgumentsAfterProgramName(GetCommandLineA());
    exit(WinMain(GetModuleHandleA(NULL), NULL, arguments, SW_SHOWDEFAULT));
}
