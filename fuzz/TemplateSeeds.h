#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gp::fuzz {

struct Seed {
    std::string name; // file name in the corpus
    std::vector<std::uint8_t> bytes;
};

// Starting inputs for the template fuzzer, all made here from our own records: templates of synthetic prints (one
// and four views, with and without their flow grid, at another resolution), a damaged and a truncated one, and
// records whose header claims sizes and resolutions at and beyond import's limits (among them 16383 x 16383 px at
// 1 px/cm, which once took gigabytes to match).
std::vector<Seed> templateSeeds();

} // namespace gp::fuzz
