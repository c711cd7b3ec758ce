// The desktop's shell: the DDE peer that serves "PROGMAN", lists its groups and
// executes the group and item commands. Only the layer includes this header.
#ifndef W32_PROGMAN_H
#define W32_PROGMAN_H

namespace w32 {

// Starts the shell of the desktop unless its [shell] section says it is absent or
// it is already running (or has already closed down) in this process.
void StartDesktopShell();

}  // namespace w32

#endif
