/*
 * Turns a command line into a call of one of the fingerprint subcommands. Requests for help are
 * answered first; otherwise the first word is looked up in a table that pairs a command with its
 * handler and the options it accepts, and the remaining words are parsed against those options.
 * The handler's return value becomes the exit status, while an exception from parsing or running
 * becomes a message on the error stream and kExitUsage.
 */
#include <algorithm>
#include <iostream>
#include <map>

#include <opencv2/core/utility.hpp>

#include "fingerprint/engine/Image.h"
#include "tools/finger/Cli.h"

namespace {

// Kept by hand beside the command table in main(), so a changed command or option has to be
// changed here too. The text starts right after the opening parenthesis because a raw string would
// keep a line break there.
constexpr const char* kUsage = R"(usage: gatepass-finger <command> [options]
  synth --seed S --fingers N --impressions K --out DIR   write DIR/<finger>_<impression>.png
  extract [--dpi D] IMAGE                 template as upper-case hex, or "poor: <reason>"
  enrol [--dpi D] IMAGE...                template of 1 to 4 images of one finger, or "not one finger: <image> ..."
                                          (status 1) when an image matches none of the others
  verify [--dpi D] TEMPLATE_HEX_FILE IMAGE   "match <score>" or "no match <score>"
  scores [--dpi D] [--threads T] IMAGE...    "<i> <j> <score>" for every pair i < j
  identify [--dpi D] GALLERY_FILE IMAGE   line identified (0-based) or "none", then the best line, its score
                                          and the runner-up score
  threshold                               the default decision threshold
  eval [--dpi D] [--threads T] DIR[:DPI]...   accuracy figures of <finger>_<impression>.<ext> images, per
                                          folder, pooled (with the pairs across folders) and leave-one-out
  openset [--dpi D] [--threads T] --enrolled N --enrol 1,2,3,4 --probe 5,6 DIR
                                          the first N fingers of DIR enrolled from the --enrol impressions, touched
                                          with their --probe impressions and with every impression of the others
  enrolcheck [--dpi D] [--threads T] DIR[:DPI]...   enrolment's same-finger rule on each finger's impressions 1-4
                                          (5-8 as retouches) and on every other finger's touches
  help, --help, -h                        this help (also after a command)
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
    // Help, asked for alone or after a command, is an answer, not a usage error.
    const std::vector<std::string> words(argv + 1, argv + argc);
    // --help and -h count at any position, even where an option's value would stand, but plain
    // "help" counts only as the first word, so a file of that name can still be an argument. argc
    // is at least 2 here, which gives front() an element.
    if (std::find_if(words.begin(), words.end(), [](const std::string& w) { return w == "--help" || w == "-h"; }) !=
            words.end() ||
        words.front() == "help") {
        std::cout << kUsage;
        return kExitOk;
    }
    // The subcommands spread their own work over threads; OpenCV's pool inside each would only oversubscribe.
    cv::setNumThreads(1);
    const std::string command = argv[1];
    // With a command and nothing after it, argc is 2 and this range is empty.
    const std::vector<std::string> args(argv + 2, argv + argc);
    // One signature for all handlers lets the table hold plain function pointers; the options are
    // the names handed to parseArguments for that command.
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
        {"enrolcheck", {runEnrolCheck, {"--dpi", "--threads"}}},
    };
    const auto it = commands.find(command);
    if (it == commands.end()) {
        std::cerr << "gatepass-finger: unknown command " << command << "\n" << kUsage;
        return kExitUsage;
    }
    try {
        // Parsing happens inside the try block as well, so a bad option and a failure in the
        // handler are reported the same way. Handlers are matched in order, so std::exception has
        // to stay last or it would catch types derived from it first.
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
