/*
 * Turns genuine and impostor scores into error rates by sorting both lists and binary searching
 * them at each threshold. Thresholds for a wanted false-match rate come from the impostor scores
 * alone, and the miss rates are then read from the genuine ones. The helpers need ascending input,
 * so both public functions sort their own copies first.
 */
#include "tools/finger/Metrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gp::finger {

namespace {

// Fraction of sorted values that are >= t, and < t.
double atOrAbove(const std::vector<double>& sorted, double t)
{
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), t);
    return sorted.empty() ? 0.0 : static_cast<double>(sorted.end() - it) / static_cast<double>(sorted.size());
}

// Smallest threshold among the candidate cut points whose FMR stays within the bound.
double thresholdFor(const std::vector<double>& impostor, double maxFmr)
{
    if (impostor.empty())
        return 0.0;
    // Allowed false matches: floor(maxFmr * n); the threshold sits just above the next-highest impostor score.
    const auto allowed = static_cast<std::size_t>(std::floor(maxFmr * static_cast<double>(impostor.size()) + 1e-9));
    if (allowed >= impostor.size())
        return impostor.front();
    // With 1000 scores and a bound of 1 %, allowed is 10 and this is index 989, leaving 10 scores
    // above it. The next double up then shuts out this score and its ties.
    const double above = impostor[impostor.size() - 1 - allowed];
    return std::nextafter(above, std::numeric_limits<double>::infinity());
}

} // namespace

ErrorRates errorRates(std::vector<double> genuine, std::vector<double> impostor, double defaultThreshold,
                      const std::vector<double>& moreThresholds)
{
    std::sort(genuine.begin(), genuine.end());
    std::sort(impostor.begin(), impostor.end());
    ErrorRates r;
    r.genuine = genuine.size();
    r.impostor = impostor.size();
    auto fnmr = [&](double t) { return 1.0 - atOrAbove(genuine, t); };
    auto fmr = [&](double t) { return atOrAbove(impostor, t); };

    // The rates change only at a score, so cuts at each score and just above it cover every step.
    std::vector<double> cuts = genuine;
    cuts.insert(cuts.end(), impostor.begin(), impostor.end());
    // Loops over a copy, since push_back may reallocate cuts.
    for (double& c : std::vector<double>(cuts))
        cuts.push_back(std::nextafter(c, std::numeric_limits<double>::infinity()));
    std::sort(cuts.begin(), cuts.end());
    // Larger than any gap between two rates, so the first cut always sets the EER.
    double bestGap = 2.0;
    for (double t : cuts) {
        const double a = fmr(t), b = fnmr(t);
        if (std::fabs(a - b) < bestGap) {
            bestGap = std::fabs(a - b);
            r.eer = (a + b) / 2;
        }
    }
    r.fnmrAt1Percent = fnmr(thresholdFor(impostor, 0.01));
    r.fnmrAtTenth = fnmr(thresholdFor(impostor, 0.001));
    r.thresholdForHundredth = thresholdFor(impostor, 0.0001);
    r.fnmrAtHundredth = fnmr(r.thresholdForHundredth);
    r.fnmrAtThousandth = fnmr(thresholdFor(impostor, 0.00001));
    r.fnmrAtZero = fnmr(thresholdFor(impostor, 0.0));
    r.fmrAtDefault = fmr(defaultThreshold);
    r.falseMatchesAtDefault =
        static_cast<std::size_t>(impostor.end() - std::lower_bound(impostor.begin(), impostor.end(), defaultThreshold));
    r.fnmrAtDefault = fnmr(defaultThreshold);
    for (const double t : moreThresholds)
        r.fnmrAtMore.push_back(fnmr(t));
    return r;
}

double thresholdAtFmr(std::vector<double> impostor, double maxFmr)
{
    std::sort(impostor.begin(), impostor.end());
    return thresholdFor(impostor, maxFmr);
}

} // namespace gp::finger
