#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <regex>

#include "fingerprint/engine/Matcher.h"
#include "tools/finger/Cli.h"
#include "tools/finger/Metrics.h"

namespace gp::finger {

namespace {

struct Sample {
    std::string path;
    int finger = 0, impression = 0;
    bool usable = false;
    engine::MatchTemplate model;
};

void extractAll(std::vector<Sample>& samples, int dpi, int threads)
{
    parallelFor(samples.size(), threads, [&](std::size_t i) {
        try {
            const engine::Extraction e = extractFile(samples[i].path, dpi);
            samples[i].usable = !e.quality.poor;
            if (samples[i].usable)
                samples[i].model = engine::MatchTemplate(e.features);
        } catch (const engine::EngineError&) {
            samples[i].usable = false; // scores 0 against everything
        }
    });
}

double pairScore(const Sample& a, const Sample& b)
{
    return a.usable && b.usable ? engine::score(a.model, b.model) : 0.0;
}

std::string percent(double v)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision(2) << v * 100 << " %";
    return s.str();
}

void printRates(const std::string& name, const ErrorRates& r)
{
    std::cout << name << ": genuine " << r.genuine << ", impostor " << r.impostor << "\n"
              << "  EER " << percent(r.eer) << "\n"
              << "  FNMR at FMR <= 1 %     " << percent(r.fnmrAt1Percent) << "\n"
              << "  FNMR at FMR <= 0.1 %   " << percent(r.fnmrAtTenth) << "\n"
              << "  FNMR at FMR <= 0.01 %  " << percent(r.fnmrAtHundredth) << " (threshold " << std::setprecision(2)
              << std::fixed << r.thresholdForHundredth << ")\n"
              << "  FNMR at FMR = 0        " << percent(r.fnmrAtZero) << "\n"
              << "  at default threshold " << engine::defaultThreshold() << ": FMR " << percent(r.fmrAtDefault)
              << ", FNMR " << percent(r.fnmrAtDefault) << "\n";
}

} // namespace

int runScores(const Arguments& a)
{
    if (a.positional.size() < 2)
        throw UsageError("scores takes two or more images");
    std::vector<Sample> samples(a.positional.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i].path = a.positional[i];
    extractAll(samples, a.dpi, a.threads);
    const std::size_t n = samples.size();
    std::vector<double> scores(n * n, 0.0);
    parallelFor(n, a.threads, [&](std::size_t i) {
        for (std::size_t j = i + 1; j < n; ++j)
            scores[i * n + j] = pairScore(samples[i], samples[j]);
    });
    std::cout << std::fixed << std::setprecision(2);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            std::cout << i << " " << j << " " << scores[i * n + j] << "\n";
    return kExitOk;
}

int runEval(const Arguments& a)
{
    if (a.positional.empty())
        throw UsageError("eval takes one or more folders");
    const std::regex name(R"((\d+)_(\d+)\.[A-Za-z0-9]+)");
    std::vector<double> pooledGenuine, pooledImpostor;
    for (const std::string& dir : a.positional) {
        if (!std::filesystem::is_directory(dir))
            throw engine::EngineError("not a folder: " + dir);
        std::vector<Sample> samples;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::smatch m;
            const std::string file = entry.path().filename().string();
            if (entry.is_regular_file() && std::regex_match(file, m, name))
                samples.push_back({entry.path().string(), std::stoi(m[1]), std::stoi(m[2]), false, {}});
        }
        std::sort(samples.begin(), samples.end(), [](const Sample& x, const Sample& y) {
            return std::tie(x.finger, x.impression) < std::tie(y.finger, y.impression);
        });
        if (samples.size() < 2)
            throw engine::EngineError("fewer than two <finger>_<impression> images in " + dir);
        extractAll(samples, a.dpi, a.threads);
        const std::size_t n = samples.size();
        std::vector<double> scores(n * n, 0.0);
        parallelFor(n, a.threads, [&](std::size_t i) {
            for (std::size_t j = i + 1; j < n; ++j)
                scores[i * n + j] = pairScore(samples[i], samples[j]);
        });
        std::vector<double> genuine, impostor;
        std::size_t poor = 0;
        for (std::size_t i = 0; i < n; ++i) {
            poor += !samples[i].usable;
            for (std::size_t j = i + 1; j < n; ++j)
                (samples[i].finger == samples[j].finger ? genuine : impostor).push_back(scores[i * n + j]);
        }
        printRates(dir + " (" + std::to_string(n) + " images, " + std::to_string(poor) + " poor or unreadable)",
                   errorRates(genuine, impostor, engine::defaultThreshold()));
        pooledGenuine.insert(pooledGenuine.end(), genuine.begin(), genuine.end());
        pooledImpostor.insert(pooledImpostor.end(), impostor.begin(), impostor.end());
    }
    if (a.positional.size() > 1)
        printRates("pooled", errorRates(pooledGenuine, pooledImpostor, engine::defaultThreshold()));
    return kExitOk;
}

} // namespace gp::finger
