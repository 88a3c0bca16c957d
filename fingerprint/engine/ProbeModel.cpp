/*
 * Builds the plain match model first, then derives the probe index and, when descriptorRoots is
 * positive, the descriptors from it.
 */
#include "fingerprint/engine/ProbeModel.h"

#include <memory>

#include "fingerprint/engine/Descriptors.h"
#include "fingerprint/engine/ProbeIndex.h"

namespace gp::engine {

MatchModel probeModel(const FeatureSet& features, const MatcherParameters& p)
{
    MatchModel model = MatchModel::build(features, p);
    auto index = std::make_shared<const ProbeIndex>(ProbeIndex::build(model, p));
    // Read before the move below empties the pointer.
    model.probeIndexBytes = index->memoryBytes();
    model.probeIndex = std::move(index);
    if (p.descriptorRoots > 0)
        model.descriptors = buildDescriptors(model, p);
    return model;
}

} // namespace gp::engine
