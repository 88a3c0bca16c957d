/*
 * Makes the fuzzer's starting inputs in memory, as pairs of file name and bytes. Some begin as
 * synthetic impressions that are extracted, enrolled and exported; the crafted ones begin as a
 * hand-filled template. Changes that export can express are made on the template, the others on
 * the exported bytes, at fixed offsets that must follow the record layout.
 */
#include "fuzz/TemplateSeeds.h"

#include <algorithm>

#include "fingerprint/engine/Enrolment.h"
#include "fingerprint/engine/Extractor.h"
#include "fingerprint/engine/Template.h"
#include "fingerprint/synthetic/SyntheticFinger.h"

namespace gp::fuzz {

namespace {

using engine::Template;

// Every enrolled seed depends on this value, so changing it changes their prints; the crafted
// records don't use it.
constexpr std::uint64_t kSeed = 424242;

// Impressions count from 1, so four samples are impressions 1 to 4 of one master finger.
Template enrolled(int finger, int samples)
{
    const engine::SyntheticFinger master(kSeed, finger);
    std::vector<engine::Extraction> extractions;
    for (int k = 1; k <= samples; ++k)
        extractions.push_back(engine::extract(master.impression(k)));
    return engine::enrol(extractions);
}

// Writes the high byte first: 16383 goes in as 3F FF. The caller must make sure that at + 1 is
// inside the vector.
void putU16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// 255 minutiae spread over width x height and one empty extended block (1,564 bytes), with the header's resolution
// set afterwards, as export would not write it.
std::vector<std::uint8_t> sized(std::uint16_t width, std::uint16_t height, std::uint16_t ppcm)
{
    Template t;
    t.width = 300;
    t.height = 400;
    engine::TemplateView view;
    for (int i = 0; i < 255; ++i)
        view.minutiae.push_back({static_cast<std::uint8_t>(1 + i % 2), static_cast<std::uint16_t>(i % 300),
                                 static_cast<std::uint16_t>(i * 37 % 400), static_cast<std::uint8_t>(i * 11), 50});
    view.extended.push_back({0x0101, {}});
    t.views.push_back(view);
    // The minutiae start at byte 28 and take 6 bytes each, so they end at 28 + 255 * 6 = 1558, and
    // the extended part fills the last 6 bytes.
    auto bytes = engine::exportTemplate(t);
    putU16(bytes, 14, width);
    putU16(bytes, 16, height);
    putU16(bytes, 18, ppcm);
    putU16(bytes, 20, ppcm);
    // Minutiae moved out over the whole claimed area (x in the low 14 bits of the first word).
    for (std::size_t i = 0, at = 28; i < 255; ++i, at += 6) {
        // Runs from 0 at i = 0 to width - 1 at i = 254. The width must not exceed 16384, or x
        // would spill into the two type bits kept below.
        const auto x = static_cast<std::uint16_t>(i * (width - 1u) / 254u);
        // 37 and 255 share no factor, so i * 37 % 255 takes each value from 0 to 254 once and the
        // rows don't repeat the order of x.
        const auto y = static_cast<std::uint16_t>(i * 37u % 255u * (height - 1u) / 254u);
        putU16(bytes, at, static_cast<std::uint16_t>((bytes[at] & 0xC0) << 8 | x));
        putU16(bytes, at + 2, y);
    }
    return bytes;
}

} // namespace

std::vector<Seed> templateSeeds()
{
    std::vector<Seed> seeds;
    const Template one = enrolled(1, 1);
    const Template four = enrolled(2, 4);
    seeds.push_back({"one-view.fmr", engine::exportTemplate(one)});
    seeds.push_back({"four-views.fmr", engine::exportTemplate(four)});

    Template noFlow = four;
    for (auto& view : noFlow.views)
        view.extended.clear();
    seeds.push_back({"four-views-no-flow.fmr", engine::exportTemplate(noFlow)});

    Template otherResolution = noFlow;
    otherResolution.xResolution = otherResolution.yResolution = 300;
    seeds.push_back({"four-views-300ppcm.fmr", engine::exportTemplate(otherResolution)});

    auto truncated = engine::exportTemplate(one);
    truncated.resize(truncated.size() / 2);
    seeds.push_back({"one-view-truncated.fmr", truncated});
    auto damagedFlow = engine::exportTemplate(one);
    const std::uint8_t flowType[2] = {engine::kFlowBlockType >> 8, engine::kFlowBlockType & 0xFF};
    // The search starts after the header and first view's fixed part; if it finds nothing, block
    // is the end and the size test skips the edit.
    const auto block = std::search(damagedFlow.begin() + 28, damagedFlow.end(), flowType, flowType + 2);
    if (damagedFlow.end() - block > 6)
        block[5] = 250; // more grid columns than the image has
    seeds.push_back({"one-view-damaged-flow.fmr", damagedFlow});

    seeds.push_back({"crafted-16383px-1ppcm.fmr", sized(16383, 16383, 1)});
    seeds.push_back({"crafted-16383px-20ppcm.fmr", sized(16383, 16383, 20)});
    seeds.push_back({"crafted-16383px-197ppcm.fmr", sized(16383, 16383, 197)});
    // The claimed side is pixels over resolution: 2000 / 197 is 10.152 cm and 2001 / 197 is 10.157
    // cm. The last record is under half a centimetre wide, so it stands out by its resolution
    // alone.
    seeds.push_back({"limit-2000px-197ppcm.fmr", sized(2000, 2000, 197)});
    seeds.push_back({"beyond-2001px-197ppcm.fmr", sized(2001, 2001, 197)});
    seeds.push_back({"limit-995px-98ppcm.fmr", sized(995, 995, 98)});
    seeds.push_back({"beyond-995px-97ppcm.fmr", sized(995, 995, 97)});
    seeds.push_back({"limit-10152px-1000ppcm.fmr", sized(10152, 10152, 1000)});
    seeds.push_back({"beyond-400px-1001ppcm.fmr", sized(400, 400, 1001)});
    return seeds;
}

} // namespace gp::fuzz
