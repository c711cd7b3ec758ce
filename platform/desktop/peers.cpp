// The desktop's peers: programs of the desktop that were running before the
// program started (its shell). Each registers how it starts and what it serves;
// the desktop starts them when the program first needs that service.
#include "desktop/desktop.h"

#include <utility>

namespace w32 {
namespace {

std::vector<std::pair<PeerService, void (*)()>> &Peers() {
    static std::vector<std::pair<PeerService, void (*)()>> peers;
    return peers;
}

}  // namespace

void RegisterPeer(PeerService service, void (*start)()) { Peers().push_back({service, start}); }

void StartPeers(PeerService service) {
    for (const auto &peer : Peers())
        if (peer.first == service) peer.second();
}

}  // namespace w32
