#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "fingerprint/engine/Extractor.h"
#include "fingerprint/synthetic/SyntheticFinger.h"

namespace gp::engine::test {

inline constexpr std::uint64_t kSeed = 20240611;

// Impressions are made once per test program; generating a master takes a noticeable fraction of a second.
inline const Image& impression(int finger, int k)
{
    static std::map<std::pair<int, int>, Image> cache;
    static std::map<int, SyntheticFinger> masters;
    auto key = std::make_pair(finger, k);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    auto m = masters.find(finger);
    if (m == masters.end())
        m = masters.emplace(finger, SyntheticFinger(kSeed, finger)).first;
    return cache.emplace(key, m->second.impression(k)).first->second;
}

inline FeatureSet features(const Image& image)
{
    const Extraction e = extract(image);
    EXPECT_FALSE(e.quality.poor) << e.quality.reason;
    return e.features;
}

// The real fingerprint folder, when the environment names one that exists.
inline std::optional<std::filesystem::path> fingerprintFolder()
{
    const char* dir = std::getenv("GATEPASS_FINGERPRINTS");
    if (dir == nullptr || !std::filesystem::is_directory(dir))
        return std::nullopt;
    return std::filesystem::path(dir);
}

} // namespace gp::engine::test
