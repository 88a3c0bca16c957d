/*
 * Checks the binary fingerprint template record: what export and import keep, what they refuse,
 * and what viewFeatures gives back for matching. A small hand-made record supplies the bytes for
 * the round trip and for the damage cases, a synthetic impression supplies real flow and period
 * blocks, and a larger generated record carries the size limits. Most checks go from a Template to
 * bytes and back, and compare the re-exported bytes with the first ones, so a field lost in either
 * direction shows up. The last test does the same with records from a folder and is skipped when
 * there is none.
 */
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "fingerprint/engine/Template.h"

namespace gp::engine {
namespace {

// A file that cannot be opened gives an empty vector, not an exception; importTemplate refuses
// that as a record.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The minutiae sit on the limits of their fields: x 299 and y 399 are the last pixel of a 300 x
// 400 image, the angles include 0 and 255, and the qualities include 0 and 100. The damage cases
// rely on this exact layout for their byte offsets, so a change here moves them.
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
    // The second view keeps the minutiae and quality of the first but has no extended data, so the
    // round trip covers views with and without it.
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
    // Equal bytes also cover the fields not compared one by one above.
    EXPECT_EQ(exportTemplate(back), bytes);
}

TEST(TemplateRecord, ExtractedTemplateKeepsMinutiaeFlowAndPeriodsWithinAKilobyte)
{
    const FeatureSet f = test::features(test::impression(1, 1));
    const auto bytes = exportTemplate(templateFromFeatures(f));
    EXPECT_LE(bytes.size(), 1024u);
    const FeatureSet back = viewFeatures(importTemplate(bytes), 0);
    ASSERT_EQ(back.minutiae.size(), f.minutiae.size());
    for (std::size_t i = 0; i < f.minutiae.size(); ++i) {
        EXPECT_EQ(back.minutiae[i].x, f.minutiae[i].x);
        // Positions come back exactly, but a record holds the angle in one byte. A full turn in
        // 256 steps is about 0.0245 radians a step, just inside this tolerance.
        EXPECT_NEAR(back.minutiae[i].angle, f.minutiae[i].angle, 0.025);
    }
    EXPECT_EQ(back.flow.cells, f.flow.cells);
    // Without this check, two empty period maps would compare equal and prove nothing.
    ASSERT_FALSE(f.period.empty());
    EXPECT_EQ(back.period.cells, f.period.cells);
}

// Each case damages one field of a valid record.
TEST(TemplateRecord, MalformedRecordsAreRefusedWithAReason)
{
    const auto good = exportTemplate(sampleRecord());
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // Writes the real size into the big-endian length field at bytes 8 to 11, so that a record
    // with a byte added is refused for the leftover byte and not for a wrong length.
    auto setLength = [](std::vector<std::uint8_t>& b) {
        const auto n = static_cast<std::uint32_t>(b.size());
        b[8] = static_cast<std::uint8_t>(n >> 24);
        b[9] = static_cast<std::uint8_t>(n >> 16);
        b[10] = static_cast<std::uint8_t>(n >> 8);
        b[11] = static_cast<std::uint8_t>(n);
    };
    // Offsets follow from sampleRecord: a 24-byte header, a 4-byte view header at 24, three 6-byte
    // minutiae at 28, 34 and 40, the extended data length at 46, then the block's type at 48, its
    // length at 50 and its three data bytes at 52.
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
             // The top two bits of this byte are the minutia type, here 1, and the rest begins x:
             // 0x012C is 300, one past the last column of a 300 px wide image.
             b[28] = 0x41;
             b[29] = 0x2C;
         }}, // x = 300
        {"minutia reserved bits", [](auto& b) { b[30] |= 0x40; }},
        {"minutia quality", [](auto& b) { b[33] = 101; }},
        {"extended length past the view", [](auto& b) { b[46] = 0x40; }},
        {"extended block length",
         [](auto& b) {
             // A block length of 2 no longer agrees with the three data bytes that follow.
             b[50] = 0;
             b[51] = 2;
         }},
    };
    // The undamaged record has to import, or the refusals below would say nothing about the
    // damage.
    ASSERT_NO_THROW(importTemplate(good));
    for (const Case& c : cases) {
        auto bytes = good;
        c.damage(bytes);
        try {
            importTemplate(bytes);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const TemplateError& e) {
            // Only a TemplateError is caught, so another exception type fails the test; the length
            // check asks for a message with some content.
            EXPECT_GT(std::string(e.what()).size(), 5u) << c.name;
        }
    }
}

// A record of 255 minutiae (within 300 x 400 px) and one empty extended block, 1,564 bytes, with its header's
// image size and resolution set as given.
std::vector<std::uint8_t> recordOfSize(std::uint16_t width, std::uint16_t height, std::uint16_t xPpcm,
                                       std::uint16_t yPpcm)
{
    Template t;
    t.width = 300;
    t.height = 400;
    TemplateView v;
    for (int i = 0; i < 255; ++i)
        v.minutiae.push_back({1, static_cast<std::uint16_t>(i * 7 % 300), static_cast<std::uint16_t>(i * 13 % 400),
                              static_cast<std::uint8_t>(i), 0});
    v.extended.push_back({0x0101, {}});
    t.views.push_back(v);
    // The size is patched into the finished bytes because exportTemplate itself refuses the sizes
    // and resolutions that the test needs. The four fields lie in a row, high byte first, from
    // byte 14 to byte 21.
    auto bytes = exportTemplate(t);
    std::size_t at = 14;
    for (const std::uint16_t field : {width, height, xPpcm, yPpcm}) {
        bytes[at++] = static_cast<std::uint8_t>(field >> 8);
        bytes[at++] = static_cast<std::uint8_t>(field & 0xFF);
    }
    return bytes;
}

// Sizes and resolutions no sensor has are refused at import: matching them would lay out tables for the whole
// area (16383 px square at 1 px/cm is 3.2 million px a side at 500 dpi).
TEST(TemplateRecord, SizesAndResolutionsNoSensorHasAreRefused)
{
    struct Case {
        const char* name;
        std::uint16_t width, height, xPpcm, yPpcm;
        bool accepted;
    };
    // Limits are probed from both sides. 500 dpi is about 196.85 px/cm, so 995 px at 98 px/cm
    // scale to about 1999 and pass, while 996 scale to about 2001 and fail. No case is smaller
    // than 300 x 400, so the minutiae fit each image and cannot cause the refusal.
    const std::vector<Case> cases = {
        {"16383 px at 1 px/cm", 16383, 16383, 1, 1, false},
        {"16383 px at 20 px/cm", 16383, 16383, 20, 20, false},
        {"16383 px at 197 px/cm", 16383, 16383, 197, 197, false},
        {"16383 px at 1000 px/cm", 16383, 16383, 1000, 1000, false},
        {"300 x 400 at 197 px/cm", 300, 400, 197, 197, true},
        {"2000 px at 197 px/cm", 2000, 2000, 197, 197, true},
        {"2001 px wide at 197 px/cm", 2001, 400, 197, 197, false},
        {"2001 px high at 197 px/cm", 300, 2001, 197, 197, false},
        {"995 px at 98 px/cm (1999 at 500 dpi)", 995, 995, 98, 98, true},
        {"996 px at 98 px/cm (2001 at 500 dpi)", 996, 996, 98, 98, false},
        {"300 x 400 at 97 px/cm", 300, 400, 97, 97, false},
        {"10152 px at 1000 px/cm", 10152, 10152, 1000, 1000, true},
        {"300 x 400 at 1001 px/cm", 300, 400, 1001, 1001, false},
        {"only the vertical resolution too low", 300, 400, 197, 50, false},
        {"only the horizontal resolution too high", 300, 400, 2000, 197, false},
    };
    for (const Case& c : cases) {
        const auto bytes = recordOfSize(c.width, c.height, c.xPpcm, c.yPpcm);
        ASSERT_EQ(bytes.size(), 1564u);
        if (!c.accepted) {
            EXPECT_THROW(importTemplate(bytes), TemplateError) << c.name;
            continue;
        }
        Template t;
        ASSERT_NO_THROW(t = importTemplate(bytes)) << c.name;
        EXPECT_EQ(exportTemplate(t), bytes) << c.name;
        const FeatureSet f = viewFeatures(t, 0);
        EXPECT_LE(std::max(f.width, f.height), kMaxRecordSide) << c.name;
    }
    // A record made in code is held to the same limits when it is matched.
    Template t = importTemplate(recordOfSize(300, 400, 197, 197));
    // Changing the fields directly bypasses the import check, so viewFeatures and exportTemplate
    // must each make it themselves.
    t.width = t.height = 16383;
    t.xResolution = t.yResolution = 1;
    EXPECT_THROW(viewFeatures(t, 0), TemplateError);
    EXPECT_THROW(exportTemplate(t), TemplateError);
}

TEST(TemplateRecord, DamagedFlowOrPeriodBlockIsRefused)
{
    const Template record = templateFromFeatures(test::features(test::impression(1, 1)));
    for (const std::uint16_t type : {kFlowBlockType, kPeriodBlockType}) {
        Template t = record;
        const auto block = std::find_if(t.views[0].extended.begin(), t.views[0].extended.end(),
                                        [&](const ExtendedBlock& b) { return b.type == type; });
        ASSERT_NE(block, t.views[0].extended.end()) << type;
        block->data[1] = 250; // more columns than the image has
        EXPECT_THROW(exportTemplate(t), TemplateError) << type;
        // Puts the right column count back, found at the same index in the untouched record, so
        // that the next refusal comes from the missing last byte alone.
        block->data[1] =
            record.views[0].extended[static_cast<std::size_t>(block - t.views[0].extended.begin())].data[1];
        block->data.pop_back();
        EXPECT_THROW(exportTemplate(t), TemplateError) << type;
    }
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
    // An exact count keeps an empty or incomplete folder from passing unnoticed.
    EXPECT_EQ(checked, 24);
    for (const auto& entry : std::filesystem::directory_iterator(*root / "iso19794-2" / "truncated"))
        EXPECT_THROW(importTemplate(readFile(entry.path())), TemplateError) << entry.path();
}

} // namespace
} // namespace gp::engine
