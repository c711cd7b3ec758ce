// The platform's simple sound call, as the layer provides it: sounds are
// recorded, not heard.
#ifndef W32_MMSYSTEM_H
#define W32_MMSYSTEM_H

#include <windows.h>

#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_MEMORY 0x0004
#define SND_LOOP 0x0008
#define SND_NOSTOP 0x0010

BOOL WINAPI sndPlaySoundA(LPCSTR sound, UINT flags);

#endif
