// Making a file that must be new: created exclusively, never through a link, so
// that nothing already there (a file, or a link to one elsewhere) is written.
#ifndef MKSETUP_NEW_FILE_H
#define MKSETUP_NEW_FILE_H

#include <cstdio>
#include <string>

namespace mksetup {

// A new file at path, open for writing in binary; nullptr with errno set when
// anything is there already (a dangling link included) or it cannot be made.
std::FILE *CreateNewFile(const std::string &path);

}  // namespace mksetup

#endif
