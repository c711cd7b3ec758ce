// What the user part offers the other parts of the layer for the scripted user.
#ifndef W32_USER_SCRIPT_H
#define W32_USER_SCRIPT_H

#include <windows.h>

#include "core.h"

namespace w32 {

// The actions of a rule from `first` on, queued as input at the present virtual
// time as a dialog rule's actions are: a message box rule's actions after its
// answer ("answer OK ; click 2") act on the dialog that owns the box, or on the
// front-most visible dialog when the owner is none.
void QueueFollowingActions(const UserRule &rule, size_t first, HWND owner);

}  // namespace w32

#endif
