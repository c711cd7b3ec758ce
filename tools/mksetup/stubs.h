// The program images that a build puts before the archive: setup's and
// verprobe's, given on the command line or taken from a directory of stubs.
#ifndef MKSETUP_STUBS_H
#define MKSETUP_STUBS_H

#include <string>

namespace mksetup {

struct StubImages {
    std::string program;  // setup's program image
    std::string probe;    // verprobe's program image
};

// Fills what is empty in *images from the stubs: those in stubsDir when it is
// given, else the installed ones, found relative to mksetup's own program file.
// A stub that is not there is an error that says where it looked.
bool FindStubs(const std::string &stubsDir, StubImages *images, std::string *error);

// The directory that holds mksetup's own program file; "" when it is unknown.
std::string OwnDirectory();

}  // namespace mksetup

#endif
