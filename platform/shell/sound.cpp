// sndPlaySoundA: the sound is recorded with its flags and whether its file is on
// the desktop.
#include <mmsystem.h>

#include "desktop/desktop.h"

#include <sys/stat.h>

BOOL WINAPI sndPlaySoundA(LPCSTR sound, UINT flags) {
    std::string path = sound ? sound : "";
    std::string host;
    struct stat st;
    bool present = !path.empty() && (flags & SND_MEMORY) == 0 && w32::HostPath(w32::FullWinPath(path), host) &&
                   stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    w32::Record("sound", {w32::Field("path", path), w32::Field("flags", flags), w32::Field("exists", present)});
    return TRUE;
}
