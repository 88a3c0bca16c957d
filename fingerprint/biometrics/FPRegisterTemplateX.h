#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include "fingerprint/biometrics/Biometrics.h"
#include "fingerprint/readers/ReaderClaim.h"

namespace gp::readers {
class ReaderBackend;
} // namespace gp::readers

namespace gp::biometrics {

// Enrolment control `FPRegisterTemplateX`: takes 4 good samples of one finger from the reader and makes a
// template of them. A poor sample is not counted; the person is asked to touch again (SamplePoor), as for a good
// sample with too few minutiae well inside the print to help the record (helpsEnrolment). Nor is a
// sample that matches none of the samples taken before it (SampleRefused): it may be another finger, or another
// person's, and a record holding it would let that finger pass as the enrolled person.
// While it runs it has the reader to itself: other screens subscribed to the reader get no touches.
class FPRegisterTemplateX : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSamplesNeeded = 4;

    // Throws ReaderError when the process-wide backend cannot start (as ReaderList does).
    explicit FPRegisterTemplateX(QObject* parent = nullptr, readers::ReaderBackend* backend = nullptr);
    ~FPRegisterTemplateX() override;

    // `startEnrolment(window)`: starts (or restarts, dropping samples taken) on the first attached reader.
    // Without a reader it emits DevDisconnected and waits for one to be plugged in.
    void startEnrolment(QObject* window = nullptr);
    // `cancelEnrolment`: stops at once; samples taken are dropped; no further events.
    void cancelEnrolment();

    bool isEnrolling() const { return m_claim.isStarted(); }
    int samplesTaken() const { return int(m_samples.size()); }
    QString lastErrorDescription() const { return m_lastError; }

Q_SIGNALS:
    void FingerTouching();
    void FingerLeaving();
    // A good sample was taken: "taken of needed" (e.g. 2 of 4), with its raw image for the screen.
    void SampleTaken(int taken, int needed, const gp::readers::RawSample& pRawSample);
    // A poor sample was not counted; the same step is asked again.
    void SamplePoor(const QString& reason, const gp::readers::RawSample& pRawSample);
    // A good sample that is not of the finger taken so far was not counted; the same step is asked again.
    void SampleRefused(const gp::readers::RawSample& pRawSample);
    // Completion: the template of the 4 samples (Export() gives its bytes). The enrolment has ended.
    void Done(const gp::biometrics::Template& pTemplate);
    // The reader was unplugged (or none is attached). The enrolment keeps its samples and goes on when a
    // reader is plugged in again (DevConnected).
    void DevDisconnected();
    void DevConnected();
    // The sensor rests to cool down (true) or takes touches again (false), so a screen can say why
    // touches are not read.
    void Cooling(bool cooling);
    // A failure with a numeric code (ReaderErrorCode); the enrolment has ended.
    void Error(int code);

private:
    void onSample(const readers::RawSample& raw);
    void onReaderError(int code, const QString& description);
    void fail(int code, const QString& description);
    void finish();

    readers::ReaderClaim m_claim;
    QList<FeatureExtraction> m_samples;
    QString m_lastError;
};

} // namespace gp::biometrics
