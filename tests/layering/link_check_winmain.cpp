// The program around the layer's entry point in its link check: the entry calls
// WinMain, which does nothing here.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return 0;
}
