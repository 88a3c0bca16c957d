#pragma once

// Internal: the runs of pairs that the anchor stages gather before they test them. A loop per short list would
// mislead the branch predictor at every list's end, so each stage first copies its lists into one run.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "fingerprint/engine/Simd.h"

namespace gp::engine {

// Asks for the cache line holding `at`, not waiting for it.
inline void fetchAhead(const void* at)
{
#if GP_SSE2
    _mm_prefetch(static_cast<const char*>(at), _MM_HINT_T0);
#else
    static_cast<void>(at);
#endif
}

// Makes `v` at least n long. The buffers only grow, so that a comparison does not clear what the next one
// overwrites anyway.
template <class T> void growTo(std::vector<T>& v, std::size_t n)
{
    if (v.size() < n)
        v.resize(n);
}

// Appends one padded list (list[0, count)) to a run of pairs to test, every item paired with `owner`. The first
// Copy slots are copied whole, so the short lists, most of them, take no loop; the run has `room` for them. A
// longer list gets room on top, so every later owner still has its slots.
template <std::size_t Copy, class Item, class Owner>
void appendList(std::vector<Item>& items, std::vector<Owner>& owners, std::size_t& room, std::size_t& pairs,
                const Item* list, std::uint32_t count, Owner owner)
{
    std::memcpy(items.data() + pairs, list, Copy * sizeof(Item));
    std::fill_n(owners.data() + pairs, Copy, owner);
    if (count <= Copy) {
        pairs += count;
        return;
    }
    room += count;
    growTo(items, room);
    growTo(owners, room);
    for (std::uint32_t k = 0; k < count; ++k, ++pairs) {
        items[pairs] = list[k];
        owners[pairs] = owner;
    }
}

} // namespace gp::engine
