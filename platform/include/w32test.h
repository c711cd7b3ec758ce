// The simulated desktop's test interface: unit tests of the layer and of the
// product set up a desktop, run code against it and read what it recorded. The
// product itself never includes this header.
#ifndef W32TEST_H
#define W32TEST_H

#include <string>
#include <vector>

namespace w32test {

// Makes the desktop described by the text (the desktop file's format) the one of
// this process, after forgetting the previous one. Relative host directories are
// relative to baseDir. The transcript is kept in memory unless the text names a
// transcript file.
void LoadDesktop(const std::string &text, const std::string &baseDir);
// Loads a desktop file as a program of the desktop would (no W32_DESKTOP needed).
void LoadDesktopFile(const std::string &path);
// Forgets the desktop and the state of every part of the layer: open files,
// memory, INI caches, windows, the clock, the scripted user's counts.
void ResetDesktop();

// Lets virtual time pass, as a program that waits that long would see it.
void AdvanceClock(unsigned ms);

// The transcript's lines so far (the file's, when the desktop writes one).
std::vector<std::string> TranscriptLines();
// The tests' own helpers read these lines and the host's files (tests/support).

}  // namespace w32test

#endif
