#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fingerprint/engine/Features.h"

namespace gp::finger {

// Exit statuses shared by all subcommands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNoMatch = 1;
inline constexpr int kExitUsage = 2; // bad usage or unreadable input
inline constexpr int kExitPoor = 3;

class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Options common to the subcommands; positional arguments keep their order.
struct Arguments {
    int dpi = 500;
    int threads = 0; // 0 = all cores
    std::optional<std::uint64_t> seed;
    std::optional<int> fingers, impressions;
    std::string out;
    std::optional<int> enrolled;   // openset: how many fingers are enrolled
    std::vector<int> enrol, probe; // openset: impression numbers, from "1,2,3"
    std::vector<std::string> positional;
};

Arguments parseArguments(const std::vector<std::string>& args, const std::vector<std::string>& allowed);

std::string toHex(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> fromHex(const std::string& text); // throws UsageError

// Reads and extracts one image file; throws gp::engine::EngineError when it cannot be read.
engine::Extraction extractFile(const std::string& path, int dpi);

// The <finger>_<impression>.<ext> images of a folder, by finger id, then impression number; throws
// gp::engine::EngineError when the folder does not exist.
struct FingerImage {
    std::string path;
    int finger = 0, impression = 0;
};
std::vector<FingerImage> fingerImages(const std::string& dir);

// A folder argument, FOLDER or FOLDER:DPI (its own resolution, where the sets of one run differ); throws UsageError
// for a resolution out of range.
std::pair<std::string, int> folderAndDpi(const std::string& arg, int dpi);

// Runs work(i) for i in [0, count) on `threads` threads (0 = all cores).
void parallelFor(std::size_t count, int threads, const std::function<void(std::size_t)>& work);

int runSynth(const Arguments& a);
int runExtract(const Arguments& a);
int runEnrol(const Arguments& a);
int runVerify(const Arguments& a);
int runIdentify(const Arguments& a);
int runThreshold(const Arguments& a);
int runScores(const Arguments& a);
int runEval(const Arguments& a);
int runOpenSet(const Arguments& a);
int runEnrolCheck(const Arguments& a);

} // namespace gp::finger
