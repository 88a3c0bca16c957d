#pragma once

#include <QImage>

#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "fingerprint/readers/ReaderBackend.h"
#include "fingerprint/readers/ReaderBackendFactory.h"
#include "fingerprint/synthetic/SyntheticFinger.h"

namespace gp::readers::testing {

// One impression of a synthetic finger, as an 8-bit grey QImage (500 dpi).
inline QImage syntheticImpression(int finger, int impression, std::uint64_t seed = 4242)
{
    // Growing a master finger is the slow part; each is grown once per test program.
    static std::map<std::pair<std::uint64_t, int>, std::unique_ptr<gp::engine::SyntheticFinger>> masters;
    auto& master = masters[{seed, finger}];
    if (!master)
        master = std::make_unique<gp::engine::SyntheticFinger>(seed, finger);
    const gp::engine::Image image = master->impression(impression);
    QImage out(image.width(), image.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out.scanLine(y), image.pixels.ptr(y), size_t(image.width()));
    return out;
}

// Restores the process-wide backend when a test ends.
struct BackendReset {
    ~BackendReset() { gp::readers::resetReaderBackend(); }
};

} // namespace gp::readers::testing
