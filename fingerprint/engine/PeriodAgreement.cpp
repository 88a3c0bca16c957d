#include "fingerprint/engine/PeriodAgreement.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fingerprint/engine/MatchModel.h"
#include "fingerprint/engine/ProbeIndex.h"

namespace gp::engine {

void periodAgreement(const Alignment& al, const MatchModel& candidate, const ProbeIndex& index, MatchDetail& detail)
{
    if (index.period.empty() || candidate.period.empty())
        return;
    constexpr float cell = static_cast<float>(PeriodGrid::kCell);
    int overlap = 0;
    int gap = 0, probeSum = 0; // in tenths of a pixel: exact, whatever the order
    for (std::size_t n = 0; n < index.period.size(); ++n) {
        const int own = index.period[n];
        // Placed as Alignment::apply places it.
        const float x = al.cosT * index.periodX[n] - al.sinT * index.periodY[n] + al.tx;
        const float y = al.sinT * index.periodX[n] + al.cosT * index.periodY[n] + al.ty;
        if (x < 0 || y < 0)
            continue;
        const int cx = static_cast<int>(x / cell), cy = static_cast<int>(y / cell);
        if (cx >= candidate.periodCols || cy >= candidate.periodRows)
            continue;
        const int other = candidate.period[static_cast<std::size_t>(cy * candidate.periodCols + cx)];
        if (!other)
            continue;
        ++overlap;
        gap += std::abs(own - other);
        probeSum += own;
    }
    detail.periodOverlap = overlap;
    detail.periodGap = overlap ? static_cast<double>(gap) / static_cast<double>(probeSum) : 0.0;
}

} // namespace gp::engine
