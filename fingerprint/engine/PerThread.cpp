#include "fingerprint/engine/PerThread.h"

#ifdef _WIN32
#include <utility>
#include <vector>

#include <windows.h>

namespace gp::engine::detail {

namespace {

using Pending = std::vector<std::pair<void*, void (*)(void*)>>;

// Runs as a thread ends, with that thread's list: the objects made last go first.
void WINAPI destroyPending(void* data)
{
    auto* pending = static_cast<Pending*>(data);
    if (pending == nullptr)
        return;
    for (auto it = pending->rbegin(); it != pending->rend(); ++it)
        it->second(it->first);
    delete pending;
}

DWORD pendingSlot()
{
    static const DWORD slot = FlsAlloc(destroyPending);
    return slot;
}

} // namespace

void destroyAtThreadEnd(void* object, void (*destroy)(void*))
{
    const DWORD slot = pendingSlot();
    if (slot == FLS_OUT_OF_INDEXES)
        return; // no slot: the object stays until the process ends
    auto* pending = static_cast<Pending*>(FlsGetValue(slot));
    if (pending == nullptr) {
        pending = new Pending();
        FlsSetValue(slot, pending);
    }
    pending->emplace_back(object, destroy);
}

} // namespace gp::engine::detail
#endif
