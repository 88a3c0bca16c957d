/*
 * Converts between the bytes of a finger minutiae record, the in-memory Template and the
 * FeatureSet of one view. Import reads through a bounds-checked Reader and export writes through a
 * Writer; both pass the header and each view through the same validators, so what export writes
 * meets the checks of import. The header has to be validated first, because minutiae and grids are
 * checked against its width and height. Ridge flow and period grids travel as extended blocks of a
 * view. A failed check throws TemplateError, so no partly read record is returned.
 */
#include "fingerprint/engine/Template.h"

#include "fingerprint/engine/Maths.h"
#include "fingerprint/engine/Parameters.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace gp::engine {

namespace {

// Identifier and version 8, length 4, equipment 2, image size 4, resolution 4, view count 1,
// reserved 1.
constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kViewHeaderSize = 4;
// Two bytes of type and x, two of y, one of angle, one of quality.
constexpr std::size_t kMinutiaSize = 6;
// Coordinates have 14 bits; the top two bits of the x word carry the minutia type.
constexpr std::uint16_t kMaxCoordinate = 0x3FFF;

// Big-endian cursor over bytes it does not own, so the caller's buffer must outlive it. m_pos
// never passes the end, which keeps the unsigned subtraction in remaining() from wrapping.
class Reader
{
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t position() const { return m_pos; }
    std::size_t remaining() const { return m_bytes.size() - m_pos; }

    // Compares with what is left instead of adding count to the position, so a huge count cannot
    // overflow the test.
    void need(std::size_t count, const char* what) const
    {
        if (remaining() < count)
            throw TemplateError(std::string("record truncated in ") + what);
    }
    std::uint8_t u8(const char* what)
    {
        need(1, what);
        return m_bytes[m_pos++];
    }
    // High byte first: 0x01 0x2C reads as 300.
    std::uint16_t u16(const char* what)
    {
        need(2, what);
        const auto v = static_cast<std::uint16_t>((m_bytes[m_pos] << 8) | m_bytes[m_pos + 1]);
        m_pos += 2;
        return v;
    }
    std::uint32_t u32(const char* what)
    {
        need(4, what);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | m_bytes[m_pos + static_cast<std::size_t>(i)];
        m_pos += 4;
        return v;
    }
    std::vector<std::uint8_t> bytes(std::size_t count, const char* what)
    {
        // The check comes before the copy, so a false length cannot cause a large allocation.
        need(count, what);
        std::vector<std::uint8_t> out(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_pos),
                                      m_bytes.begin() + static_cast<std::ptrdiff_t>(m_pos + count));
        m_pos += count;
        return out;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

// Appends big-endian values and checks nothing; exportTemplate validates the record before it
// writes through this.
class Writer
{
public:
    void u8(std::uint8_t v) { m_out.push_back(v); }
    void u16(std::uint16_t v)
    {
        u8(static_cast<std::uint8_t>(v >> 8));
        u8(static_cast<std::uint8_t>(v & 0xFF));
    }
    void u32(std::uint32_t v)
    {
        u16(static_cast<std::uint16_t>(v >> 16));
        u16(static_cast<std::uint16_t>(v & 0xFFFF));
    }
    void bytes(const std::vector<std::uint8_t>& v) { m_out.insert(m_out.end(), v.begin(), v.end()); }
    std::vector<std::uint8_t>& out() { return m_out; }

private:
    std::vector<std::uint8_t> m_out;
};

// Does not return: callers rely on the throw to skip the code after a failed check.
void fail(const std::string& message)
{
    throw TemplateError(message);
}

static_assert(kMaxRecordSide <= ImageLimits{}.maxSide, "every record fits an image the extractor takes");

// Factor from the record's pixels to 500-dpi pixels. 197 px/cm is how 500 dpi is written; only clearly different
// resolutions are rescaled.
double scaleFor(std::uint16_t ppcm)
{
    // 196 to 198 px/cm give exactly 1.0, which viewFeatures tests with ==. 394 px/cm gives 500 /
    // 1000.76, about 0.4996. Zero must be refused before this divides by it.
    return std::abs(ppcm - 197) <= 1 ? 1.0 : 500.0 / (ppcm * 2.54);
}

// A side of the image in 500-dpi pixels (a record side and resolution in range keep this far from overflow).
int scaledSide(std::uint16_t side, std::uint16_t ppcm)
{
    return static_cast<int>(maths::lround(side * scaleFor(ppcm)));
}

// The cell size, columns and rows that open a grid block (flow or period), checked against the record's image;
// `where` names the block for a message, built only for a block that fails.
template <typename Grid, typename Where>
void readGridHeader(const ExtendedBlock& block, const Template& t, const Where& where, Grid& grid)
{
    // The length is tested first so that the three header bytes exist. A different cell size is
    // refused because the columns and rows would then cover another area.
    if (block.data.size() < 3 || block.data[0] != Grid::kCell)
        fail(where() + "header is invalid");
    grid.cols = block.data[1];
    grid.rows = block.data[2];
    // Rounds up to whole cells and allows one more. With a cell of 16 px, for instance, a width of
    // 300 gives 19 cells and a limit of 20.
    const int maxCols = (t.width + Grid::kCell - 1) / Grid::kCell + 1;
    const int maxRows = (t.height + Grid::kCell - 1) / Grid::kCell + 1;
    if (grid.cols < 1 || grid.rows < 1 || grid.cols > maxCols || grid.rows > maxRows)
        fail(where() + "size does not fit the image");
}

// The first flow block decides and later ones are not looked at. Without one the result is
// nullopt; a malformed one throws. The index serves only the messages.
std::optional<FlowGrid> decodeFlow(const TemplateView& v, const Template& t, std::size_t index)
{
    for (const ExtendedBlock& block : v.extended) {
        if (block.type != kFlowBlockType)
            continue;
        const auto where = [index] { return "view " + std::to_string(index) + ": flow block "; };
        FlowGrid grid;
        readGridHeader(block, t, where, grid);
        const auto cells = static_cast<std::size_t>(grid.cols * grid.rows);
        // Two cells share a byte, rounded up: 5 cells need 3 bytes, so the block has 6. This exact
        // match keeps the reads below inside the block.
        if (block.data.size() != 3 + (cells + 1) / 2)
            fail(where() + "length does not match its size");
        grid.cells.resize(cells);
        for (std::size_t i = 0; i < cells; ++i) {
            const std::uint8_t packed = block.data[3 + i / 2];
            // Even cells sit in the high half of the byte: 0x21 holds 2, then 1. Four bits can
            // hold more than a direction may be, hence the check against kSteps.
            grid.cells[i] = static_cast<std::uint8_t>(i % 2 == 0 ? packed >> 4 : packed & 0x0F);
            if (grid.cells[i] > FlowGrid::kSteps)
                fail(where() + "has an invalid direction");
        }
        return grid;
    }
    return std::nullopt;
}

// Inverse of decodeFlow. Columns and rows must fit a byte and each cell four bits, or neighbouring
// values would be damaged.
ExtendedBlock encodeFlow(const FlowGrid& grid)
{
    ExtendedBlock block;
    block.type = kFlowBlockType;
    block.data = {static_cast<std::uint8_t>(FlowGrid::kCell), static_cast<std::uint8_t>(grid.cols),
                  static_cast<std::uint8_t>(grid.rows)};
    // Filled with zeros because the loop only ORs bits in; with an odd cell count the last low
    // half stays zero.
    block.data.resize(3 + (grid.cells.size() + 1) / 2, 0);
    for (std::size_t i = 0; i < grid.cells.size(); ++i)
        block.data[3 + i / 2] |= static_cast<std::uint8_t>(i % 2 == 0 ? grid.cells[i] << 4 : grid.cells[i]);
    return block;
}

// Works like decodeFlow but with a whole byte per cell, and each byte value is accepted as it
// stands.
std::optional<PeriodGrid> decodePeriod(const TemplateView& v, const Template& t, std::size_t index)
{
    for (const ExtendedBlock& block : v.extended) {
        if (block.type != kPeriodBlockType)
            continue;
        const auto where = [index] { return "view " + std::to_string(index) + ": period block "; };
        PeriodGrid grid;
        readGridHeader(block, t, where, grid);
        if (block.data.size() != 3 + static_cast<std::size_t>(grid.cols * grid.rows))
            fail(where() + "length does not match its size");
        grid.cells.assign(block.data.begin() + 3, block.data.end());
        return grid;
    }
    return std::nullopt;
}

ExtendedBlock encodePeriod(const PeriodGrid& grid)
{
    ExtendedBlock block;
    block.type = kPeriodBlockType;
    block.data = {static_cast<std::uint8_t>(PeriodGrid::kCell), static_cast<std::uint8_t>(grid.cols),
                  static_cast<std::uint8_t>(grid.rows)};
    block.data.insert(block.data.end(), grid.cells.begin(), grid.cells.end());
    return block;
}

// The order matters: the resolutions are checked before scaledSide divides by them.
void validateHeader(const Template& t)
{
    if (t.width == 0 || t.height == 0 || t.width > kMaxCoordinate || t.height > kMaxCoordinate)
        fail("image size out of range");
    // Zero would fail the range test below as well; it gets a message of its own.
    if (t.xResolution == 0 || t.yResolution == 0)
        fail("resolution must not be zero");
    for (const std::uint16_t ppcm : {t.xResolution, t.yResolution})
        if (ppcm < kMinResolution || ppcm > kMaxResolution)
            fail("resolution " + std::to_string(ppcm) + " px/cm is outside the " + std::to_string(kMinResolution) +
                 " to " + std::to_string(kMaxResolution) + " px/cm of fingerprint sensors");
    // Compared after rescaling, so the pixel limit depends on the resolution: at 197 px/cm a side
    // may have 2000 px, at 98 px/cm 995 px pass (about 1999) and 996 do not (about 2001).
    if (scaledSide(t.width, t.xResolution) > kMaxRecordSide || scaledSide(t.height, t.yResolution) > kMaxRecordSide)
        fail("image size " + std::to_string(t.width) + " x " + std::to_string(t.height) +
             " is larger than any fingerprint sensor's (" + std::to_string(kMaxRecordSide) + " px at 500 dpi)");
    if (t.views.empty())
        fail("record has no finger views");
    if (t.views.size() > kMaxViews)
        fail("record has more than " + std::to_string(kMaxViews) + " finger views");
}

// The field has room for 0 to 15, but only 0 to 3 and 8 are accepted.
bool validImpressionType(std::uint8_t type)
{
    return type <= 3 || type == 8;
}

// Needs a header that passed validateHeader. Besides refusing bad values, these limits make each
// field fit the bits exportTemplate packs it into, so its casts lose nothing.
void validateView(const Template& t, const TemplateView& v, std::size_t index)
{
    // The messages are made only for a record that fails: a station checks thousands of good ones at start-up.
    const auto where = [index] { return "view " + std::to_string(index) + ": "; };
    if (v.fingerPosition > 15)
        fail(where() + "finger position out of range");
    if (v.viewNumber > 15)
        fail(where() + "view number out of range");
    if (!validImpressionType(v.impressionType))
        fail(where() + "unknown impression type");
    if (v.quality > 100)
        fail(where() + "finger quality above 100");
    // The count is stored in one byte. Records may hold more than kMaxMinutiaePerView, which
    // limits only the templates made by templateFromFeatures.
    if (v.minutiae.size() > 255)
        fail(where() + "more than 255 minutiae");
    for (std::size_t i = 0; i < v.minutiae.size(); ++i) {
        const RecordMinutia& m = v.minutiae[i];
        const auto at = [&] { return where() + "minutia " + std::to_string(i) + ": "; };
        if (m.type > 2)
            fail(at() + "unknown minutia type");
        // As the sides are at most kMaxCoordinate, this also keeps x clear of the type bits it is
        // packed with.
        if (m.x >= t.width || m.y >= t.height)
            fail(at() + "position outside the image");
        if (m.quality > 100)
            fail(at() + "quality above 100");
    }
    std::size_t extendedLength = 0;
    for (const ExtendedBlock& block : v.extended) {
        if (block.type == 0)
            fail(where() + "extended data block of type 0");
        // Each block costs 4 bytes for its type and length on top of its data.
        extendedLength += 4 + block.data.size();
    }
    // The total is a 16-bit field; the limit also covers the length of each single block.
    if (extendedLength > 0xFFFF)
        fail(where() + "extended data too long");
    // The grids are thrown away here; the calls are made for the exceptions they raise on a
    // malformed block.
    decodeFlow(v, t, index);
    decodePeriod(v, t, index);
}

} // namespace

// Everything is validated before the first byte is written, so an invalid record throws and yields
// no output.
std::vector<std::uint8_t> exportTemplate(const Template& record)
{
    validateHeader(record);
    for (std::size_t i = 0; i < record.views.size(); ++i)
        validateView(record, record.views[i], i);

    Writer w;
    for (char c : {'F', 'M', 'R', '\0', ' ', '2', '0', '\0'})
        w.u8(static_cast<std::uint8_t>(c));
    w.u32(0); // length, patched below
    w.u16(record.captureEquipment);
    w.u16(record.width);
    w.u16(record.height);
    w.u16(record.xResolution);
    w.u16(record.yResolution);
    w.u8(static_cast<std::uint8_t>(record.views.size()));
    w.u8(0);
    for (const TemplateView& v : record.views) {
        w.u8(v.fingerPosition);
        // View number in the high four bits, impression type in the low four: view 2 of type 8 is
        // 0x28.
        w.u8(static_cast<std::uint8_t>((v.viewNumber << 4) | v.impressionType));
        w.u8(v.quality);
        w.u8(static_cast<std::uint8_t>(v.minutiae.size()));
        for (const RecordMinutia& m : v.minutiae) {
            // Type 1 at x = 300 becomes 0x4000 | 0x012C = 0x412C.
            w.u16(static_cast<std::uint16_t>((m.type << 14) | m.x));
            w.u16(m.y);
            w.u8(m.angle);
            w.u8(m.quality);
        }
        std::size_t extendedLength = 0;
        for (const ExtendedBlock& block : v.extended)
            extendedLength += 4 + block.data.size();
        // Written even when zero, since import expects this field after the minutiae of each view.
        w.u16(static_cast<std::uint16_t>(extendedLength));
        for (const ExtendedBlock& block : v.extended) {
            w.u16(block.type);
            w.u16(static_cast<std::uint16_t>(4 + block.data.size()));
            w.bytes(block.data);
        }
    }
    auto& out = w.out();
    const auto length = static_cast<std::uint32_t>(out.size());
    // The total is known only now; it goes over the placeholder at offset 8, behind the identifier
    // and version, high byte first.
    for (int i = 0; i < 4; ++i)
        out[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
    return out;
}

Template importTemplate(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kHeaderSize)
        fail("record shorter than its " + std::to_string(kHeaderSize) + "-byte header");
    Reader r(bytes);
    static constexpr std::uint8_t kMagic[8] = {'F', 'M', 'R', 0, ' ', '2', '0', 0};
    for (std::uint8_t expected : kMagic)
        if (r.u8("format identifier") != expected)
            fail("not a finger minutiae record (format identifier or version)");
    const std::uint32_t length = r.u32("record length");
    // An exact match refuses both cut and padded data before any other field is used.
    if (length != bytes.size())
        fail("record length field says " + std::to_string(length) + " bytes, data has " + std::to_string(bytes.size()));

    Template t;
    t.captureEquipment = r.u16("capture equipment");
    t.width = r.u16("image size");
    t.height = r.u16("image size");
    t.xResolution = r.u16("resolution");
    t.yResolution = r.u16("resolution");
    const std::uint8_t viewCount = r.u8("view count");
    if (r.u8("reserved byte") != 0)
        fail("reserved header byte is not zero");
    // Resized before the check because validateHeader also judges the number of views; a one-byte
    // count keeps this to 255 entries.
    t.views.resize(viewCount);
    validateHeader(t);

    for (std::size_t i = 0; i < t.views.size(); ++i) {
        TemplateView& v = t.views[i];
        r.need(kViewHeaderSize, "finger view header");
        v.fingerPosition = r.u8("finger position");
        const std::uint8_t viewImpression = r.u8("view number");
        v.viewNumber = static_cast<std::uint8_t>(viewImpression >> 4);
        v.impressionType = static_cast<std::uint8_t>(viewImpression & 0x0F);
        v.quality = r.u8("finger quality");
        const std::uint8_t count = r.u8("minutiae count");
        // The 2 is the extended data length field that follows the minutiae. The largest demand is
        // 255 * 6 + 2 = 1532 bytes.
        r.need(count * kMinutiaSize + 2, "minutiae");
        v.minutiae.resize(count);
        for (RecordMinutia& m : v.minutiae) {
            const std::uint16_t tx = r.u16("minutia");
            const std::uint16_t ry = r.u16("minutia");
            // Refused rather than masked off, because y is stored from the whole word and must fit
            // 14 bits.
            if (ry >> 14)
                fail("view " + std::to_string(i) + ": reserved minutia bits are not zero");
            m.type = static_cast<std::uint8_t>(tx >> 14);
            m.x = static_cast<std::uint16_t>(tx & kMaxCoordinate);
            m.y = ry;
            m.angle = r.u8("minutia");
            m.quality = r.u8("minutia");
        }
        std::size_t extendedLength = r.u16("extended data length");
        r.need(extendedLength, "extended data");
        // Each pass uses up one block, and its length counts its own 4-byte header: 20 bytes may
        // be a block of 12 (8 of data) and one of 8 (4 of data).
        while (extendedLength > 0) {
            if (extendedLength < 4)
                fail("view " + std::to_string(i) + ": extended data block header cut short");
            ExtendedBlock block;
            block.type = r.u16("extended data");
            const std::uint16_t blockLength = r.u16("extended data");
            // A length below 4 would wrap the subtraction below; one beyond what is left would run
            // into the next view.
            if (blockLength < 4 || blockLength > extendedLength)
                fail("view " + std::to_string(i) + ": extended data block length out of range");
            block.data = r.bytes(blockLength - 4u, "extended data");
            extendedLength -= blockLength;
            // Blocks of unknown type are kept too, so that they survive a re-export.
            v.extended.push_back(std::move(block));
        }
        // Comes after the blocks are read, because it also decodes the grids among them.
        validateView(t, v, i);
    }
    // The length field already matched, so bytes left here mean that the views end earlier than
    // the record.
    if (r.remaining() != 0)
        fail(std::to_string(r.remaining()) + " unexpected bytes after the last finger view");
    return t;
}

// Keeps the default 197 px/cm, so viewFeatures later applies no scaling. Out-of-range sizes,
// positions and qualities are clamped rather than refused.
Template templateFromFeatures(const FeatureSet& features, std::uint8_t quality)
{
    Template t;
    // At least 1, so that the width - 1 and height - 1 limits below are never negative.
    t.width = static_cast<std::uint16_t>(std::clamp(features.width, 1, int{kMaxCoordinate}));
    t.height = static_cast<std::uint16_t>(std::clamp(features.height, 1, int{kMaxCoordinate}));
    TemplateView view;
    view.quality = std::min<std::uint8_t>(quality, 100);
    // Minutiae past the limit are dropped in list order, so the order of the features decides
    // which ones stay.
    const std::size_t count = std::min(features.minutiae.size(), kMaxMinutiaePerView);
    for (std::size_t i = 0; i < count; ++i) {
        const Minutia& m = features.minutiae[i];
        RecordMinutia r;
        r.type = static_cast<std::uint8_t>(m.type);
        r.x = static_cast<std::uint16_t>(std::clamp(m.x, 0, t.width - 1));
        r.y = static_cast<std::uint16_t>(std::clamp(m.y, 0, t.height - 1));
        // Subtracting the floor brings any angle into one turn: -pi/2 is -0.25 turns, becomes 0.75
        // and is stored as 192.
        const double turns = m.angle / (2.0 * std::numbers::pi);
        // A fraction just under a full turn can round up to 256; the mask wraps it to 0, the same
        // direction.
        r.angle =
            static_cast<std::uint8_t>(static_cast<int>(maths::lround((turns - std::floor(turns)) * 256.0)) & 0xFF);
        r.quality = std::min<std::uint8_t>(m.quality, 100);
        view.minutiae.push_back(r);
    }
    // A grid whose sides do not fit a byte, or whose cell count disagrees with them, is left out
    // without an error; the period grid below is judged separately.
    if (!features.flow.empty() && features.flow.cols <= 255 && features.flow.rows <= 255 &&
        features.flow.cells.size() == static_cast<std::size_t>(features.flow.cols * features.flow.rows))
        view.extended.push_back(encodeFlow(features.flow));
    if (!features.period.empty() && features.period.cols <= 255 && features.period.rows <= 255 &&
        features.period.cells.size() == static_cast<std::size_t>(features.period.cols * features.period.rows))
        view.extended.push_back(encodePeriod(features.period));
    t.views.push_back(std::move(view));
    return t;
}

FeatureSet viewFeatures(const Template& record, std::size_t view)
{
    if (view >= record.views.size())
        throw TemplateError("no such finger view");
    validateHeader(record); // records made in code meet the same limits as imported ones
    // Each axis has its own factor, as the two resolutions may differ.
    const double sx = scaleFor(record.xResolution);
    const double sy = scaleFor(record.yResolution);
    FeatureSet f;
    f.width = scaledSide(record.width, record.xResolution);
    f.height = scaledSide(record.height, record.yResolution);
    for (const RecordMinutia& r : record.views[view].minutiae) {
        Minutia m;
        m.x = static_cast<int>(maths::lround(r.x * sx));
        m.y = static_cast<int>(maths::lround(r.y * sy));
        // Inverse of the export step: 192 becomes 3 pi / 2.
        m.angle = static_cast<float>(r.angle * (2.0 * std::numbers::pi / 256.0));
        // The plain cast relies on MinutiaType having the same numbers as the record's type codes.
        m.type = static_cast<MinutiaType>(r.type);
        m.quality = r.quality;
        f.minutiae.push_back(m);
    }
    // The grids are kept only at the resolution they were made for.
    if (sx == 1.0 && sy == 1.0) {
        // A missing block leaves the grid as FeatureSet creates it; a malformed one throws, which
        // can happen for records made in code.
        if (auto flow = decodeFlow(record.views[view], record, view))
            f.flow = std::move(*flow);
        if (auto period = decodePeriod(record.views[view], record, view))
            f.period = std::move(*period);
    }
    return f;
}

} // namespace gp::engine
