/*
 * Writes synthetic finger images named by finger and impression number, the form the folder
 * commands read. Each finger is one parallel task, and its impressions come from one master built
 * from the seed and the finger number.
 */
#include <filesystem>
#include <iostream>

#include "fingerprint/synthetic/SyntheticFinger.h"
#include "tools/finger/Cli.h"

namespace gp::finger {

int runSynth(const Arguments& a)
{
    if (!a.positional.empty())
        throw UsageError("synth takes only options");
    if (!a.seed || !a.fingers || !a.impressions || a.out.empty())
        throw UsageError("synth needs --seed, --fingers, --impressions and --out");
    // The upper limits also keep the image count printed at the end, at most 10 million, within an
    // int.
    if (*a.fingers < 1 || *a.fingers > 100000 || *a.impressions < 1 || *a.impressions > 100)
        throw UsageError("--fingers must be 1..100000 and --impressions 1..100");
    std::error_code error;
    std::filesystem::create_directories(a.out, error);
    // This check decides, not the error code, so a folder that already exists is accepted.
    if (!std::filesystem::is_directory(a.out))
        throw engine::EngineError("cannot create " + a.out);
    const int impressions = *a.impressions;
    parallelFor(static_cast<std::size_t>(*a.fingers), a.threads, [&](std::size_t i) {
        const int finger = static_cast<int>(i) + 1;
        const engine::SyntheticFinger master(*a.seed, finger);
        for (int k = 1; k <= impressions; ++k) {
            const auto path =
                std::filesystem::path(a.out) / (std::to_string(finger) + "_" + std::to_string(k) + ".png");
            engine::saveImage(master.impression(k), path.string());
        }
    });
    std::cout << "wrote " << *a.fingers * impressions << " images to " << a.out << "\n";
    return kExitOk;
}

} // namespace gp::finger
