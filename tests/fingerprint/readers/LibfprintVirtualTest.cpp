// libfprint for real, through its virtual image device: the test plays the sensor over the device's socket.
#ifdef GATEPASS_HAVE_LIBFPRINT

#include <QFile>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>

#include "ReaderTestSupport.h"
#include "fingerprint/biometrics/Biometrics.h"
#include "fingerprint/biometrics/FPRegisterTemplateX.h"
#include "fingerprint/readers/LibfprintBackend.h"
#include "fingerprint/readers/Readers.h"

using namespace gp::biometrics;
using namespace gp::readers;
using gp::readers::testing::syntheticImpression;

namespace {

// The other end of FP_VIRTUAL_IMAGE. Every message starts with two native-endian int32s. libfprint reads from
// this same thread's event loop, so writes never block: what the socket does not take now is sent when it can.
class VirtualSensor
{
public:
    ~VirtualSensor() { close(); }

    // Tries until the device listens on the socket, for up to five seconds. qWaitFor runs the
    // event loop between tries, which the device needs to make progress in this same thread. Each
    // try starts with a fresh socket, as close() drops the one that failed.
    bool connectTo(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        return QTest::qWaitFor(
            [&] {
                close();
                m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
                if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
                    // A socket is writable nearly all the time, so an enabled notifier would fire
                    // without end; flush() turns it on only while bytes are waiting.
                    m_notifier->setEnabled(false);
                    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { flush(); });
                    return true;
                }
                return false;
            },
            5000);
    }
    // Appending to m_pending before flushing keeps messages in order, even when part of an earlier
    // one is still unsent.
    void command(qint32 a, qint32 b)
    {
        const qint32 header[2] = {a, b};
        m_pending.append(reinterpret_cast<const char*>(header), sizeof header);
        flush();
    }
    void image(const QImage& grey)
    {
        // An image starts with its width and height, both positive, which sets it apart from the
        // commands, whose first number is negative.
        const qint32 header[2] = {grey.width(), grey.height()};
        m_pending.append(reinterpret_cast<const char*>(header), sizeof header);
        // Rows are copied one by one because QImage pads each scan line to a multiple of four
        // bytes; the device expects exactly width bytes a row. This needs an image with one byte
        // per pixel.
        for (int y = 0; y < grey.height(); ++y)
            m_pending.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
        flush();
    }
    // A scan the sensor refuses, framed the way an image device reports one while a finger is on it.
    void retry(qint32 code)
    {
        // Automatic finger reports are switched off first, so that the two -4 messages, finger on
        // and finger off, can enclose the retry. The last message switches them on again for the
        // plain images that follow.
        command(-3, 0);
        command(-4, 1);
        command(-1, code);
        command(-4, 0);
        command(-3, 1);
    }
    void remove() { command(-5, 0); }
    void close()
    {
        // The notifier goes before the descriptor it watches. Unsent bytes are dropped too, so
        // they cannot reach a later connection. Calling this again does no harm, which connectTo,
        // TearDown and the destructor rely on.
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_pending.clear();
    }

private:
    void flush()
    {
        while (!m_pending.isEmpty()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
            // SIGPIPE that would end the test program.
            const ssize_t n = ::send(m_fd, m_pending.constData(), size_t(m_pending.size()), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            // The socket may take only part of the data; the rest stays at the front for the next
            // round or the next notifier signal.
            m_pending.remove(0, qsizetype(n));
        }
        if (m_notifier)
            m_notifier->setEnabled(!m_pending.isEmpty());
    }

    int m_fd = -1;
    QByteArray m_pending;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// Gives each test its own backend with one virtual reader and a sensor connected to it. A test
// queues steps with play(), then starts an operation; each time the reader signals that it awaits
// a finger, the next step runs.
class VirtualImageDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString socketPath = m_dir.filePath(QStringLiteral("sensor"));
        // The environment has to be set before the backend is made, because libfprint reads it
        // while looking for devices.
        qputenv("FP_VIRTUAL_IMAGE", socketPath.toLocal8Bit());
        qputenv("FP_DRIVERS_WHITELIST", "virtual_image");
        m_backend = std::make_unique<LibfprintBackend>(settings());
        // The reader may be there already or arrive later through the event loop; waiting for the
        // signal in the first case would time out.
        if (m_backend->readers().isEmpty()) {
            QSignalSpy connected(m_backend.get(), &ReaderBackend::readerConnected);
            ASSERT_TRUE(connected.wait(5000)) << "the virtual image device did not open";
        }
        ASSERT_EQ(m_backend->readers().size(), 1);
        m_reader = m_backend->readers().first();
        ASSERT_TRUE(m_sensor.connectTo(socketPath));
        // The sensor plays its next message each time the reader starts waiting for a finger.
        QObject::connect(m_reader, &Reader::awaitingFinger, [this] {
            // The step is taken off the list before it runs, so it plays once. With an empty
            // script the reader simply goes on waiting, which some tests use.
            if (!m_script.isEmpty())
                m_script.takeFirst()();
        });
    }

    // googletest also calls this when SetUp fails, so it has to cope with a missing backend.
    // Operations still under way finish in the event loop after the backend is gone; waiting for
    // them keeps them from running into the next test.
    void TearDown() override
    {
        m_sensor.close();
        m_backend.reset();
        EXPECT_TRUE(QTest::qWaitFor([] { return LibfprintBackend::pendingOperations() == 0; }, 5000));
        qunsetenv("FP_VIRTUAL_IMAGE");
        qunsetenv("FP_DRIVERS_WHITELIST");
    }

    void play(std::function<void()> step) { m_script.append(std::move(step)); }
    // Called from SetUp, not from the constructor, so an override in a derived fixture takes
    // effect.
    virtual gp::settings::ReaderSettings settings() const { return {}; }

    QTemporaryDir m_dir;
    std::unique_ptr<LibfprintBackend> m_backend;
    // Becomes null by itself when the backend deletes the reader.
    QPointer<Reader> m_reader;
    VirtualSensor m_sensor;
    QList<std::function<void()>> m_script;
};

} // namespace

TEST(LibfprintLoop, QtDispatchesGlibSources)
{
    // libfprint's callbacks then run inside the Qt event loop, on the UI thread, without a pump timer.
    EXPECT_TRUE(LibfprintBackend::qtLoopDispatchesGlib());
}

TEST_F(VirtualImageDevice, CaptureDeliversTheImageIntactBetweenTouchingAndLeaving)
{
    ReaderList myDevices(nullptr, m_backend.get());
    ASSERT_EQ(myDevices.readerCount(), 1);
    ReaderDevice* dev = myDevices.device(0);
    EXPECT_TRUE(dev->serNum().startsWith(QStringLiteral("virtual_image")));
    QStringList events;
    QList<RawSample> samples;
    QObject::connect(dev, &ReaderDevice::FingerTouching, [&] { events << QStringLiteral("touching"); });
    QObject::connect(dev, &ReaderDevice::FingerLeaving, [&] { events << QStringLiteral("leaving"); });
    QObject::connect(dev, &ReaderDevice::SampleAcquired, [&](const RawSample& raw) {
        events << QStringLiteral("sample");
        samples << raw;
    });

    const QImage finger = syntheticImpression(7, 1);
    // The step runs later, from the event loop, and uses the image by reference, so the image must
    // outlive the wait below.
    play([&] { m_sensor.image(finger); });
    dev->subscribeReader();
    // Waits for three events and not just for the sample, because the finger leaves after the
    // sample has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() >= 3; }, 10000));
    EXPECT_EQ(events, (QStringList{QStringLiteral("touching"), QStringLiteral("sample"), QStringLiteral("leaving")}));
    ASSERT_EQ(samples.size(), 1);
    EXPECT_EQ(samples[0].image.size(), finger.size());
    EXPECT_EQ(samples[0].image, finger);
    EXPECT_EQ(samples[0].dpi, 500);
    EXPECT_FALSE(samples[0].isPoor());
}

TEST_F(VirtualImageDevice, RetryIsAPoorScanAndRemovalADisconnect)
{
    ReaderList myDevices(nullptr, m_backend.get());
    ReaderDevice* dev = myDevices.device(0);
    QList<RawSample> samples;
    QObject::connect(dev, &ReaderDevice::SampleAcquired, [&](const RawSample& raw) { samples << raw; });
    QSignalSpy disconnected(&myDevices, &ReaderList::DeviceDisconnected);
    // Read now, since the device may no longer exist once the removal has been reported.
    const QString serNum = dev->serNum();

    play([&] { m_sensor.retry(1); }); // FP_DEVICE_RETRY_TOO_SHORT
    play([&] { m_sensor.remove(); });
    dev->subscribeReader();
    // The refused scan arrives as a poor sample. The reader then awaits a finger again, which
    // plays the second step, the removal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !samples.isEmpty(); }, 10000));
    EXPECT_TRUE(samples[0].isPoor());
    // A poor sample must pass through conversion and extraction without an image to work on and
    // still come out with a reason to show.
    const FeatureExtraction fx = extractFeatures(convertRawSample(samples[0]));
    EXPECT_TRUE(fx.poor);
    EXPECT_FALSE(fx.reason.isEmpty());

    ASSERT_TRUE(disconnected.wait(10000));
    EXPECT_EQ(disconnected[0][0].toString(), serNum);
    EXPECT_EQ(myDevices.readerCount(), 0);
    EXPECT_TRUE(m_backend->readers().isEmpty());
}

TEST_F(VirtualImageDevice, EnrolmentThenVerificationOfLaterTouches)
{
    FPRegisterTemplateX ctl(nullptr, m_backend.get());
    QSignalSpy taken(&ctl, &FPRegisterTemplateX::SampleTaken);
    QSignalSpy poor(&ctl, &FPRegisterTemplateX::SamplePoor);
    QSignalSpy done(&ctl, &FPRegisterTemplateX::Done);
    QSignalSpy errors(&ctl, &FPRegisterTemplateX::Error);

    play([&] { m_sensor.image(syntheticImpression(9, 1)); });
    play([&] { m_sensor.image(syntheticImpression(9, 2)); });
    play([&] { m_sensor.retry(2); }); // FP_DEVICE_RETRY_CENTER_FINGER
    play([&] { m_sensor.image(syntheticImpression(9, 3)); });
    play([&] { m_sensor.image(syntheticImpression(9, 4)); });
    ctl.startEnrolment();
    // Also ends on an error, so that a failed enrolment is reported at once and not after the full
    // twenty seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !done.isEmpty() || !errors.isEmpty(); }, 20000));
    ASSERT_TRUE(errors.isEmpty()) << ctl.lastErrorDescription().toStdString();
    // Five steps were played: the four images count as taken, and the retry between them counts as
    // poor without ending the enrolment.
    EXPECT_EQ(taken.size(), 4);
    EXPECT_EQ(poor.size(), 1);
    const Template enrolled = done[0][0].value<Template>();

    // Later touches of the same finger and of another one, through the capture operation.
    CaptureOperation op(nullptr, m_backend.get());
    QList<Sample> captured;
    QObject::connect(&op, &CaptureOperation::Done, [&](const Sample& s) { captured << s; });
    // Impression 6 was not among the four enrolled, so the match does not rest on an identical
    // image. One startCapture covers both touches, as the operation goes on after its first
    // sample.
    play([&] { m_sensor.image(syntheticImpression(9, 6)); });
    play([&] { m_sensor.image(syntheticImpression(10, 1)); });
    op.startCapture();
    ASSERT_TRUE(QTest::qWaitFor([&] { return captured.size() >= 2; }, 20000));
    op.stopCapture();

    const FeatureExtraction same = extractFeatures(captured[0]);
    const FeatureExtraction other = extractFeatures(captured[1]);
    // Both must be usable prints, or the refusal of the other finger could come from a poor scan.
    ASSERT_FALSE(same.poor);
    ASSERT_FALSE(other.poor);
    EXPECT_TRUE(verifyTemplate(enrolled, same.featureSet));
    EXPECT_FALSE(verifyTemplate(enrolled, other.featureSet));
}

TEST_F(VirtualImageDevice, CaptureStoppedAndStartedAgainAtOnceStillCaptures)
{
    CaptureOperation op(nullptr, m_backend.get());
    QSignalSpy done(&op, &CaptureOperation::Done);
    QSignalSpy armed(m_reader.data(), &Reader::awaitingFinger);
    op.startCapture();
    // The script is still empty, so the first capture stays armed with no image and is stopped in
    // the middle of waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !armed.isEmpty(); }, 5000));
    // CANCEL then RUN on the capture screen: the second start comes before libfprint finished cancelling.
    op.stopCapture();
    CaptureOperation renewed(nullptr, m_backend.get());
    QSignalSpy renewedDone(&renewed, &CaptureOperation::Done);
    renewed.startCapture();
    // Queued after the second start and still in time, because the reader arms again only once the
    // cancel has finished in the event loop.
    play([&] { m_sensor.image(syntheticImpression(12, 1)); });
    ASSERT_TRUE(renewedDone.wait(5000));
    // The image belongs to the renewed capture; the stopped one must not report it as well.
    EXPECT_TRUE(done.isEmpty());
}

namespace {

// Armed windows and rests of one second, so the policy plays out quickly.
class VirtualImageDeviceShortWindows : public VirtualImageDevice
{
protected:
    gp::settings::ReaderSettings settings() const override
    {
        gp::settings::ReaderSettings s;
        s.armSeconds = 1;
        s.restSeconds = 1;
        return s;
    }
};

} // namespace

TEST_F(VirtualImageDeviceShortWindows, ArmedWindowsRestAndATooHotSensorRecoversByItself)
{
    ReaderList myDevices(nullptr, m_backend.get());
    ReaderDevice* dev = myDevices.device(0);
    QList<bool> cooling;
    QObject::connect(dev, &ReaderDevice::Cooling, [&](bool c) { cooling << c; });
    QSignalSpy armed(m_reader.data(), &Reader::awaitingFinger);
    QSignalSpy samples(dev, &ReaderDevice::SampleAcquired);
    QSignalSpy errors(dev, &ReaderDevice::Error);

    dev->subscribeReader();
    ASSERT_TRUE(QTest::qWaitFor([&] { return armed.size() >= 1; }, 5000));
    // No finger for a whole window: a rest, shown as cooling, then armed again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return armed.size() >= 2; }, 5000));
    // One second armed and one second of rest bring the second arming after about two seconds,
    // with cooling switched on once and off once.
    EXPECT_EQ(cooling, (QList<bool>{true, false}));

    // The sensor says it is too hot: cooling until libfprint no longer reports it hot, then armed again.
    m_sensor.command(-2, 0x101); // FP_DEVICE_ERROR_TOO_HOT, while armed
    // The error above is sent directly because it must arrive while the reader is armed. This
    // image waits in the script for the next arming, so its sample proves that the reader
    // recovered without a new subscription.
    play([&] { m_sensor.image(syntheticImpression(11, 1)); });
    // The third entry is the cooling that the heat error starts, after the true and false of the
    // rest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cooling.size() >= 3; }, 5000));
    EXPECT_TRUE(cooling.last());
    ASSERT_TRUE(samples.wait(5000)) << "armed again by itself";
    EXPECT_FALSE(cooling.last());
    EXPECT_TRUE(errors.isEmpty()) << "heat is not an error for the screens";
}

#endif // GATEPASS_HAVE_LIBFPRINT
