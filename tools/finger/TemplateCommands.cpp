/*
 * Makes templates from images, verifies an image against one template, searches it in a gallery
 * and prints the default threshold. Templates travel as hex text, one per line in a gallery, and
 * are decoded in one place that reports failures as EngineError. Results go to standard output,
 * while the exit code tells a match, no match and a poor scan apart.
 */
#include <chrono>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "fingerprint/engine/Enrolment.h"
#include "fingerprint/engine/Matcher.h"
#include "tools/finger/Cli.h"

namespace gp::finger {

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw engine::EngineError("cannot open " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Bad hex and bad template bytes both become an EngineError that names the place. runIdentify
// relies on this single type to carry on after a damaged line.
engine::Template readTemplateHex(const std::string& hex, const std::string& where)
{
    try {
        return engine::importTemplate(fromHex(hex));
    } catch (const UsageError& e) {
        throw engine::EngineError(where + ": " + e.what());
    } catch (const engine::TemplateError& e) {
        throw engine::EngineError(where + ": " + e.what());
    }
}

std::string formatScore(double score)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision(2) << score;
    return s.str();
}

} // namespace

int runExtract(const Arguments& a)
{
    if (a.positional.size() != 1)
        throw UsageError("extract takes one image");
    const engine::Extraction e = extractFile(a.positional[0], a.dpi);
    if (e.quality.poor) {
        std::cout << "poor: " << e.quality.reason << "\n";
        return kExitPoor;
    }
    const auto t = engine::templateFromFeatures(e.features, static_cast<std::uint8_t>(e.quality.value));
    std::cout << toHex(engine::exportTemplate(t)) << "\n";
    return kExitOk;
}

int runEnrol(const Arguments& a)
{
    if (a.positional.empty() || a.positional.size() > engine::kMaxEnrolmentSamples)
        throw UsageError("enrol takes 1 to 4 images");
    std::vector<engine::Extraction> samples;
    for (const std::string& path : a.positional) {
        samples.push_back(extractFile(path, a.dpi));
        // The first poor image ends the command, so no template is made from the remaining ones.
        if (samples.back().quality.poor) {
            std::cout << "poor: " << samples.back().quality.reason << " (" << path << ")\n";
            return kExitPoor;
        }
    }
    try {
        std::cout << toHex(engine::exportTemplate(engine::enrol(samples))) << "\n";
    } catch (const engine::DifferentFingersError& e) {
        // The sample number indexes the arguments directly, because every image was added in order
        // and none was skipped.
        std::cout << "not one finger: " << a.positional[e.sample()] << " matches none of the other images\n";
        return kExitNoMatch;
    }
    return kExitOk;
}

int runVerify(const Arguments& a)
{
    if (a.positional.size() != 2)
        throw UsageError("verify takes a template hex file and an image");
    const engine::Template t = readTemplateHex(readText(a.positional[0]), a.positional[0]);
    const engine::Extraction e = extractFile(a.positional[1], a.dpi);
    if (e.quality.poor) {
        std::cout << "poor: " << e.quality.reason << "\n";
        return kExitPoor;
    }
    const double s = engine::score(engine::MatchTemplate(t), engine::MatchTemplate(e.features));
    // A score equal to the threshold is a match, as in the error rates of the eval command.
    const bool match = s >= engine::defaultThreshold();
    std::cout << (match ? "match " : "no match ") << formatScore(s) << "\n";
    return match ? kExitOk : kExitNoMatch;
}

int runIdentify(const Arguments& a)
{
    if (a.positional.size() != 2)
        throw UsageError("identify takes a gallery file and an image");
    std::istringstream lines(readText(a.positional[0]));
    std::vector<engine::MatchTemplate> gallery;
    std::string line;
    // Numbers run from 0 and equal the index in the gallery, so the index printed as the result is
    // also the line number in the file.
    for (int number = 0; std::getline(lines, line); ++number) {
        // Every line keeps its number; an empty or damaged line simply never matches.
        try {
            gallery.emplace_back(readTemplateHex(line, a.positional[0] + " line " + std::to_string(number)));
        } catch (const engine::EngineError& e) {
            // Blank lines pass without a warning. The carriage return is in the set because the
            // file is read in binary mode, which leaves it at the end of lines stored with CR LF.
            if (line.find_first_not_of(" \t\r") != std::string::npos)
                std::cerr << "warning: " << e.what() << "\n";
            gallery.emplace_back();
        }
    }
    const engine::Extraction e = extractFile(a.positional[1], a.dpi);
    if (e.quality.poor) {
        std::cout << "poor: " << e.quality.reason << "\n";
        return kExitPoor;
    }
    const engine::MatchTemplate probe(e.features);
    // The clock covers the search alone, not reading the gallery or extracting the image.
    const auto start = std::chrono::steady_clock::now();
    const engine::SearchResult found = engine::search(gallery, probe);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::cout << (found.identified ? std::to_string(*found.identified) : std::string("none")) << "\n";
    // Tested apart from identified, so the best candidate and the threshold can be shown even when
    // the answer is "none".
    if (found.best)
        std::cout << "best " << *found.best << " " << formatScore(found.bestScore) << " runner-up "
                  << formatScore(found.runnerUpScore) << " threshold " << formatScore(found.threshold) << "\n";
    std::cout << "search " << std::fixed << std::setprecision(3) << ms << " ms over " << gallery.size()
              << " templates\n";
    return found.identified ? kExitOk : kExitNoMatch;
}

int runThreshold(const Arguments& a)
{
    if (!a.positional.empty())
        throw UsageError("threshold takes no arguments");
    std::cout << formatScore(engine::defaultThreshold()) << "\n";
    return kExitOk;
}

} // namespace gp::finger
