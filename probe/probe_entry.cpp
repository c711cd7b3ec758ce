// verprobe's entry point on Windows. The probe needs nothing of the C runtime's
// start-up (the platform's C runtime DLL initialises itself), so it is linked
// without it and starts here: WinMain gets what the start-up would give it.
#include <windows.h>

#include "probe/program_arguments.h"

extern "C" void ProbeEntry(void)
{
    LPSTR arguments = (LPSTR)ArgumentsAfterProgramName(GetCommandLineA());
    ExitProcess((UINT)WinMain(GetModuleHandleA(NULL), NULL, arguments, SW_SHOWDEFAULT));
}
