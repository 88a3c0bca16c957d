#pragma once

// Internal: a second source of alignment anchors, for prints where false minutiae spoil the nearest-neighbour edges
// the edge vote relies on. Each minutia gets a compact signature taken in its own frame (so it does not change with
// rotation or shift) of two things around it: which cells of a disc hold a neighbour minutia pointing which way,
// and the ridge flow on three rings. Minutia pairs whose signatures agree best become extra anchor candidates.

#include <vector>

#include "fingerprint/engine/LocalDescriptor.h"
#include "fingerprint/engine/Parameters.h"

namespace gp::engine {

struct MatchModel;
struct Root;

// One descriptor per minutia of the model (its minutiae, flow and hull must be built).
std::vector<LocalDescriptor> buildDescriptors(const MatchModel& model, const MatcherParameters& p);

// The model's descriptors: its own when it has them, else built on this thread and kept while the same print (or
// the other print of the comparison) keeps coming back.
const std::vector<LocalDescriptor>& descriptorsOf(const MatchModel& model, const MatcherParameters& p);

// Appends to roots the minutia pairs whose descriptors agree best (that are not among them already), best first.
void addDescriptorRoots(const MatchModel& candidate, const MatchModel& probe, const MatcherParameters& p,
                        std::vector<Root>& roots);

} // namespace gp::engine
