/*
 * Scores fingerprint images against one another and reports either the raw pair scores or error
 * rates per folder, pooled, and with one folder left out. Both commands first extract the images
 * in parallel, then fill the half of a flat n by n matrix above its diagonal; later figures are
 * read from that matrix without matching again. Images that fail extraction stay in the set and
 * score 0, so indices and pair counts hold. The samples of a folder lie side by side in one
 * vector, so an index range stands for a folder.
 */
#include <algorithm>
#include <iomanip>
#include <iostream>

#include "fingerprint/engine/Enrolment.h"
#include "fingerprint/engine/Matcher.h"
#include "tools/finger/Cli.h"
#include "tools/finger/Metrics.h"
#include "tools/finger/Progress.h"

namespace gp::finger {

namespace {

// One image and what extraction made of it. The model is filled only when usable is true, so
// scores are taken through pairScore, which checks the flag.
struct Sample {
    std::string path;
    int finger = 0, impression = 0;
    bool usable = false;
    engine::MatchTemplate model;
};

// An unusable image on either side gives 0. At a positive threshold a poor scan therefore raises
// the FNMR through its genuine pairs, and its impostor pairs count as correctly rejected.
double pairScore(const Sample& a, const Sample& b)
{
    return a.usable && b.usable ? engine::score(a.model, b.model) : 0.0;
}

void extractAll(std::vector<Sample>& samples, int dpi, int threads, const std::string& what)
{
    Progress progress(what, samples.size());
    // Each task writes only its own samples[i], so no lock is needed as long as the vector is not
    // resized while the loop runs.
    parallelFor(samples.size(), threads, [&](std::size_t i) {
        try {
            const engine::Extraction e = extractFile(samples[i].path, dpi);
            samples[i].usable = !e.quality.poor;
            if (samples[i].usable)
                samples[i].model = engine::MatchTemplate(e.features);
        } catch (const engine::EngineError&) {
            samples[i].usable = false; // scores 0 against everything
        }
        progress.advance();
    });
}

// Scores the pairs i < j that `wanted` picks into scores[i * n + j], a row of pairs per task.
template <class Wanted>
void scorePairs(const std::vector<Sample>& samples, int threads, std::vector<double>& scores, Wanted&& wanted)
{
    // Task i writes only row i, so the rows need no lock. Pairs that are not wanted keep whatever
    // the caller put there, so scores must come in with n * n preset elements.
    const std::size_t n = samples.size();
    Progress progress("comparing", n * (n - 1) / 2);
    parallelFor(n, threads, [&](std::size_t i) {
        for (std::size_t j = i + 1; j < n; ++j)
            if (wanted(i, j))
                scores[i * n + j] = pairScore(samples[i], samples[j]);
        // Counts the whole row, skipped pairs included, so that the sum meets the total: with n =
        // 4 the rows give 3 + 2 + 1 + 0 = 6 = 4 * 3 / 2.
        progress.advance(n - i - 1);
    });
}

// Takes a fraction: 0.0123 becomes "1.23 %". The local stream keeps its number format away from
// std::cout.
std::string percent(double v)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision(2) << v * 100 << " %";
    return s.str();
}

// The station's gallery sizes: records of a full enrolment's views each, searched with a one-view touch.
constexpr std::size_t kGalleryRecords[] = {1, 100, 1000, 10000};

// The search threshold is asked for by number of views, not records, hence the multiplication. The
// order follows kGalleryRecords, since printRates pairs the two by index.
std::vector<double> stationThresholds()
{
    std::vector<double> thresholds;
    for (const std::size_t records : kGalleryRecords)
        thresholds.push_back(engine::identificationThreshold(records * engine::kMaxEnrolmentSamples));
    return thresholds;
}

std::string withThousands(std::size_t n)
{
    std::string digits = std::to_string(n);
    // The position is signed so that it can drop below zero and end the loop: 10000 has 5 digits,
    // so a comma goes in at 2 and the next position is -1. For 100 it starts at 0, which avoids a
    // leading comma.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

void printRates(const std::string& name, const ErrorRates& r)
{
    std::cout << name << ": genuine " << r.genuine << ", impostor " << r.impostor << "\n"
              << "  EER " << percent(r.eer) << "\n"
              << "  FNMR at FMR <= 1 %     " << percent(r.fnmrAt1Percent) << "\n"
              << "  FNMR at FMR <= 0.1 %   " << percent(r.fnmrAtTenth) << "\n"
              << "  FNMR at FMR <= 0.01 %  " << percent(r.fnmrAtHundredth) << " (threshold " << std::setprecision(2)
              << std::fixed << r.thresholdForHundredth << ")\n"
              << "  FNMR at FMR <= 0.001 % " << percent(r.fnmrAtThousandth) << "\n"
              << "  FNMR at FMR = 0        " << percent(r.fnmrAtZero) << "\n"
              << "  at default threshold " << engine::defaultThreshold() << ": FMR " << percent(r.fmrAtDefault) << " ("
              << r.falseMatchesAtDefault << " of " << r.impostor << "), FNMR " << percent(r.fnmrAtDefault) << "\n";
    // One view against one view, at the threshold a search over that many records of four views asks.
    const std::vector<double> thresholds = stationThresholds();
    // The rates, thresholds and record counts belong together by position, because the callers
    // pass stationThresholds() to errorRates. Rates computed without further thresholds would
    // print no lines here.
    for (std::size_t k = 0; k < r.fnmrAtMore.size() && k < thresholds.size(); ++k)
        std::cout << "  at the station's threshold for " << withThousands(kGalleryRecords[k]) << " record"
                  << (kGalleryRecords[k] == 1 ? "" : "s") << " (" << thresholds[k] << "): FNMR "
                  << percent(r.fnmrAtMore[k]) << "\n";
}

} // namespace

// Prints one line "i j score" per pair, where i and j are the images' positions on the command
// line, counted from 0.
int runScores(const Arguments& a)
{
    if (a.positional.size() < 2)
        throw UsageError("scores takes two or more images");
    std::vector<Sample> samples(a.positional.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i].path = a.positional[i];
    extractAll(samples, a.dpi, a.threads, "extracting");
    const std::size_t n = samples.size();
    std::vector<double> scores(n * n, 0.0);
    scorePairs(samples, a.threads, scores, [](std::size_t, std::size_t) { return true; });
    std::cout << std::fixed << std::setprecision(2);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            std::cout << i << " " << j << " " << scores[i * n + j] << "\n";
    return kExitOk;
}

namespace {

// A folder's samples are the half-open range first to end in the common vector; its scores are
// collected from pairs inside that range alone.
struct Folder {
    std::string name;
    std::size_t first = 0, end = 0; // its samples
    std::vector<double> genuine, impostor;
};

// Uses the same inclusive comparison as errorRates, so counts from both can stand side by side.
std::size_t countAtOrAbove(const std::vector<double>& scores, double t)
{
    return static_cast<std::size_t>(std::count_if(scores.begin(), scores.end(), [t](double s) { return s >= t; }));
}

} // namespace

int runEval(const Arguments& a)
{
    if (a.positional.empty())
        throw UsageError("eval takes one or more folders");
    std::vector<Sample> samples;
    std::vector<Folder> folders;
    for (const std::string& arg : a.positional) {
        const auto [dir, dpi] = folderAndDpi(arg, a.dpi);
        std::vector<Sample> own;
        for (const FingerImage& image : fingerImages(dir))
            own.push_back({image.path, image.finger, image.impression, false, {}});
        // A single image forms no pair, so there would be nothing to rate.
        if (own.size() < 2)
            throw engine::EngineError("fewer than two <finger>_<impression> images in " + dir);
        extractAll(own, dpi, a.threads, "extracting " + dir);
        // Must come before the insert below, while samples.size() is still this folder's start.
        // Folders of 80 and 50 images get the ranges 0 to 80 and 80 to 130.
        folders.push_back({dir, samples.size(), samples.size() + own.size(), {}, {}});
        samples.insert(samples.end(), own.begin(), own.end());
    }
    std::vector<std::size_t> folderOf(samples.size());
    for (std::size_t f = 0; f < folders.size(); ++f)
        std::fill(folderOf.begin() + static_cast<std::ptrdiff_t>(folders[f].first),
                  folderOf.begin() + static_cast<std::ptrdiff_t>(folders[f].end), f);
    // Pairs across folders are impostor pairs too, for the volume a low false-match rate needs, except those with
    // the same finger number: two sets may hold the same fingers (as FVC2000 DB1 and DB2 do).
    const std::size_t n = samples.size();
    const auto crossImpostor = [&](std::size_t i, std::size_t j) {
        return folderOf[i] != folderOf[j] && samples[i].finger != samples[j].finger;
    };
    // Memory grows with the square of the image count: 10000 images take 100 million doubles.
    // Pairs across folders with the same finger number stay 0, and none of the loops below reads
    // them.
    std::vector<double> scores(n * n, 0.0);
    scorePairs(samples, a.threads, scores,
               [&](std::size_t i, std::size_t j) { return folderOf[i] == folderOf[j] || crossImpostor(i, j); });
    const double threshold = engine::defaultThreshold();
    std::vector<double> pooledGenuine, pooledImpostor;
    struct Cross {
        std::size_t a, b;
        double score;
    };
    // Keeps both folder indices with each score, so that the leave-one-out step can tell which
    // pairs involve a given folder.
    std::vector<Cross> cross;
    double eerSum = 0;
    for (Folder& folder : folders) {
        std::size_t poor = 0;
        for (std::size_t i = folder.first; i < folder.end; ++i) {
            poor += !samples[i].usable;
            // Starts above i because only that half of the matrix is filled. Pairs of poor images
            // are included with their 0.
            for (std::size_t j = i + 1; j < folder.end; ++j)
                (samples[i].finger == samples[j].finger ? folder.genuine : folder.impostor)
                    .push_back(scores[i * n + j]);
        }
        const ErrorRates r = errorRates(folder.genuine, folder.impostor, threshold, stationThresholds());
        eerSum += r.eer;
        printRates(folder.name + " (" + std::to_string(folder.end - folder.first) + " images, " + std::to_string(poor) +
                       " poor or unreadable)",
                   r);
        pooledGenuine.insert(pooledGenuine.end(), folder.genuine.begin(), folder.genuine.end());
        pooledImpostor.insert(pooledImpostor.end(), folder.impostor.begin(), folder.impostor.end());
    }
    // With one folder there are no pairs across folders, and leaving it out would leave no scores
    // to set a threshold on.
    if (folders.size() < 2)
        return kExitOk;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (crossImpostor(i, j))
                cross.push_back({folderOf[i], folderOf[j], scores[i * n + j]});
    for (const Cross& c : cross)
        pooledImpostor.push_back(c.score);
    // Each folder weighs the same in this mean, whatever its size, while in the pooled rates below
    // a folder weighs by its number of pairs.
    std::cout << "mean EER over " << folders.size()
              << " folders: " << percent(eerSum / static_cast<double>(folders.size())) << "\n";
    printRates("pooled, with " + std::to_string(cross.size()) + " impostor pairs across folders",
               errorRates(pooledGenuine, pooledImpostor, threshold, stationThresholds()));
    // The top of the impostor tail, which the default threshold and the gallery line are fitted on.
    std::cout << "  impostor pairs at or above 10 / 12 / 14 / 16 / 18:";
    for (const double t : {10.0, 12.0, 14.0, 16.0, 18.0})
        std::cout << (t == 10.0 ? " " : " / ") << countAtOrAbove(pooledImpostor, t);
    std::cout << "\n";
    // Leave one folder out: a threshold set by the default threshold's rule (FMR 1e-5 pooled, so that each sensor
    // keeps 1e-4) on every impostor pair that does not involve the folder, and the folder's own rates at it, so
    // that no figure comes from the data its threshold was set on.
    std::cout << "leave one folder out (threshold at FMR <= 0.001 % of the pairs of the other folders):\n";
    // With three folders and f = 0, others holds the impostor pairs inside folders 1 and 2 and
    // those between them; touching holds the pairs between 0 and 1 and between 0 and 2.
    for (std::size_t f = 0; f < folders.size(); ++f) {
        std::vector<double> others, touching;
        for (std::size_t g = 0; g < folders.size(); ++g)
            if (g != f)
                others.insert(others.end(), folders[g].impostor.begin(), folders[g].impostor.end());
        for (const Cross& c : cross)
            (c.a == f || c.b == f ? touching : others).push_back(c.score);
        const double t = thresholdAtFmr(others, 0.00001);
        // Passing t as the default threshold makes the "AtDefault" fields hold this folder's rates
        // at t.
        const ErrorRates r = errorRates(folders[f].genuine, folders[f].impostor, t);
        std::cout << "  " << folders[f].name << ": threshold " << std::fixed << std::setprecision(2) << t
                  << ", false matches " << r.falseMatchesAtDefault << " of " << r.impostor << ", across folders "
                  << countAtOrAbove(touching, t) << " of " << touching.size() << ", FNMR " << percent(r.fnmrAtDefault)
                  << "\n";
    }
    return kExitOk;
}

} // namespace gp::finger
