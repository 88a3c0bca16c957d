/*
 * Builds the access key by walking a table of character groups and drawing each character
 * independently from libsodium.
 */
#include "station/KeyGenerator.h"

#include <sodium.h>

namespace gp::mdlGENERATE {
namespace {

struct Group {
    int count;
    char lower;
    char upper;
};

constexpr Group kGroups[] = {{2, 'a', 'z'}, {3, '0', '9'}, {5, 'A', 'Z'}};

} // namespace

QString generateKey()
{
    // sodium_init is idempotent; randombytes_uniform draws without modulo bias.
    if (sodium_init() < 0)
        qFatal("libsodium could not be initialised");
    QString key;
    key.reserve(10);
    for (const Group& g : kGroups) {
        // Both ends count, hence the + 1: '0' to '9' gives a span of 10, and the draw yields 0 to
        // 9.
        const auto span = static_cast<uint32_t>(g.upper - g.lower + 1);
        for (int i = 0; i < g.count; ++i)
            key.append(QLatin1Char(static_cast<char>(g.lower + static_cast<int>(randombytes_uniform(span)))));
    }
    return key;
}

} // namespace gp::mdlGENERATE
