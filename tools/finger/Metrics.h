#pragma once

#include <cstddef>
#include <vector>

namespace gp::finger {

struct ErrorRates {
    std::size_t genuine = 0, impostor = 0;
    double eer = 0;
    double fnmrAt1Percent = 0;        // FNMR at FMR <= 1 %
    double fnmrAtTenth = 0;           // FNMR at FMR <= 0.1 %
    double fnmrAtHundredth = 0;       // FNMR at FMR <= 0.01 %
    double fnmrAtThousandth = 0;      // FNMR at FMR <= 0.001 %, what a search over a gallery lives on
    double fnmrAtZero = 0;            // FNMR at FMR = 0
    double thresholdForHundredth = 0; // lowest threshold with FMR <= 0.01 %
    double fmrAtDefault = 0, fnmrAtDefault = 0;
    std::size_t falseMatchesAtDefault = 0;
    std::vector<double> fnmrAtMore; // FNMR at each of the further thresholds asked for
};

// Rates from genuine and impostor scores; "match" means score >= threshold.
ErrorRates errorRates(std::vector<double> genuine, std::vector<double> impostor, double defaultThreshold,
                      const std::vector<double>& moreThresholds = {});

// The lowest threshold at which at most floor(maxFmr * n) of the n impostor scores reach it.
double thresholdAtFmr(std::vector<double> impostor, double maxFmr);

} // namespace gp::finger
