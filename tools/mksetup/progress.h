// The build's progress on a terminal.
#ifndef MKSETUP_PROGRESS_H
#define MKSETUP_PROGRESS_H

#include <cstdio>
#include <functional>
#include <vector>

#include "tools/mksetup/mksetup.h"

namespace mksetup {

// Whether the stream is a terminal.
bool IsTerminal(std::FILE *stream);

// A progress display for BuildOptions::progress writing to the stream: a line
// for each entry once it and those before it are compressed, in table order, and
// below them one line, written over each time, with the entries done and the
// share of all the sources' bytes.
std::function<void(const std::vector<EntryProgress> &)> TerminalProgress(std::FILE *stream);

}  // namespace mksetup

#endif
