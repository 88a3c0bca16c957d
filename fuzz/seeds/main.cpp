// gatepass-fuzz-seeds DIR: writes the template fuzzer's seed corpus (fuzz/corpus/template_import) into DIR.

#include <filesystem>
#include <fstream>
#include <iostream>

#include "fuzz/TemplateSeeds.h"

// Writes each seed to its own file, creating the directory first if needed, and stops at the first
// failure with exit code 1, or 2 for a wrong argument count.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: gatepass-fuzz-seeds DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    for (const gp::fuzz::Seed& seed : gp::fuzz::templateSeeds()) {
        std::ofstream out(dir / seed.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
        // A failed open is caught here too, as the stream then stays in its failed state.
        if (!out) {
            std::cerr << "cannot write " << (dir / seed.name).string() << "\n";
            return 1;
        }
    }
    return 0;
}
