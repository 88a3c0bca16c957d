#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fingerprint/engine/Features.h"
#include "fingerprint/engine/Image.h"

namespace gp::engine {

// Raised when template bytes are malformed; the message says which field is wrong.
class TemplateError : public EngineError
{
public:
    using EngineError::EngineError;
};

// One minutia exactly as the record stores it, so that a record re-exports byte for byte.
struct RecordMinutia {
    std::uint8_t type = 1;    // 0 other, 1 ridge ending, 2 bifurcation
    std::uint16_t x = 0;      // pixels, 14 bits
    std::uint16_t y = 0;      // pixels, 14 bits
    std::uint8_t angle = 0;   // units of 360/256 degrees, counter-clockwise
    std::uint8_t quality = 0; // 0 = not reported, 1..100
};

struct ExtendedBlock {
    std::uint16_t type = 0;
    std::vector<std::uint8_t> data;
};

struct TemplateView {
    std::uint8_t fingerPosition = 0; // 0 = unknown finger
    std::uint8_t viewNumber = 0;     // 4 bits
    std::uint8_t impressionType = 0; // 4 bits, 0 = live-scan plain
    std::uint8_t quality = 0;        // 0..100
    std::vector<RecordMinutia> minutiae;
    std::vector<ExtendedBlock> extended;
};

// The stored form: an ISO/IEC 19794-2:2005 finger minutiae record with one view per enrolment sample.
struct Template {
    std::uint16_t captureEquipment = 0; // 4 bits compliance + 12 bits equipment id
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t xResolution = 197; // pixels per centimetre (197 ~ 500 dpi)
    std::uint16_t yResolution = 197;
    std::vector<TemplateView> views;
};

// Vendor extended data block carrying the view's ridge flow grid (FlowGrid); other vendors skip it.
inline constexpr std::uint16_t kFlowBlockType = 0x4750;
// Vendor extended data block carrying the view's ridge period grid (PeriodGrid), on the flow grid's cells.
inline constexpr std::uint16_t kPeriodBlockType = 0x4751;

// The resolutions and sizes of real fingerprint sensors; import refuses others (and export does not write them),
// so that a record cannot make the matcher lay out an area no finger covers.
// Resolution, each axis: 98 to 1000 px/cm (250 to 2540 dpi). Fingerprint sensors scan at 250 to 1000 dpi (some
// latent scanners higher); below 250 dpi ridges, about 0.5 mm apart, are too close to resolve.
inline constexpr std::uint16_t kMinResolution = 98;
inline constexpr std::uint16_t kMaxResolution = 1000;
// Width and height rescaled to 500 dpi: at most 2000 px (10 cm), the largest image the extractor takes
// (ImageLimits) and more than the platen of a four-finger slap scanner (about 8 cm).
inline constexpr int kMaxRecordSide = 2000;

// Views hold at most this many minutiae, so that a view stays under about 1 KB.
inline constexpr std::size_t kMaxMinutiaePerView = 120;
inline constexpr std::size_t kMaxViews = 16;

// Record bytes (validated: every length, count and coordinate; never reads past the buffer).
std::vector<std::uint8_t> exportTemplate(const Template& record);
Template importTemplate(std::span<const std::uint8_t> bytes);

// A single-view template of one extraction.
Template templateFromFeatures(const FeatureSet& features, std::uint8_t quality = 0);
// The minutiae of one view in 500-dpi pixels and radians (rescaled when the record's resolution differs).
FeatureSet viewFeatures(const Template& record, std::size_t view);

} // namespace gp::engine
