// Which items the chosen package installs: the common ones always, the 16-bit-only
// ones with the 16-bit package and the 32-bit-only ones with the 32-bit package.
#include "install/install.h"
#include "archive/archive.h"
#include "archive/setup_context.h"

BOOL IsItemInChosenPackage(LONG index)
{
    switch (EntryPackageKind(index)) {
    case PACKAGE_COMMON: return TRUE;
    case PACKAGE_16BIT: return ctx.use16BitPackage;
    case PACKAGE_32BIT: return !ctx.use16BitPackage;
    default: return FALSE;
    }
}
