#pragma once
// Samples to feature sets, templates and yes/no answers, over our own engine (fingerprint/engine).

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <memory>

#include "fingerprint/readers/ReaderError.h"
#include "fingerprint/readers/Samples.h"

namespace gp::engine {
struct FeatureSet;
struct Template;
class MatchTemplate;
} // namespace gp::engine

namespace gp::biometrics {

// The features of one sample (`featureSet`). Cheap to copy; empty for a poor scan.
class FeatureSet
{
public:
    FeatureSet() = default;
    bool isEmpty() const;
    const gp::engine::FeatureSet* engineFeatures() const { return m_features.get(); }

private:
    friend struct FeatureAccess;
    std::shared_ptr<const gp::engine::FeatureSet> m_features;
    std::shared_ptr<const gp::engine::MatchTemplate> m_probe; // match-ready form, built once per sample
};

struct FeatureExtraction {
    FeatureSet featureSet;
    bool poor = true; // a poor scan: nothing to compare, the station shows "Hasil Scan Tidak Bagus"
    QString reason;   // short English reason when poor
    int quality = 0;  // 0..100
};

// An enrolled finger. Export() gives the stored bytes (an ISO/IEC 19794-2:2005 finger minutiae record), which
// the screens keep as upper-case hex text (bytesToHex) and bring back with hexToBytes + importTemplate.
class Template
{
public:
    Template() = default;
    bool isEmpty() const { return m_bytes.isEmpty(); }
    QByteArray Export() const { return m_bytes; }
    const gp::engine::MatchTemplate* matchTemplate() const { return m_match.get(); }

private:
    friend struct FeatureAccess;
    QByteArray m_bytes;
    std::shared_ptr<const gp::engine::MatchTemplate> m_match;
};

// `extractFeatures(sample)`: the same features serve enrolment and comparison. A poor scan is not an error: poor
// is set and the feature set is empty.
FeatureExtraction extractFeatures(const readers::Sample& sample);
FeatureExtraction extractFeatures(const readers::RawSample& sample);

// `importTemplate(bytes)`. Accepts the bytes of Export(), also with the zero bytes hexToBytes appends.
// Throws ReaderError(kErrorMalformedTemplate, reason) for anything else; never reads out of bounds.
Template importTemplate(QByteArray bytes);
// Drops every match-ready form importTemplate keeps, so that the next imports build them again (as a freshly
// started station does). Templates handed out stay valid.
void forgetImportedTemplates();

// `verifyTemplate(template, featureSet)`: true when the feature set is of the enrolled finger, at the engine's
// default threshold (false-match rate 1 in 10,000 or better). An empty template or feature set gives false.
bool verifyTemplate(const Template& pTemplate, const FeatureSet& featureSet);

// Open-set identification over a gallery of stored templates (gp::engine::search): the index of the template the
// probe is identified as (-1: nobody clearly), the best-scoring template (-1: empty gallery), its score and the best
// score of any other template. Empty templates keep their place in the list and never win. The templates' match-ready
// forms are those importTemplate keeps, so a search per touch builds nothing.
struct Identification {
    int identified = -1;
    int best = -1;
    double bestScore = 0;
    double runnerUpScore = 0;
    double threshold = 0; // the score this gallery's size asks of the best record
};
Identification identifyTemplate(const QList<Template>& gallery, const FeatureSet& probe);
// The station's decision for each sample of an enrolled template, as when that sample is touched at the station:
// each view is searched on its own as a one-touch probe against `gallery`, with the threshold of a gallery that
// holds the enrolled record as well (the station's, once the record is saved). One result per view, in view order.
QList<Identification> identifyEachSample(const QList<Template>& gallery, const Template& enrolled);

// Enrolment: one template from up to 4 good extractions of one finger (used by FPRegisterTemplateX).
// Throws ReaderError(kErrorEnrolmentFailed, reason), also when the samples are not all of one finger.
Template enrolTemplate(const QList<FeatureExtraction>& samples);

// Whether a good sample is of the finger of the samples an enrolment took before it (gp::engine::enrol's rule):
// a sample of another finger must never become a view of the record. True when nothing was taken yet.
bool matchesEarlierSamples(const QList<FeatureExtraction>& earlier, const FeatureExtraction& sample);

// Whether a good sample is worth a view of the record (engine::helpsEnrolment): too few minutiae well inside the
// print make it a poor scan for enrolment.
bool helpsEnrolment(const FeatureExtraction& sample);

} // namespace gp::biometrics

Q_DECLARE_METATYPE(gp::biometrics::FeatureSet)
Q_DECLARE_METATYPE(gp::biometrics::Template)
