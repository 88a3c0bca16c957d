#pragma once
// The FVC tuning images of the folder GATEPASS_FINGERPRINTS names, for the benchmarks that must time real prints:
// real skin, noise and distortion, and a wider spread of minutiae counts (over the 960 images a median of 29, a
// tenth below 17 and a tenth above 50; synthetic ones a median of 30, a tenth below 20 and a tenth above 38). Each
// image becomes a single-view template once; the templates are kept as hex lines in the temporary folder and reused
// while the first one is still what this build's extractor makes.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "fingerprint/engine/Extractor.h"
#include "fingerprint/engine/Template.h"

namespace gp::bench {

struct RealPrint {
    std::string set; // "fvc2002/DB1_B"
    int finger = 0, impression = 0;
    std::string path;
    int dpi = 500;
};

// Every <finger>_<impression>.tif of the twelve sets, in set, finger and impression order; empty when the folder
// is not named or absent.
inline std::vector<RealPrint> realPrints()
{
    namespace fs = std::filesystem;
    const char* root = std::getenv("GATEPASS_FINGERPRINTS");
    if (root == nullptr || !fs::is_directory(root))
        return {};
    std::vector<RealPrint> prints;
    const std::regex name(R"((\d+)_(\d+)\.tif)");
    for (const char* year : {"fvc2000", "fvc2002", "fvc2004"})
        for (const char* db : {"DB1_B", "DB2_B", "DB3_B", "DB4_B"}) {
            const std::string set = std::string(year) + "/" + db;
            const fs::path dir = fs::path(root) / year / db;
            if (!fs::is_directory(dir))
                continue;
            // The sets' own resolutions; the images' headers do not give them.
            const int dpi = set == "fvc2002/DB2_B" ? 569 : set == "fvc2004/DB3_B" ? 512 : 500;
            std::vector<RealPrint> found;
            for (const auto& entry : fs::directory_iterator(dir)) {
                std::smatch m;
                const std::string file = entry.path().filename().string();
                if (std::regex_match(file, m, name))
                    found.push_back({set, std::stoi(m[1]), std::stoi(m[2]), entry.path().string(), dpi});
            }
            std::sort(found.begin(), found.end(), [](const RealPrint& a, const RealPrint& b) {
                return std::tie(a.finger, a.impression) < std::tie(b.finger, b.impression);
            });
            prints.insert(prints.end(), found.begin(), found.end());
        }
    return prints;
}

inline std::string hexOf(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (std::uint8_t b : bytes) {
        s.push_back(kDigits[b >> 4]);
        s.push_back(kDigits[b & 15]);
    }
    return s;
}

inline std::vector<std::uint8_t> bytesOf(const std::string& s)
{
    std::vector<std::uint8_t> bytes;
    auto v = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(v(s[i]) << 4 | v(s[i + 1])));
    return bytes;
}

// The extraction of one print; nothing for a poor or unreadable one.
inline std::optional<engine::Extraction> extractPrint(const RealPrint& print)
{
    try {
        engine::Extraction e = engine::extract(engine::loadImage(print.path, print.dpi));
        if (!e.quality.poor)
            return e;
    } catch (const engine::EngineError&) {
    }
    return std::nullopt;
}

// The single-view template of each print, in the order given (a template without views for a poor print).
inline std::vector<engine::Template> realPrintTemplates(const std::vector<RealPrint>& prints)
{
    const auto templateOf = [&](std::size_t i) {
        const std::optional<engine::Extraction> e = extractPrint(prints[i]);
        return e ? hexOf(engine::exportTemplate(
                       engine::templateFromFeatures(e->features, static_cast<std::uint8_t>(e->quality.value))))
                 : std::string();
    };
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "gatepass-bench-real-prints.hex";
    std::vector<std::string> lines;
    {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    if (prints.empty())
        return {};
    if (lines.size() != prints.size() || lines.front() != templateOf(0)) {
        lines.assign(prints.size(), {});
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
            pool.emplace_back([&] {
                for (std::size_t i = next++; i < prints.size(); i = next++)
                    lines[i] = templateOf(i);
            });
        for (auto& t : pool)
            t.join();
        std::ofstream out(file);
        for (const auto& line : lines)
            out << line << "\n";
    }
    std::vector<engine::Template> templates;
    for (const auto& line : lines)
        templates.push_back(line.empty() ? engine::Template() : engine::importTemplate(bytesOf(line)));
    return templates;
}

// A record of several views from single-view templates, as enrolment makes one from several samples.
inline engine::Template recordOf(const std::vector<const engine::Template*>& singles)
{
    engine::Template record;
    for (const engine::Template* single : singles) {
        if (single->views.empty())
            continue;
        if (record.views.empty()) {
            record = *single;
        } else {
            record.width = std::max(record.width, single->width);
            record.height = std::max(record.height, single->height);
            record.views.push_back(single->views.front());
        }
        record.views.back().viewNumber = static_cast<std::uint8_t>(record.views.size() - 1);
    }
    return record;
}

} // namespace gp::bench
