#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "fingerprint/engine/Template.h"

namespace gp::engine {
namespace {

std::vector<std::uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Template sampleRecord()
{
    Template t;
    t.width = 300;
    t.height = 400;
    TemplateView v;
    v.quality = 60;
    v.minutiae = {{1, 10, 20, 0, 50}, {2, 299, 399, 255, 0}, {0, 0, 0, 128, 100}};
    v.extended.push_back({0x0100, {1, 2, 3}});
    t.views.push_back(v);
    v.viewNumber = 1;
    v.extended.clear();
    t.views.push_back(v);
    return t;
}

TEST(TemplateRecord, OwnRecordRoundTripsWithViewsAndExtendedData)
{
    const auto bytes = exportTemplate(sampleRecord());
    const Template back = importTemplate(bytes);
    ASSERT_EQ(back.views.size(), 2u);
    EXPECT_EQ(back.views[0].minutiae[1].x, 299);
    EXPECT_EQ(back.views[0].minutiae[1].angle, 255);
    ASSERT_EQ(back.views[0].extended.size(), 1u);
    EXPECT_EQ(back.views[0].extended[0].data, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(exportTemplate(back), bytes);
}

TEST(TemplateRecord, ExtractedTemplateKeepsMinutiaeAndFlowWithinAKilobyte)
{
    const FeatureSet f = test::features(test::impression(1, 1));
    const auto bytes = exportTemplate(templateFromFeatures(f));
    EXPECT_LE(bytes.size(), 1024u);
    const FeatureSet back = viewFeatures(importTemplate(bytes), 0);
    ASSERT_EQ(back.minutiae.size(), f.minutiae.size());
    for (std::size_t i = 0; i < f.minutiae.size(); ++i) {
        EXPECT_EQ(back.minutiae[i].x, f.minutiae[i].x);
        EXPECT_NEAR(back.minutiae[i].angle, f.minutiae[i].angle, 0.025);
    }
    EXPECT_EQ(back.flow.cells, f.flow.cells);
}

// Each case damages one field of a valid record.
TEST(TemplateRecord, MalformedRecordsAreRefusedWithAReason)
{
    const auto good = exportTemplate(sampleRecord());
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    auto setLength = [](std::vector<std::uint8_t>& b) {
        const auto n = static_cast<std::uint32_t>(b.size());
        b[8] = static_cast<std::uint8_t>(n >> 24);
        b[9] = static_cast<std::uint8_t>(n >> 16);
        b[10] = static_cast<std::uint8_t>(n >> 8);
        b[11] = static_cast<std::uint8_t>(n);
    };
    const std::vector<Case> cases = {
        {"empty", [](auto& b) { b.clear(); }},
        {"header only in part", [](auto& b) { b.resize(20); }},
        {"format identifier", [](auto& b) { b[0] = 'X'; }},
        {"version", [](auto& b) { b[5] = '3'; }},
        {"length field larger", [](auto& b) { b[11] += 1; }},
        {"cut by one byte", [](auto& b) { b.pop_back(); }},
        {"trailing byte",
         [&](auto& b) {
             b.push_back(0);
             setLength(b);
         }},
        {"zero width",
         [](auto& b) {
             b[14] = 0;
             b[15] = 0;
         }},
        {"zero resolution",
         [](auto& b) {
             b[18] = 0;
             b[19] = 0;
         }},
        {"no views", [](auto& b) { b[22] = 0; }},
        {"more views than present", [](auto& b) { b[22] = 3; }},
        {"reserved byte", [](auto& b) { b[23] = 1; }},
        {"impression type", [](auto& b) { b[25] = 0x05; }},
        {"finger quality", [](auto& b) { b[26] = 101; }},
        {"minutiae count too large", [](auto& b) { b[27] = 200; }},
        {"minutia type", [](auto& b) { b[28] |= 0xC0; }},
        {"minutia x outside",
         [](auto& b) {
             b[28] = 0x41;
             b[29] = 0x2C;
         }}, // x = 300
        {"minutia reserved bits", [](auto& b) { b[30] |= 0x40; }},
        {"minutia quality", [](auto& b) { b[33] = 101; }},
        {"extended length past the view", [](auto& b) { b[46] = 0x40; }},
        {"extended block length",
         [](auto& b) {
             b[50] = 0;
             b[51] = 2;
         }},
    };
    ASSERT_NO_THROW(importTemplate(good));
    for (const Case& c : cases) {
        auto bytes = good;
        c.damage(bytes);
        try {
            importTemplate(bytes);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const TemplateError& e) {
            EXPECT_GT(std::string(e.what()).size(), 5u) << c.name;
        }
    }
}

TEST(TemplateRecord, DamagedFlowBlockIsRefused)
{
    Template t = templateFromFeatures(test::features(test::impression(1, 1)));
    auto& flow = t.views[0].extended.at(0);
    ASSERT_EQ(flow.type, kFlowBlockType);
    flow.data[1] = 250; // more columns than the image has
    EXPECT_THROW(exportTemplate(t), TemplateError);
    flow.data.pop_back();
    EXPECT_THROW(exportTemplate(t), TemplateError);
}

TEST(TemplateRecord, ThirdPartyRecordsReexportByteForByte)
{
    const auto root = test::fingerprintFolder();
    if (!root)
        GTEST_SKIP() << "GATEPASS_FINGERPRINTS not set";
    const auto valid = *root / "iso19794-2" / "valid";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(valid)) {
        const auto bytes = readFile(entry.path());
        Template t;
        ASSERT_NO_THROW(t = importTemplate(bytes)) << entry.path();
        EXPECT_EQ(exportTemplate(t), bytes) << entry.path();
        EXPECT_EQ(viewFeatures(t, 0).width, 300);
        ++checked;
    }
    EXPECT_EQ(checked, 24);
    for (const auto& entry : std::filesystem::directory_iterator(*root / "iso19794-2" / "truncated"))
        EXPECT_THROW(importTemplate(readFile(entry.path())), TemplateError) << entry.path();
}

} // namespace
} // namespace gp::engine
