#include <QSignalSpy>

#include <gtest/gtest.h>

#include "fingerprint/biometrics/Biometrics.h"
#include "fingerprint/biometrics/FPRegisterTemplateX.h"
#include "fingerprint/readers/Readers.h"
#include "tests/fingerprint/readers/ReaderTestSupport.h"
#include "util/HexCodec.h"

using namespace gp::biometrics;
using namespace gp::readers;
using gp::readers::testing::syntheticImpression;

namespace {

struct Enrolment {
    SimulatedBackend sim;
    FPRegisterTemplateX ctl{nullptr, &sim};
    QSignalSpy taken{&ctl, &FPRegisterTemplateX::SampleTaken};
    QSignalSpy poor{&ctl, &FPRegisterTemplateX::SamplePoor};
    QSignalSpy refused{&ctl, &FPRegisterTemplateX::SampleRefused};
    QSignalSpy done{&ctl, &FPRegisterTemplateX::Done};
    QSignalSpy errors{&ctl, &FPRegisterTemplateX::Error};
};

} // namespace

TEST(Enrolment, FourGoodSamplesMakeATemplateAndAPoorOneIsAskedAgain)
{
    Enrolment e;
    // The station under the enrolment screen must not see these touches.
    ReaderList myDevices(nullptr, &e.sim);
    QSignalSpy stationSamples(myDevices.device(0), &ReaderDevice::SampleAcquired);
    myDevices.device(0)->subscribeReader();

    e.ctl.startEnrolment();
    e.sim.reader()->touch(syntheticImpression(1, 1));
    e.sim.reader()->touch(syntheticImpression(1, 2));
    QImage blank(300, 300, QImage::Format_Grayscale8);
    blank.fill(200);
    e.sim.reader()->touch(blank); // a touch with no finger in it
    e.sim.reader()->touchPoor();
    EXPECT_EQ(e.ctl.samplesTaken(), 2);
    EXPECT_EQ(e.poor.size(), 2);
    e.sim.reader()->touch(syntheticImpression(1, 3));
    e.sim.reader()->touch(syntheticImpression(1, 4));

    ASSERT_EQ(e.taken.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(e.taken[i][0].toInt(), i + 1);
        EXPECT_EQ(e.taken[i][1].toInt(), 4);
    }
    ASSERT_EQ(e.done.size(), 1);
    EXPECT_TRUE(e.errors.isEmpty());
    EXPECT_FALSE(e.ctl.isEnrolling());
    EXPECT_TRUE(stationSamples.isEmpty());

    // Stored as hex text and read back as the station does, then compared with later touches.
    const Template enrolled = e.done[0][0].value<Template>();
    const QString hex = gp::mdlUTILS::bytesToHex(enrolled.Export());
    const Template stored = importTemplate(gp::mdlUTILS::hexToBytes(hex));
    EXPECT_EQ(stored.Export(), enrolled.Export());
    const FeatureExtraction same = extractFeatures(convertRawSample(RawSample{syntheticImpression(1, 6), 500, {}, {}}));
    ASSERT_FALSE(same.poor) << same.reason.toStdString();
    EXPECT_TRUE(verifyTemplate(stored, same.featureSet));
    const FeatureExtraction other = extractFeatures(RawSample{syntheticImpression(2, 1), 500, {}, {}});
    ASSERT_FALSE(other.poor);
    EXPECT_FALSE(verifyTemplate(stored, other.featureSet));

    // After completion the station has the reader again.
    e.sim.reader()->touch(syntheticImpression(1, 5));
    EXPECT_EQ(stationSamples.size(), 1);
}

// A good scan of a sliver of the finger holds too few minutiae well inside the print to help the record: it is
// asked for again as a poor scan, and the full touch that follows is taken.
TEST(Enrolment, ASliverOfTheFingerIsAskedAgainAsAPoorScan)
{
    Enrolment e;
    const QImage full = syntheticImpression(1, 1);
    const QImage sliver = full.copy(0, full.height() - 176, full.width(), 176);
    const FeatureExtraction fx = extractFeatures(RawSample{sliver, 500, {}, {}});
    ASSERT_FALSE(fx.poor) << fx.reason.toStdString();
    EXPECT_FALSE(helpsEnrolment(fx));

    e.ctl.startEnrolment();
    e.sim.reader()->touch(sliver);
    EXPECT_EQ(e.poor.size(), 1);
    EXPECT_TRUE(e.refused.isEmpty());
    EXPECT_EQ(e.ctl.samplesTaken(), 0);
    e.sim.reader()->touch(full);
    EXPECT_EQ(e.ctl.samplesTaken(), 1);
}

bool verifies(const Template& enrolled, int finger, int impression)
{
    const FeatureExtraction fx = extractFeatures(RawSample{syntheticImpression(finger, impression), 500, {}, {}});
    return !fx.poor && verifyTemplate(enrolled, fx.featureSet);
}

TEST(Enrolment, ATouchOfAnotherFingerIsRefusedAndAskedAgain)
{
    Enrolment e;
    e.ctl.startEnrolment();
    // Four different fingers, twice over: only the first one's touch is ever taken.
    for (int round = 1; round <= 2; ++round)
        for (int finger = 1; finger <= 4; ++finger)
            e.sim.reader()->touch(syntheticImpression(finger, round));
    EXPECT_EQ(e.ctl.samplesTaken(), 2);
    EXPECT_EQ(e.refused.size(), 6);
    EXPECT_TRUE(e.done.isEmpty());
    EXPECT_TRUE(e.ctl.isEnrolling());

    // The enrolment goes on with the finger it began with, and the record holds that finger only.
    e.sim.reader()->touch(syntheticImpression(1, 3));
    e.sim.reader()->touch(syntheticImpression(2, 3));
    e.sim.reader()->touch(syntheticImpression(1, 4));
    ASSERT_EQ(e.done.size(), 1);
    EXPECT_EQ(e.refused.size(), 7);
    EXPECT_TRUE(e.errors.isEmpty());
    const Template enrolled = e.done[0][0].value<Template>();
    EXPECT_TRUE(verifies(enrolled, 1, 6));
    for (int other = 2; other <= 4; ++other)
        for (int impression = 5; impression <= 6; ++impression)
            EXPECT_FALSE(verifies(enrolled, other, impression)) << other << "_" << impression;

    // The set the screens hand over to enrolTemplate is checked the same way.
    QList<FeatureExtraction> mixed;
    for (int finger = 1; finger <= 4; ++finger)
        mixed << extractFeatures(RawSample{syntheticImpression(finger, 1), 500, {}, {}});
    try {
        enrolTemplate(mixed);
        ADD_FAILURE() << "four fingers made a template";
    } catch (const ReaderError& error) {
        EXPECT_EQ(error.code(), int(kErrorEnrolmentFailed));
    }
}

TEST(Enrolment, CancelStopsAndDisconnectIsReported)
{
    Enrolment e;
    e.ctl.startEnrolment();
    e.sim.reader()->touch(syntheticImpression(3, 1));
    e.ctl.cancelEnrolment();
    e.sim.reader()->touch(syntheticImpression(3, 2));
    EXPECT_EQ(e.taken.size(), 1);
    EXPECT_FALSE(e.ctl.isEnrolling());

    QSignalSpy gone(&e.ctl, &FPRegisterTemplateX::DevDisconnected);
    QSignalSpy back(&e.ctl, &FPRegisterTemplateX::DevConnected);
    e.ctl.startEnrolment();
    EXPECT_EQ(e.ctl.samplesTaken(), 0);
    e.sim.reader()->touch(syntheticImpression(3, 3));
    e.sim.disconnectReader();
    EXPECT_EQ(gone.size(), 1);
    e.sim.connectReader();
    EXPECT_EQ(back.size(), 1);
    for (int i = 4; i <= 6; ++i)
        e.sim.reader()->touch(syntheticImpression(3, i));
    EXPECT_EQ(e.done.size(), 1) << "samples taken before the unplug still count";

    e.sim.reader()->fail(kErrorBusy, QStringLiteral("busy"));
    EXPECT_TRUE(e.errors.isEmpty()) << "no events once completed";
    e.ctl.startEnrolment();
    e.sim.reader()->fail(kErrorBusy, QStringLiteral("busy"));
    ASSERT_EQ(e.errors.size(), 1);
    EXPECT_EQ(e.errors[0][0].toInt(), int(kErrorBusy));
    EXPECT_FALSE(e.ctl.isEnrolling());
}

TEST(Templates, MalformedBytesAreRefusedWithAnError)
{
    const FeatureExtraction fx = extractFeatures(RawSample{syntheticImpression(4, 1), 500, {}, {}});
    ASSERT_FALSE(fx.poor);
    const Template good = enrolTemplate({fx});
    const QByteArray bytes = good.Export();
    ASSERT_GT(bytes.size(), 30);

    QByteArray wrongLength = bytes;
    wrongLength[11] = char(quint8(wrongLength[11]) + 1);
    QByteArray trailingJunk = bytes + QByteArray("\x01", 1);
    const QList<QByteArray> malformed = {QByteArray(),           QByteArray("FMR"),  bytes.left(bytes.size() - 1),
                                         bytes.left(20),         wrongLength,        trailingJunk,
                                         QByteArray(64, '\xff'), QByteArray(5, '\0')};
    for (const QByteArray& b : malformed) {
        try {
            importTemplate(b);
            ADD_FAILURE() << "accepted " << b.toHex().toStdString();
        } catch (const ReaderError& e) {
            EXPECT_EQ(e.code(), int(kErrorMalformedTemplate));
            EXPECT_FALSE(e.description().isEmpty());
        }
    }
    // The zero bytes hexToBytes appends are not part of the record.
    EXPECT_EQ(importTemplate(bytes + QByteArray(3, '\0')).Export(), bytes);
}

// The search the station and the duplicate check at enrolment use, over stored templates: a feature set or an
// enrolled template as the probe; an empty template keeps its place and never wins.
TEST(Enrolment, IdentifyTemplateFindsTheEnrolledFingerAmongStoredTemplates)
{
    const auto extracted = [](int finger, int k) {
        const FeatureExtraction fx = extractFeatures(RawSample{syntheticImpression(finger, k), 500, {}, {}});
        EXPECT_FALSE(fx.poor) << fx.reason.toStdString();
        return fx;
    };
    const auto enrolled = [&](int finger) {
        return enrolTemplate({extracted(finger, 1), extracted(finger, 2), extracted(finger, 3)});
    };
    const QList<Template> gallery = {enrolled(4), Template(), enrolled(5), enrolled(6)};

    const Identification touch = identifyTemplate(gallery, extracted(5, 5).featureSet);
    EXPECT_EQ(touch.identified, 2);
    EXPECT_EQ(touch.best, 2);
    EXPECT_GT(touch.bestScore, touch.runnerUpScore);

    const Identification stranger = identifyTemplate(gallery, extracted(7, 2).featureSet);
    EXPECT_EQ(stranger.identified, -1);

    // Each sample of a new record is searched as the station searches a touch, at the threshold of the gallery the
    // station has once the record is saved.
    const Template again = enrolTemplate({extracted(6, 4), extracted(6, 5), extracted(6, 6)});
    QList<Template> saved = gallery;
    saved << again;
    const QList<Identification> samples = identifyEachSample(gallery, again);
    ASSERT_EQ(samples.size(), 3);
    for (const Identification& sample : samples) {
        EXPECT_EQ(sample.identified, 3);
        EXPECT_EQ(sample.threshold, identifyTemplate(saved, extracted(6, 7).featureSet).threshold);
    }
    for (const Identification& sample : identifyEachSample(gallery, enrolled(7)))
        EXPECT_EQ(sample.identified, -1);
    EXPECT_TRUE(identifyEachSample({}, again).size() == 3 && identifyEachSample({}, again)[0].best == -1);

    EXPECT_EQ(identifyTemplate({}, extracted(5, 5).featureSet).best, -1);
    EXPECT_EQ(identifyTemplate(gallery, FeatureSet()).identified, -1);
}
