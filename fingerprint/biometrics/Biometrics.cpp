/*
 * Turns scanned images into feature sets, makes and imports templates, and compares the two
 * through the engine. A touch goes through extractFeatures and then verifyTemplate or
 * identifyTemplate; an enrolment hands its extractions to enrolTemplate, whose bytes come back
 * later through importTemplate. Match-ready forms are built together with their feature set or
 * template and shared by pointer. Imported templates are also kept in one process-wide cache
 * behind a mutex. An engine error becomes a poor result in extraction and a ReaderError in import
 * and enrolment.
 */
#include "fingerprint/biometrics/Biometrics.h"

#include <QHash>

#include <mutex>
#include <optional>
#include <vector>

#include "fingerprint/engine/Enrolment.h"
#include "fingerprint/engine/Extractor.h"
#include "fingerprint/engine/Matcher.h"
#include "fingerprint/engine/Template.h"

namespace gp::biometrics {

// Friend of FeatureSet and Template that sets their private members together, so a set's features
// and probe, or a template's bytes and match form, come from the same data.
struct FeatureAccess {
    static FeatureSet makeFeatureSet(gp::engine::FeatureSet features)
    {
        FeatureSet set;
        auto shared = std::make_shared<const gp::engine::FeatureSet>(std::move(features));
        // The probe has to be built before shared is moved into m_features, because the move
        // leaves shared null.
        set.m_probe = std::make_shared<const gp::engine::MatchTemplate>(*shared);
        set.m_features = std::move(shared);
        return set;
    }
    static const gp::engine::MatchTemplate* probe(const FeatureSet& set) { return set.m_probe.get(); }

    static Template makeTemplate(QByteArray bytes, const gp::engine::Template& record)
    {
        Template t;
        t.m_bytes = std::move(bytes);
        t.m_match = std::make_shared<const gp::engine::MatchTemplate>(record);
        return t;
    }
};

bool FeatureSet::isEmpty() const
{
    return !m_features || m_features->minutiae.empty();
}

FeatureExtraction extractFeatures(const readers::Sample& sample)
{
    return extractFeatures(sample.raw);
}

FeatureExtraction extractFeatures(const readers::RawSample& sample)
{
    // The result starts out poor with an empty feature set, so an early return only has to add a
    // reason. The flag is cleared once the engine has accepted the quality.
    FeatureExtraction result;
    if (sample.image.isNull()) {
        result.reason = sample.poorReason.isEmpty() ? QStringLiteral("no image") : sample.poorReason;
        return result;
    }
    if (!sample.poorReason.isEmpty()) {
        result.reason = sample.poorReason;
        return result;
    }
    const QImage grey = sample.image.convertToFormat(QImage::Format_Grayscale8);
    try {
        // QImage pads each row to a multiple of 4 bytes, so the row length is passed apart from
        // the width: a row of 355 pixels takes 356 bytes.
        const gp::engine::Image image = gp::engine::imageFromGrey(grey.constBits(), grey.width(), grey.height(),
                                                                  int(grey.bytesPerLine()), sample.dpi);
        gp::engine::Extraction extraction = gp::engine::extract(image);
        // Set before the poor test, so a rejected scan still reports its quality.
        result.quality = extraction.quality.value;
        if (extraction.quality.poor) {
            result.reason = QString::fromStdString(extraction.quality.reason);
            return result;
        }
        result.poor = false;
        result.featureSet = FeatureAccess::makeFeatureSet(std::move(extraction.features));
    } catch (const gp::engine::EngineError& e) {
        result.reason = QString::fromStdString(e.what());
    }
    return result;
}

namespace {

// hexToBytes appends a zero byte to what bytesToHex wrote, and older rows may carry more padding: zero bytes
// after the length the record states are not part of it. They are cut off in place (the decoded text is not copied
// again).
void dropPadding(QByteArray& bytes)
{
    // The record's length is a big-endian number in bytes 8 to 11, so at least 12 bytes are needed
    // to read it.
    constexpr qsizetype kLengthOffset = 8;
    if (bytes.size() < kLengthOffset + 4 || !bytes.startsWith(QByteArrayLiteral("FMR\0")))
        return;
    // The cast to quint8 keeps bytes from 0x80 up from turning negative, and quint32 gives the
    // shift by 24 enough room. The bytes 00 00 01 2C give 300.
    const auto byteAt = [&bytes](qsizetype i) { return quint32(quint8(bytes[i])); };
    const quint32 stated = byteAt(kLengthOffset) << 24 | byteAt(kLengthOffset + 1) << 16 |
                           byteAt(kLengthOffset + 2) << 8 | byteAt(kLengthOffset + 3);
    if (stated == 0 || qsizetype(stated) >= bytes.size())
        return;
    // One non-zero byte in the tail means it is not padding, and the bytes stay whole. With 300
    // stated and 301 held, a zero at index 300 is cut off.
    for (qsizetype i = qsizetype(stated); i < bytes.size(); ++i) {
        if (bytes[i] != '\0')
            return;
    }
    bytes.truncate(qsizetype(stated));
}

// The station imports every stored template again for each touch; the match-ready form of a record is the
// same every time, so it is kept. Bounded by memory: when full it starts over. The bound holds the whole gallery of
// the largest branch with room to spare (a record of four real views takes about 17 KB here, so 10,000 users take
// 170 MB, and the three-database station may hold three such galleries): a gallery larger than the bound would be
// built again on every touch, as each touch's imports push out the records the next one needs.
class ImportedTemplates
{
public:
    std::optional<Template> find(const QByteArray& record)
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_templates.constFind(record);
        if (it == m_templates.constEnd())
            return std::nullopt;
        // The copy is made while the lock is held and shares the match form, so it outlives a
        // later clear() of the cache.
        return *it;
    }
    void add(const QByteArray& record, const Template& t)
    {
        // The match form is read here, so t must be a template that has one, as makeTemplate
        // builds it.
        const std::size_t cost = std::size_t(record.size()) + t.matchTemplate()->memoryBytes();
        const std::lock_guard lock(m_mutex);
        // The whole map goes, not single entries, so the byte count can restart at 0. Templates
        // already handed out share ownership of their match forms and keep them.
        if (m_bytes + cost > kLimitBytes) {
            m_templates.clear();
            m_bytes = 0;
        }
        m_templates.insert(record, t);
        m_bytes += cost;
    }

    void clear()
    {
        const std::lock_guard lock(m_mutex);
        m_templates.clear();
        m_bytes = 0;
    }

private:
    // 1 GiB, which at about 17 KB a record is room for some 60,000 records.
    static constexpr std::size_t kLimitBytes = std::size_t(1) << 30;
    std::mutex m_mutex;
    QHash<QByteArray, Template> m_templates;
    std::size_t m_bytes = 0;
};

ImportedTemplates& importedTemplates()
{
    static ImportedTemplates cache;
    return cache;
}

} // namespace

Template importTemplate(QByteArray bytes)
{
    if (bytes.isEmpty())
        throw readers::ReaderError(readers::kErrorMalformedTemplate, QStringLiteral("Template kosong"));
    // Cut before the lookup, so padded and unpadded bytes of one record share a single cache
    // entry.
    dropPadding(bytes);
    const QByteArray& record = bytes;
    if (std::optional<Template> known = importedTemplates().find(record))
        return *known;
    try {
        const auto* data = reinterpret_cast<const std::uint8_t*>(record.constData());
        // Bytes the engine refuses throw here, before add(), so the cache holds parsed records
        // only.
        const gp::engine::Template parsed = gp::engine::importTemplate({data, size_t(record.size())});
        Template t = FeatureAccess::makeTemplate(record, parsed);
        importedTemplates().add(record, t);
        return t;
    } catch (const gp::engine::EngineError& e) {
        throw readers::ReaderError(readers::kErrorMalformedTemplate,
                                   QStringLiteral("Template rusak: %1").arg(e.what()));
    }
}

void forgetImportedTemplates()
{
    importedTemplates().clear();
}

bool verifyTemplate(const Template& pTemplate, const FeatureSet& featureSet)
{
    const gp::engine::MatchTemplate* candidate = pTemplate.matchTemplate();
    const gp::engine::MatchTemplate* probe = FeatureAccess::probe(featureSet);
    // A default-constructed template or feature set has a null pointer, so the pointers are tested
    // before empty() is called on them.
    if (!candidate || !probe || candidate->empty() || probe->empty())
        return false;
    return gp::engine::verify(*candidate, *probe);
}

namespace {

// The gallery's match-ready forms, by address: the templates of the list keep them alive while it is searched, so a
// touch copies none of them.
std::vector<const gp::engine::MatchTemplate*> matchTemplates(const QList<Template>& gallery)
{
    // Entry i belongs to gallery[i], with a null pointer for an empty template. Leaving those out
    // would shift the indexes that the search returns.
    std::vector<const gp::engine::MatchTemplate*> records;
    records.reserve(std::size_t(gallery.size()));
    for (const Template& t : gallery)
        records.push_back(t.matchTemplate());
    return records;
}

Identification identificationOf(const gp::engine::SearchResult& found)
{
    Identification result;
    // The engine's unset index becomes -1; a set one is a position in the gallery that was
    // searched.
    result.identified = found.identified ? int(*found.identified) : -1;
    result.best = found.best ? int(*found.best) : -1;
    result.bestScore = found.bestScore;
    result.runnerUpScore = found.runnerUpScore;
    result.threshold = found.threshold;
    return result;
}

} // namespace

Identification identifyTemplate(const QList<Template>& gallery, const FeatureSet& probe)
{
    if (gallery.isEmpty())
        return {};
    const gp::engine::MatchTemplate* touch = FeatureAccess::probe(probe);
    // A probe without features is searched as an empty MatchTemplate, as the search takes a
    // reference and not a pointer.
    return identificationOf(gp::engine::search(matchTemplates(gallery), touch ? *touch : gp::engine::MatchTemplate()));
}

QList<Identification> identifyEachSample(const QList<Template>& gallery, const Template& enrolled)
{
    QList<Identification> results;
    if (enrolled.isEmpty())
        return results;
    const QByteArray bytes = enrolled.Export();
    // A Template keeps its bytes and match form but not the parsed record, so the bytes are parsed
    // again to reach the single views.
    const gp::engine::Template record =
        gp::engine::importTemplate({reinterpret_cast<const std::uint8_t*>(bytes.constData()), size_t(bytes.size())});
    const std::vector<const gp::engine::MatchTemplate*> records = matchTemplates(gallery);
    for (std::size_t view = 0; view < record.views.size(); ++view) {
        // An empty gallery still gives one default result per view, so the result at index i is
        // the one for view i.
        if (gallery.isEmpty()) {
            results.append(Identification{});
            continue;
        }
        const gp::engine::MatchTemplate touch(gp::engine::viewFeatures(record, view));
        // The last argument adds the enrolled record's own views to the size the threshold is
        // based on: with four views, each of the four searches passes 4.
        results.append(identificationOf(gp::engine::search(records, touch, record.views.size())));
    }
    return results;
}

Template enrolTemplate(const QList<FeatureExtraction>& samples)
{
    std::vector<gp::engine::Extraction> extractions;
    for (const FeatureExtraction& sample : samples) {
        // A single poor sample refuses the whole enrolment; it is not skipped.
        if (sample.poor || !sample.featureSet.engineFeatures())
            throw readers::ReaderError(readers::kErrorEnrolmentFailed, QStringLiteral("Sampel jari tidak bagus"));
        gp::engine::Extraction extraction;
        extraction.features = *sample.featureSet.engineFeatures();
        extraction.quality.poor = false;
        extraction.quality.value = sample.quality;
        extractions.push_back(std::move(extraction));
    }
    try {
        const gp::engine::Template record = gp::engine::enrol(extractions);
        const std::vector<std::uint8_t> bytes = gp::engine::exportTemplate(record);
        // The bytes and the match form both come from this record, so the new template can be
        // compared at once without an import.
        return FeatureAccess::makeTemplate(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), record);
    } catch (const gp::engine::EngineError& e) {
        throw readers::ReaderError(readers::kErrorEnrolmentFailed, QString::fromStdString(e.what()));
    }
}

bool matchesEarlierSamples(const QList<FeatureExtraction>& earlier, const FeatureExtraction& sample)
{
    if (!sample.featureSet.engineFeatures())
        return false;
    // Earlier extractions without features are passed over, so a list holding only such ones
    // counts as nothing taken yet.
    std::vector<gp::engine::FeatureSet> taken;
    for (const FeatureExtraction& e : earlier)
        if (e.featureSet.engineFeatures())
            taken.push_back(*e.featureSet.engineFeatures());
    return gp::engine::matchesEarlierSamples(taken, *sample.featureSet.engineFeatures());
}

bool helpsEnrolment(const FeatureExtraction& sample)
{
    // The pointer is tested first, so a sample without features gives false and is never
    // dereferenced.
    return sample.featureSet.engineFeatures() && gp::engine::helpsEnrolment(*sample.featureSet.engineFeatures());
}

} // namespace gp::biometrics
