// The program images of a build: setup's and verprobe's, which go before the
// archive, and unsetup's, the uninstaller entry; each given on the command line
// or taken from a directory of stubs.
#ifndef MKSETUP_STUBS_H
#define MKSETUP_STUBS_H

#include <string>

namespace mksetup {

struct StubImages {
    std::string program;      // setup's program image
    std::string probe;        // verprobe's program image
    std::string uninstaller;  // unsetup's program image, "" for a setup file without one
};

// Fills what is empty in *images from the stubs: those in stubsDir when it is
// given, else the installed ones, found relative to mksetup's own program file.
// The uninstaller is taken only with the other stubs (not when the program and
// the probe are both given without stubsDir) and only when withUninstaller.
// A stub that is not there is an error that says where it looked.
bool FindStubs(const std::string &stubsDir, bool withUninstaller, StubImages *images, std::string *error);

// The directory that holds mksetup's own program file; "" when it is unknown.
std::string OwnDirectory();

}  // namespace mksetup

#endif
