// Engine speed: extraction, one comparison, and a one-to-many search over 10,000 distinct synthetic fingers.
// Run: bench_engine --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Set GATEPASS_FINGERPRINTS to add the FVC2000 images. The 10,000-template gallery is generated once (all cores)
// and kept as hex lines in GATEPASS_BENCH_GALLERY, or in the temporary folder.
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
#include "fingerprint/engine/Synthetic.h"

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

std::string toHex(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (std::uint8_t b : bytes) {
        s.push_back(kDigits[b >> 4]);
        s.push_back(kDigits[b & 15]);
    }
    return s;
}

std::vector<std::uint8_t> fromHex(const std::string& s)
{
    std::vector<std::uint8_t> bytes;
    auto v = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(v(s[i]) << 4 | v(s[i + 1])));
    return bytes;
}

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
            return toHex(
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
            out.emplace_back(importTemplate(fromHex(line)));
        return out;
    }();
    return templates;
}

// A finger that is not enrolled: the search compares against every template. At a false-match rate of about 1 in
// 10,000 a finger that is not enrolled still matches one of 10,000 templates more often than not, and the search
// then stops there, so the probe is the first of the unenrolled fingers that really misses them all.
MatchTemplate missingProbe(const std::vector<MatchTemplate>& templates)
{
    for (int finger = 1; finger < 100; ++finger) {
        MatchTemplate probe(extract(synthetic(finger, 3)).features);
        if (!search(templates, probe).identified)
            return probe;
    }
    throw std::runtime_error("every unenrolled finger tried matches some template");
}

void BM_IdentifyMiss10k(benchmark::State& state)
{
    const auto& templates = gallery();
    const MatchTemplate probe = missingProbe(templates);
    std::size_t bytes = 0;
    for (const auto& t : templates)
        bytes += t.memoryBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(search(templates, probe));
    state.counters["templates"] = static_cast<double>(templates.size());
    state.counters["gallery_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_IdentifyMiss10k)->Unit(benchmark::kMillisecond)->Iterations(5);

// One core: OpenCV's own worker threads would share it and only add scheduling overhead.
[[maybe_unused]] const bool kSingleThreaded = [] {
    cv::setNumThreads(1);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
