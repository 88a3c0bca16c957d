#include <iostream>
#include <map>

#include <opencv2/core/utility.hpp>

#include "fingerprint/engine/Image.h"
#include "tools/finger/Cli.h"

namespace {

constexpr const char* kUsage = R"(usage: gatepass-finger <command> [options]
  synth --seed S --fingers N --impressions K --out DIR   write DIR/<finger>_<impression>.png
  extract [--dpi D] IMAGE                 template as upper-case hex, or "poor: <reason>"
  enrol [--dpi D] IMAGE...                template of 1 to 4 images of one finger (printed only; a person is
                                          enrolled in the database with gatepass-admin enrol)
  verify [--dpi D] TEMPLATE_HEX_FILE IMAGE   "match <score>" or "no match <score>"
  scores [--dpi D] [--threads T] IMAGE...    "<i> <j> <score>" for every pair i < j
  identify [--dpi D] GALLERY_FILE IMAGE   line identified (0-based) or "none", then the best line, its score
                                          and the runner-up score
  threshold                               the default decision threshold
  eval [--dpi D] [--threads T] DIR[:DPI]...
                                          accuracy figures of <finger>_<impression>.<ext> images, per folder,
                                          pooled (with the pairs across folders) and leave-one-out
  openset [--dpi D] [--threads T] --enrolled N --enrol 1,2,3,4 --probe 5,6 DIR
                                          the first N fingers of DIR enrolled from the --enrol impressions, touched
                                          with their --probe impressions and with every impression of the others
exit status: 0 done (match, found), 1 no match or none, 2 bad usage or unreadable input, 3 poor scan
)";

} // namespace

int main(int argc, char** argv)
{
    using namespace gp::finger;
    if (argc < 2) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    // The subcommands spread their own work over threads; OpenCV's pool inside each would only oversubscribe.
    cv::setNumThreads(1);
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    struct Entry {
        int (*run)(const Arguments&);
        std::vector<std::string> options;
    };
    const std::map<std::string, Entry> commands = {
        {"synth", {runSynth, {"--seed", "--fingers", "--impressions", "--out", "--threads"}}},
        {"extract", {runExtract, {"--dpi"}}},
        {"enrol", {runEnrol, {"--dpi"}}},
        {"verify", {runVerify, {"--dpi"}}},
        {"scores", {runScores, {"--dpi", "--threads"}}},
        {"identify", {runIdentify, {"--dpi"}}},
        {"threshold", {runThreshold, {}}},
        {"eval", {runEval, {"--dpi", "--threads"}}},
        {"openset", {runOpenSet, {"--dpi", "--threads", "--enrolled", "--enrol", "--probe"}}},
    };
    const auto it = commands.find(command);
    if (it == commands.end()) {
        if (command != "--help" && command != "help")
            std::cerr << "gatepass-finger: unknown command " << command << "\n";
        std::cerr << kUsage;
        return kExitUsage;
    }
    try {
        return it->second.run(parseArguments(args, it->second.options));
    } catch (const UsageError& e) {
        std::cerr << "gatepass-finger " << command << ": " << e.what() << "\n" << kUsage;
        return kExitUsage;
    } catch (const gp::engine::EngineError& e) {
        std::cerr << "gatepass-finger " << command << ": " << e.what() << "\n";
        return kExitUsage;
    } catch (const std::exception& e) {
        std::cerr << "gatepass-finger " << command << ": " << e.what() << "\n";
        return kExitUsage;
    }
}
