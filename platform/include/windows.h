// The host's stand-in for the platform's main header.
#ifndef W32_WINDOWS_H
#define W32_WINDOWS_H

#include "w32/types.h"
#include "w32/kernel.h"
#include "w32/user.h"
#include "w32/gdi.h"
#include "w32/advapi.h"

#endif
