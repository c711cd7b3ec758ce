// A build stopped from outside (Ctrl-C, a termination request) removes the
// temporary files it has made beside the output before the program ends.
#ifndef MKSETUP_INTERRUPT_H
#define MKSETUP_INTERRUPT_H

#include <string>
#include <vector>

namespace mksetup {

// From now on an interrupt or a termination request removes these files and
// ends the program as the request would have ended it. Called once, before the
// first of them is made.
void RemoveOnInterrupt(const std::vector<std::string> &paths);

}  // namespace mksetup

#endif
