// enrolcheck: how the enrolment's same-finger rule treats the people at the reader, on folders of
// <finger>_<impression> images. Each finger is enrolled as the enrolment control takes it: impressions 1 to 4 in
// turn, each refused when it matches none of the samples taken before it. Then the same with impressions 5 to 8 as
// the touches that follow a refusal, until four are taken. A different finger's touch is each impression of every
// other finger of the folder offered to each finger's enrolment after its first one, two and three impressions.
#include <atomic>
#include <iostream>
#include <map>
#include <optional>

#include "fingerprint/engine/Enrolment.h"
#include "tools/finger/Cli.h"
#include "tools/finger/Progress.h"

namespace gp::finger {

namespace {

struct Counts {
    int enrolments = 0, withRefusal = 0, offered = 0, refused = 0, completed = 0, setsRefused = 0;
    std::atomic<int> strangers{0}, strangersTaken{0};
    void add(const Counts& o)
    {
        enrolments += o.enrolments;
        withRefusal += o.withRefusal;
        offered += o.offered;
        refused += o.refused;
        completed += o.completed;
        setsRefused += o.setsRefused;
        strangers += o.strangers;
        strangersTaken += o.strangersTaken;
    }
};

// Good features of each impression, by finger id, then impression number (poor or unreadable ones left out).
using Prints = std::map<int, std::map<int, engine::FeatureSet>>;

Prints extractFolder(const std::string& dir, int dpi, int threads)
{
    const std::vector<FingerImage> images = fingerImages(dir);
    std::vector<std::optional<engine::FeatureSet>> features(images.size());
    Progress progress("extracting " + dir, images.size());
    parallelFor(images.size(), threads, [&](std::size_t i) {
        try {
            engine::Extraction e = extractFile(images[i].path, dpi);
            if (!e.quality.poor)
                features[i] = std::move(e.features);
        } catch (const engine::EngineError&) {
        }
        progress.advance();
    });
    progress.finish();
    Prints prints;
    for (std::size_t i = 0; i < images.size(); ++i)
        if (features[i])
            prints[images[i].finger][images[i].impression] = std::move(*features[i]);
    return prints;
}

// Whether enrol() refuses impressions 1 to 4 given all at once, as `enrol` and the tools give them.
bool refusedAsOneSet(const std::map<int, engine::FeatureSet>& impressions)
{
    std::vector<engine::Extraction> samples;
    for (const auto& [number, features] : impressions)
        if (number <= 4)
            samples.push_back({features, {}});
    for (engine::Extraction& s : samples)
        s.quality.poor = false;
    if (samples.empty())
        return false;
    try {
        engine::enrol(samples);
    } catch (const engine::DifferentFingersError&) {
        return true;
    }
    return false;
}

// Offers the impressions in order until four are taken; returns those taken and counts the refusals among the
// first `counted` offers.
std::vector<engine::FeatureSet> enrolInTurn(const std::map<int, engine::FeatureSet>& impressions, int last, int counted,
                                            Counts& c, int& refusals)
{
    std::vector<engine::FeatureSet> taken;
    for (const auto& [number, features] : impressions) {
        if (number > last || taken.size() == engine::kMaxEnrolmentSamples)
            break;
        const bool same = engine::matchesEarlierSamples(taken, features);
        if (number <= counted && !taken.empty()) {
            ++c.offered;
            c.refused += !same;
            refusals += !same;
        }
        if (same)
            taken.push_back(features);
    }
    return taken;
}

void printCounts(const std::string& name, const Counts& c)
{
    std::cout << name << ": enrolments of impressions 1-4 " << c.enrolments << ", with a sample refused "
              << c.withRefusal << " (samples refused " << c.refused << " of " << c.offered << "); complete with 5-8 as "
              << "retouches " << c.completed << "; impressions 1-4 refused as one set (enrol) " << c.setsRefused
              << "; different-finger touches accepted " << c.strangersTaken << " of " << c.strangers << "\n";
}

} // namespace

int runEnrolCheck(const Arguments& a)
{
    if (a.positional.empty())
        throw UsageError("enrolcheck takes one or more folders");
    Counts total;
    for (const std::string& arg : a.positional) {
        const auto [dir, dpi] = folderAndDpi(arg, a.dpi);
        const Prints prints = extractFolder(dir, dpi, a.threads);
        Counts c;
        std::vector<std::vector<engine::FeatureSet>> firstOnes;
        for (const auto& [finger, impressions] : prints) {
            int refusals = 0;
            const std::vector<engine::FeatureSet> taken = enrolInTurn(impressions, 4, 4, c, refusals);
            ++c.enrolments;
            c.withRefusal += refusals > 0;
            int ignored = 0;
            Counts retouched;
            c.completed += enrolInTurn(impressions, 8, 0, retouched, ignored).size() == engine::kMaxEnrolmentSamples;
            c.setsRefused += refusedAsOneSet(impressions);
            firstOnes.push_back(taken);
        }
        std::vector<std::pair<std::size_t, const engine::FeatureSet*>> others; // (enrolled finger, other's print)
        std::size_t index = 0;
        for (const auto& [finger, impressions] : prints) {
            for (std::size_t f = 0; f < firstOnes.size(); ++f)
                if (f != index)
                    for (const auto& [number, features] : impressions)
                        others.emplace_back(f, &features);
            ++index;
        }
        parallelFor(others.size(), a.threads, [&](std::size_t i) {
            const std::vector<engine::FeatureSet>& taken = firstOnes[others[i].first];
            for (std::size_t n = 1; n < taken.size(); ++n) {
                ++c.strangers;
                c.strangersTaken += engine::matchesEarlierSamples({taken.data(), n}, *others[i].second);
            }
        });
        printCounts(dir, c);
        total.add(c);
    }
    if (a.positional.size() > 1)
        printCounts("all folders", total);
    return kExitOk;
}

} // namespace gp::finger
