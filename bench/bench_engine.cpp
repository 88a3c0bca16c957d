// Engine speed: extraction, one comparison, and the open-set search over 10,000 templates, of distinct synthetic
// fingers and of real prints (goal on real prints: at most 100 ms on one core).
// Run: taskset -c 0 bench_engine --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Set GATEPASS_FINGERPRINTS to add the FVC images (the real-print search is skipped without them). The 10,000-template
// gallery is generated once (all cores) and kept as hex lines in GATEPASS_BENCH_GALLERY, or in the temporary folder.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>

#include "fingerprint/engine/Extractor.h"
#include "fingerprint/engine/Matcher.h"
#include "fingerprint/synthetic/SyntheticFinger.h"

#include "bench/RealPrints.h"

namespace {

using namespace gp::engine;
namespace fs = std::filesystem;

constexpr std::uint64_t kSeed = 777;
constexpr int kGallerySize = 10000;

const Image& synthetic(int finger, int impression)
{
    static std::map<std::pair<int, int>, Image> cache;
    auto& slot = cache[{finger, impression}];
    if (slot.empty())
        slot = SyntheticFinger(kSeed, finger).impression(impression);
    return slot;
}

// A print in the middle of a 640x480 frame, the largest the station's readers deliver.
Image largeFrame()
{
    Image frame;
    frame.pixels = cv::Mat(480, 640, CV_8U, cv::Scalar(225));
    const Image& print = synthetic(1, 1);
    const int x = (640 - print.width()) / 2, y = (480 - print.height()) / 2;
    print.pixels.copyTo(frame.pixels(cv::Rect(x, std::max(0, y), print.width(), std::min(480, print.height()))));
    return frame;
}

void extractBenchmark(benchmark::State& state, const Image& image)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(extract(image));
    state.counters["pixels"] = image.width() * image.height();
}

void BM_ExtractSynthetic(benchmark::State& state)
{
    extractBenchmark(state, synthetic(1, 1));
}
BENCHMARK(BM_ExtractSynthetic)->Unit(benchmark::kMillisecond);

void BM_Extract640x480(benchmark::State& state)
{
    static const Image frame = largeFrame();
    extractBenchmark(state, frame);
}
BENCHMARK(BM_Extract640x480)->Unit(benchmark::kMillisecond);

void BM_ExtractFvc2000(benchmark::State& state)
{
    const char* root = std::getenv("GATEPASS_FINGERPRINTS");
    if (root == nullptr) {
        state.SkipWithError("GATEPASS_FINGERPRINTS not set");
        return;
    }
    static const char* sets[] = {"DB1_B", "DB2_B", "DB3_B", "DB4_B"};
    const fs::path path = fs::path(root) / "fvc2000" / sets[state.range(0)] / "101_1.tif";
    if (!fs::exists(path)) {
        state.SkipWithError("image missing");
        return;
    }
    extractBenchmark(state, loadImage(path.string()));
    state.SetLabel(sets[state.range(0)]);
}
BENCHMARK(BM_ExtractFvc2000)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void compareBenchmark(benchmark::State& state, int otherFinger)
{
    const MatchTemplate candidate(extract(synthetic(2, 1)).features);
    const MatchTemplate probe(extract(synthetic(otherFinger, 2)).features);
    double s = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(s = score(candidate, probe));
    state.counters["score"] = s;
}

void BM_CompareGenuine(benchmark::State& state)
{
    compareBenchmark(state, 2);
}
BENCHMARK(BM_CompareGenuine)->Unit(benchmark::kMicrosecond);

void BM_CompareImpostor(benchmark::State& state)
{
    compareBenchmark(state, 3);
}
BENCHMARK(BM_CompareImpostor)->Unit(benchmark::kMicrosecond);

// Sixteen different pairs in turn: repeating one pair lets the branch predictor learn that pair's every decision,
// which a station never sees (each touch is a new print).
void variedBenchmark(benchmark::State& state, bool genuine)
{
    std::vector<std::pair<MatchTemplate, MatchTemplate>> pairs;
    for (int finger = 2; finger < 18; ++finger)
        pairs.emplace_back(MatchTemplate(extract(synthetic(finger, 1)).features),
                           MatchTemplate(extract(synthetic(genuine ? finger : finger + 1, 2)).features));
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& [candidate, probe] = pairs[next];
        benchmark::DoNotOptimize(score(candidate, probe));
        next = (next + 1) % pairs.size();
    }
}

void BM_CompareGenuineVaried(benchmark::State& state)
{
    variedBenchmark(state, true);
}
BENCHMARK(BM_CompareGenuineVaried)->Unit(benchmark::kMicrosecond);

void BM_CompareImpostorVaried(benchmark::State& state)
{
    variedBenchmark(state, false);
}
BENCHMARK(BM_CompareImpostorVaried)->Unit(benchmark::kMicrosecond);

// The match-ready form of a fresh probe, built once per touch before it meets the templates; its probe-side tables
// are most of it.
void BM_ProbeForm(benchmark::State& state)
{
    const FeatureSet features = extract(synthetic(1, 3)).features;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const MatchTemplate probe(features);
        bytes = probe.memoryBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["probe_KiB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_ProbeForm)->Unit(benchmark::kMicrosecond);

const std::vector<MatchTemplate>& gallery()
{
    static const std::vector<MatchTemplate> templates = [] {
        const char* configured = std::getenv("GATEPASS_BENCH_GALLERY");
        const fs::path file =
            configured ? fs::path(configured)
                       : fs::temp_directory_path() / ("gatepass-bench-gallery-" + std::to_string(kSeed) + ".hex");
        std::vector<std::string> lines;
        {
            std::ifstream in(file);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
        }
        // The cache outlives the extractor that wrote it: regenerate when its first template is not what the
        // extractor of this build makes, or the search would be timed over another version's templates.
        const auto templateOf = [](int i) {
            return gp::bench::hexOf(
                exportTemplate(templateFromFeatures(extract(SyntheticFinger(kSeed, 100 + i).impression(1)).features)));
        };
        if (lines.size() != kGallerySize || lines.front() != templateOf(0)) {
            lines.assign(kGallerySize, {});
            std::atomic<int> next{0};
            std::vector<std::thread> pool;
            for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
                pool.emplace_back([&] {
                    for (int i = next++; i < kGallerySize; i = next++) {
                        lines[static_cast<std::size_t>(i)] = templateOf(i);
                    }
                });
            for (auto& t : pool)
                t.join();
            std::ofstream out(file);
            for (const auto& line : lines)
                out << line << "\n";
        }
        std::vector<MatchTemplate> out;
        out.reserve(lines.size());
        for (const auto& line : lines)
            out.emplace_back(importTemplate(gp::bench::bytesOf(line)));
        return out;
    }();
    return templates;
}

// A finger that is not enrolled. The search compares every template whatever the probe; the templates a stranger
// scores highest against are the ones it must score in full.
void BM_SearchSynthetic10k(benchmark::State& state)
{
    const auto& templates = gallery();
    const MatchTemplate probe(extract(synthetic(1, 3)).features);
    std::size_t bytes = 0;
    for (const auto& t : templates)
        bytes += t.memoryBytes();
    SearchResult r;
    for (auto _ : state)
        benchmark::DoNotOptimize(r = search(templates, probe));
    state.counters["templates"] = static_cast<double>(templates.size());
    state.counters["gallery_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["identified"] = r.identified.has_value();
}
BENCHMARK(BM_SearchSynthetic10k)->Unit(benchmark::kMillisecond)->Iterations(5);

// The station's case on real prints: 10,000 single-view templates made from the FVC images of every finger but
// one (each image used about ten times over, every copy with its own tables so that the gallery takes the memory
// a real one does), and touches by that one finger, its 8 impressions in turn.
constexpr const char* kStrangerSet = "fvc2002/DB1_B";
constexpr int kStrangerFinger = 105;

void BM_SearchReal10k(benchmark::State& state)
{
    static const auto prints = gp::bench::realPrints();
    if (prints.empty()) {
        state.SkipWithError("GATEPASS_FINGERPRINTS not set");
        return;
    }
    static const auto singles = gp::bench::realPrintTemplates(prints);
    static std::vector<MatchTemplate> templates, probes;
    static double minutiae = 0;
    if (templates.empty()) {
        std::vector<const Template*> others;
        for (std::size_t i = 0; i < prints.size(); ++i) {
            const bool stranger = prints[i].set == kStrangerSet && prints[i].finger == kStrangerFinger;
            if (stranger) {
                if (const auto e = gp::bench::extractPrint(prints[i]))
                    probes.emplace_back(e->features);
            } else if (!singles[i].views.empty()) {
                others.push_back(&singles[i]);
            }
        }
        double total = 0;
        for (std::size_t i = 0; i < kGallerySize; ++i) {
            templates.emplace_back(*others[i % others.size()]);
            total += static_cast<double>(others[i % others.size()]->views.front().minutiae.size());
        }
        minutiae = total / kGallerySize;
    }
    std::size_t next = 0, identified = 0;
    for (auto _ : state) {
        const SearchResult r = search(templates, probes[next]);
        identified += r.identified.has_value();
        next = (next + 1) % probes.size();
    }
    state.counters["templates"] = static_cast<double>(templates.size());
    state.counters["minutiae"] = minutiae;
    state.counters["identified"] = static_cast<double>(identified);
}
BENCHMARK(BM_SearchReal10k)->Unit(benchmark::kMillisecond)->Iterations(16);

// A station's start-up cache: stored records of four real views each (the FVC images, four impressions of a finger
// per record) made match-ready, per record. 10,000 users take 10,000 times this.
void BM_ImportRealRecord(benchmark::State& state)
{
    static const auto prints = gp::bench::realPrints();
    if (prints.empty()) {
        state.SkipWithError("GATEPASS_FINGERPRINTS not set");
        return;
    }
    static const auto singles = gp::bench::realPrintTemplates(prints);
    static std::vector<Template> records;
    if (records.empty())
        for (std::size_t i = 0; i + 4 <= singles.size(); i += 4)
            records.push_back(gp::bench::recordOf({&singles[i], &singles[i + 1], &singles[i + 2], &singles[i + 3]}));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MatchTemplate(records[next]));
        next = (next + 1) % records.size();
    }
    state.counters["records"] = static_cast<double>(records.size());
}
BENCHMARK(BM_ImportRealRecord)->Unit(benchmark::kMicrosecond);

// One core: OpenCV's own worker threads would share it and only add scheduling overhead.
[[maybe_unused]] const bool kSingleThreaded = [] {
    cv::setNumThreads(1);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
