// Per-thread objects: one per call site and thread, the same on every call, destroyed when their thread ends,
// also on Windows, where thread_local objects with destructors are not safe to use.
#include "fingerprint/engine/PerThread.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace gp::engine {
namespace {

std::atomic<int> gDestroyed{0};

struct Counted {
    std::vector<int> payload = std::vector<int>(1000, 7);
    ~Counted() { ++gDestroyed; }
};

Counted& first()
{
    return perThread<Counted>([] {});
}

Counted& second()
{
    return perThread<Counted>([] {});
}

TEST(PerThread, OneObjectPerSiteAndThreadDestroyedAsTheThreadEnds)
{
    EXPECT_EQ(&first(), &first());
    EXPECT_NE(&first(), &second());
    const Counted* mine = &first();
    const int before = gDestroyed;
    std::vector<std::thread> threads;
    std::atomic<int> separate{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            separate += &first() != mine && &first() == &first() && first().payload.size() == 1000 ? 1 : 0;
            second().payload.push_back(1);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(separate, 8);
    EXPECT_EQ(gDestroyed - before, 16) << "each thread's two objects, once";
}

} // namespace
} // namespace gp::engine
