// unsetup's entry point: the command line may name the uninstall log.
#include "unsetup/unsetup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    uninstall.instance = instance;
    return RunUninstall(commandLine);
}
