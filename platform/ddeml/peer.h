// What the layer's own DDE peers (the desktop's shell) need from the DDE management
// library beyond the platform's functions. Only the layer includes this header.
#ifndef W32_DDEML_PEER_H
#define W32_DDEML_PEER_H

#include "ddeml.h"

#include <cstdint>
#include <functional>

namespace w32 {

// DdeInitializeA for a peer application of the desktop: its calls are not the
// program's, so the transcript does not show them.
UINT DdeInitializePeer(DWORD *instance, PFNCALLBACK callback, DWORD flags);

// How long the peer takes to answer a transaction, in virtual milliseconds.
void SetDdeAnswerDelay(DWORD instance, uint64_t ms);

// Work that the peer does once it has answered the transaction in progress, such
// as closing down after a command told it to. It runs before the client's
// DdeClientTransaction returns, as the client's modal loop would see it.
void DdeAfterAnswer(std::function<void()> work);

}  // namespace w32

#endif
