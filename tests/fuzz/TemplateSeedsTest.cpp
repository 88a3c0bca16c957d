#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "fingerprint/engine/Template.h"
#include "fuzz/TemplateInput.h"

namespace gp::fuzz {
namespace {

std::vector<std::uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path corpus()
{
    return std::filesystem::path(GATEPASS_FUZZ_CORPUS) / "template_import";
}

// Every committed seed goes through the fuzzer's own entry point, so the suite replays the corpus on every run.
TEST(TemplateSeeds, EveryCommittedSeedPassesTheFuzzerCheck)
{
    ASSERT_TRUE(std::filesystem::is_directory(corpus())) << corpus();
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus())) {
        const auto bytes = readFile(entry.path());
        std::string problem;
        EXPECT_NO_THROW(problem = checkTemplateInput(bytes)) << entry.path().filename();
        EXPECT_EQ(problem, "") << entry.path().filename();
        ++replayed;
    }
    EXPECT_GE(replayed, 15);
}

// The record that once took gigabytes to match is in the corpus, and import refuses it.
TEST(TemplateSeeds, CorpusHoldsTheOversizedRecord)
{
    const auto bytes = readFile(corpus() / "crafted-16383px-1ppcm.fmr");
    ASSERT_EQ(bytes.size(), 1564u);
    EXPECT_EQ((bytes[14] << 8 | bytes[15]), 16383);
    EXPECT_EQ((bytes[18] << 8 | bytes[19]), 1);
    EXPECT_THROW(engine::importTemplate(bytes), engine::TemplateError);
}

} // namespace
} // namespace gp::fuzz
