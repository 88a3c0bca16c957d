#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace gp::fuzz {

// Runs bytes through what the station does with a stored template: import, the match-ready form, and a comparison
// with the record's first view as the probe. A refused record is fine; an accepted one must export to the same
// bytes, keep its match-ready form within its memory bound and score from 0 to 100. Returns what went wrong, empty
// when nothing did. Errors other than a refusal propagate (a fuzzer reports them as crashes).
std::string checkTemplateInput(std::span<const std::uint8_t> bytes);

} // namespace gp::fuzz
