#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "fingerprint/readers/Readers.h"
#include "fingerprint/readers/window/SimulatedReaderWindow.h"

#include <QBuffer>
#include <QDialog>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScreen>
#include <QTimer>

using namespace gp::readers;

namespace {

QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = uchar((x * 7 + y * 13) % 256);
    return image;
}

// Records the order of a device's events.
struct EventLog {
    QStringList events;
    QList<RawSample> samples;
    void watch(ReaderDevice* dev)
    {
        QObject::connect(dev, &ReaderDevice::FingerTouching, [this] { events << QStringLiteral("touching"); });
        QObject::connect(dev, &ReaderDevice::SampleAcquired, [this](const RawSample& raw) {
            events << QStringLiteral("sample");
            samples << raw;
        });
        QObject::connect(dev, &ReaderDevice::FingerLeaving, [this] { events << QStringLiteral("leaving"); });
        QObject::connect(dev, &ReaderDevice::Error,
                         [this](int code, const QString&) { events << QStringLiteral("error %1").arg(code); });
    }
};

// The image written by OpenCV in the format the extension names (Qt here has no TIFF writer or reader).
void writeWithOpenCv(const QImage& image, const QString& path)
{
    const cv::Mat pixels(image.height(), image.width(), CV_8UC1, const_cast<uchar*>(image.constBits()),
                         size_t(image.bytesPerLine()));
    ASSERT_TRUE(cv::imwrite(QFile::encodeName(path).toStdString(), pixels)) << path.toStdString();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString reasons(const QString& inbox)
{
    QFile log(inbox + QStringLiteral("/rejected/reasons.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

const QStringList kTouch = {QStringLiteral("touching"), QStringLiteral("sample"), QStringLiteral("leaving")};

} // namespace

TEST(SimulatedReader, TouchFromApiArrivesInOrderWithTheImageIntact)
{
    SimulatedBackend sim;
    ReaderList myDevices(nullptr, &sim);
    ASSERT_EQ(myDevices.readerCount(), 1);
    ReaderDevice* dev = myDevices.device(0);
    EXPECT_EQ(dev->serNum(), SimulatedBackend::kSerNum);

    EventLog log;
    log.watch(dev);
    sim.reader()->touch(gradient(50, 40));
    EXPECT_TRUE(log.events.isEmpty()) << "no events before subscribeReader";

    dev->subscribeReader();
    dev->subscribeReader(); // twice is once
    EXPECT_TRUE(sim.reader()->isArmed());
    const QImage image = gradient(50, 40);
    sim.reader()->touch(image);
    EXPECT_EQ(log.events, kTouch);
    ASSERT_EQ(log.samples.size(), 1);
    EXPECT_EQ(log.samples[0].image, image);
    EXPECT_EQ(log.samples[0].dpi, 500);
    EXPECT_FALSE(log.samples[0].isPoor());

    dev->unsubscribeReader();
    EXPECT_FALSE(sim.reader()->isArmed());
    sim.reader()->touch(image);
    EXPECT_EQ(log.events.size(), 3) << "no events after unsubscribeReader";
}

TEST(SimulatedReader, InboxTurnsFilesIntoTouchesAndSortsThemAway)
{
    QTemporaryDir dir;
    gp::settings::ReaderSettings settings;
    settings.inbox = dir.filePath(QStringLiteral("inbox"));
    settings.dpi = 569;
    SimulatedBackend sim(settings);
    ReaderList myDevices(nullptr, &sim);
    EventLog log;
    log.watch(myDevices.device(0));
    myDevices.device(0)->subscribeReader();

    const QImage image = gradient(64, 48);
    ASSERT_TRUE(image.save(settings.inbox + QStringLiteral("/finger.png")));
    // Not an image at all, whatever the name says: an error event, then rejected/.
    QFile junk(settings.inbox + QStringLiteral("/junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a picture");
    junk.close();
    // Hidden files are still being written.
    QFile hidden(settings.inbox + QStringLiteral("/.partial.png"));
    ASSERT_TRUE(hidden.open(QIODevice::WriteOnly));
    hidden.close();

    QSignalSpy handled(&sim, &SimulatedBackend::inboxFileHandled);
    // The folder watcher takes the files once their size has held still.
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled.size() >= 2; }, 5000));

    ASSERT_EQ(log.samples.size(), 1);
    EXPECT_EQ(log.samples[0].image, image);
    EXPECT_EQ(log.samples[0].dpi, 569);
    EXPECT_TRUE(log.events.contains(QStringLiteral("error %1").arg(kErrorUnreadableSample)));
    const QDir inbox(settings.inbox);
    EXPECT_TRUE(inbox.exists(QStringLiteral("done/finger.png")));
    EXPECT_TRUE(inbox.exists(QStringLiteral("rejected/junk.png")));
    EXPECT_FALSE(inbox.exists(QStringLiteral("finger.png")));
    EXPECT_TRUE(inbox.exists(QStringLiteral(".partial.png")));

    // The same name again keeps both files in done/.
    ASSERT_TRUE(image.save(settings.inbox + QStringLiteral("/finger.png")));
    sim.processInbox();
    EXPECT_EQ(log.samples.size(), 2);
    EXPECT_TRUE(inbox.exists(QStringLiteral("done/finger-1.png")));
}

TEST(SimulatedReader, ConnectAndDisconnectFromMarkersAndApi)
{
    QTemporaryDir dir;
    gp::settings::ReaderSettings settings;
    settings.inbox = dir.path();
    SimulatedBackend sim(settings);
    ReaderList myDevices(nullptr, &sim);
    QSignalSpy connected(&myDevices, &ReaderList::DeviceConnected);
    QSignalSpy disconnected(&myDevices, &ReaderList::DeviceDisconnected);
    EventLog log;
    log.watch(myDevices.device(0));
    myDevices.device(0)->subscribeReader();

    QFile marker(dir.filePath(QStringLiteral("disconnect")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    sim.processInbox();
    ASSERT_EQ(disconnected.size(), 1);
    EXPECT_EQ(disconnected[0][0].toString(), SimulatedBackend::kSerNum);
    EXPECT_EQ(myDevices.readerCount(), 0);
    EXPECT_TRUE(QDir(dir.path()).exists(QStringLiteral("done/disconnect")));

    // A finger dropped while unplugged waits for the reader.
    ASSERT_TRUE(gradient(20, 20).save(dir.filePath(QStringLiteral("waiting.png"))));
    sim.processInbox();
    EXPECT_TRUE(QDir(dir.path()).exists(QStringLiteral("waiting.png")));

    sim.connectReader();
    ASSERT_EQ(connected.size(), 1);
    EXPECT_EQ(connected[0][0].toString(), SimulatedBackend::kSerNum);
    ASSERT_EQ(myDevices.readerCount(), 1);
    EventLog after;
    after.watch(myDevices.device(0));
    myDevices.device(0)->subscribeReader();
    sim.processInbox();
    EXPECT_EQ(after.events, kTouch);
    EXPECT_TRUE(log.samples.isEmpty()) << "the old device stays silent";

    sim.disconnectReader();
    EXPECT_EQ(disconnected.size(), 2);
    sim.disconnectReader(); // already unplugged: nothing
    EXPECT_EQ(disconnected.size(), 2);
}

TEST(SimulatedReader, RunningCaptureTakesTheTouchesFromTheStation)
{
    SimulatedBackend sim;
    ReaderList myDevices(nullptr, &sim);
    EventLog station;
    station.watch(myDevices.device(0));
    myDevices.device(0)->subscribeReader();

    CaptureOperation op(nullptr, &sim);
    QSignalSpy done(&op, &CaptureOperation::Done);
    op.startCapture();
    sim.reader()->touch(gradient(300, 400));
    sim.reader()->touchPoor(); // refused by the sensor: no picture, no Done
    ASSERT_EQ(done.size(), 1);
    EXPECT_TRUE(station.events.isEmpty());

    Sample sample = done[0][0].value<Sample>();
    sample.PictureOrientation = 1;
    sample.PictureWidth = 150.0f;
    sample.PictureHeight = 150.0f;
    const QImage picture = sample.Picture();
    EXPECT_EQ(picture.size(), QSize(150, 150));
    // 300x400 fits as 112x150, centred: the margins stay white.
    EXPECT_EQ(qGray(picture.pixel(0, 75)), 255);
    EXPECT_EQ(qGray(picture.pixel(149, 75)), 255);

    op.stopCapture();
    sim.reader()->touch(gradient(30, 30));
    EXPECT_EQ(done.size(), 1);
    EXPECT_EQ(station.events, kTouch) << "the station gets touches again";
}

TEST(SimulatedReader, CaptureWaitsForAReaderToBePluggedIn)
{
    SimulatedBackend sim;
    sim.disconnectReader();
    CaptureOperation op(nullptr, &sim);
    QSignalSpy connected(&op, &CaptureOperation::DevConnected);
    QSignalSpy disconnected(&op, &CaptureOperation::DevDisconnected);
    QSignalSpy done(&op, &CaptureOperation::Done);
    op.startCapture();
    EXPECT_EQ(disconnected.size(), 1);
    sim.connectReader();
    EXPECT_EQ(connected.size(), 1);
    sim.reader()->touch(gradient(10, 10));
    EXPECT_EQ(done.size(), 1);
    sim.disconnectReader();
    EXPECT_EQ(disconnected.size(), 2);
}

namespace {
// The window of a backend made with WINDOW=1, once the window layer is installed.
SimulatedReaderWindow* windowOf(const SimulatedBackend& sim)
{
    return qobject_cast<SimulatedReaderWindow*>(sim.window());
}
} // namespace

TEST(SimulatedReader, WindowPlacesTheClickedFinger)
{
    SimulatedReaderWindow::install();
    QTemporaryDir fingers;
    ASSERT_TRUE(gradient(40, 60).save(fingers.filePath(QStringLiteral("1_1.png"))));
    ASSERT_TRUE(gradient(60, 40).save(fingers.filePath(QStringLiteral("2_1.png"))));
    gp::settings::ReaderSettings settings;
    settings.window = true;
    settings.fingers = fingers.path();
    SimulatedBackend sim(settings);
    ASSERT_NE(windowOf(sim), nullptr);
    EXPECT_EQ(windowOf(sim)->windowTitle(), QStringLiteral("Simulated reader"));
    ASSERT_EQ(windowOf(sim)->thumbnails()->count(), 2);

    ReaderList myDevices(nullptr, &sim);
    EventLog log;
    log.watch(myDevices.device(0));
    myDevices.device(0)->subscribeReader();
    windowOf(sim)->placeFinger(windowOf(sim)->thumbnails()->item(1));
    ASSERT_EQ(log.samples.size(), 1);
    EXPECT_EQ(log.samples[0].image.size(), QSize(60, 40));

    // The station runs modally; the window must stay usable over it and over the screens it opens.
    struct BlockWatch : QObject {
        QList<QEvent::Type> seen;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::WindowBlocked || e->type() == QEvent::WindowUnblocked)
                seen << e->type();
            return false;
        }
    } watch;
    sim.window()->installEventFilter(&watch);
    QDialog station;
    QDialog enrolment(&station);
    QList<QEvent::Type> whileStation, whileEnrolment;
    QTimer::singleShot(0, &station, [&] {
        whileStation = watch.seen;
        QTimer::singleShot(0, &enrolment, [&] {
            whileEnrolment = watch.seen;
            enrolment.accept();
        });
        enrolment.exec();
        station.accept();
    });
    station.exec();
    ASSERT_FALSE(whileStation.isEmpty());
    EXPECT_EQ(whileStation.last(), QEvent::WindowUnblocked);
    EXPECT_EQ(whileEnrolment.last(), QEvent::WindowUnblocked);
}

TEST(SimulatedReader, WindowGoesBesideTheWindowItWouldBeUnder)
{
    const QRect screen(0, 0, 1024, 768);
    const QSize reader(480, 408);
    const int narrowest = 280;
    struct Case {
        const char* name;
        QRect other;
        QRect expected;
    };
    const Case cases[] = {
        {"room on the right", QRect(100, 200, 400, 300), QRect(508, 200, 480, 408)},
        {"room on the left only", QRect(520, 100, 400, 300), QRect(32, 100, 480, 408)},
        {"narrowed to the right", QRect(200, 100, 500, 300), QRect(708, 100, 316, 408)},
        {"narrowed to the left", QRect(380, 100, 500, 300), QRect(0, 100, 372, 408)},
        {"no room either side", QRect(150, 100, 700, 300), QRect(544, 100, 480, 408)},
        {"kept on the screen", QRect(10, 600, 300, 150), QRect(318, 360, 480, 408)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SimulatedReaderWindow::besideGeometry(c.other, reader, narrowest, screen), c.expected) << c.name;

    // The real window, with no window manager to place it: the station opens over it and the window moves
    // beside it; a later screen that does not cover it leaves it where it is.
    SimulatedReaderWindow::install();
    gp::settings::ReaderSettings settings;
    settings.window = true;
    SimulatedBackend sim(settings);
    SimulatedReaderWindow* window = windowOf(sim);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect area = window->screen()->availableGeometry();
    window->resize(200, 150);
    window->move(area.topLeft());
    QDialog station;
    station.resize(300, 200);
    station.move(area.left() + 20, area.top() + 30);
    QDialog small(&station);
    small.resize(100, 80);
    small.move(area.left() + 20, area.top() + 300);
    QPoint besideStation, whileSmall;
    QTimer::singleShot(0, &station, [&] {
        besideStation = window->frameGeometry().topLeft();
        QTimer::singleShot(0, &small, [&] {
            whileSmall = window->frameGeometry().topLeft();
            small.accept();
        });
        small.exec();
        station.accept();
    });
    station.exec();
    EXPECT_EQ(besideStation, QPoint(station.frameGeometry().right() + 1 + 8, station.frameGeometry().top()));
    EXPECT_EQ(whileSmall, besideStation);
}

// A click on a thumbnail as the operator makes it: through the window system, where modal blocking applies.
namespace {
bool clickThumbnail(SimulatedReaderWindow* window, int row)
{
    QListWidget* list = window->thumbnails();
    const QRect rect = list->visualItemRect(list->item(row));
    const QPoint inWindow = list->viewport()->mapTo(window, rect.center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, inWindow);
    return !rect.isEmpty();
}
} // namespace

TEST(SimulatedReader, WindowTakesClicksAfterModalScreensCloseAndInsideNewOnes)
{
    QTemporaryDir fingers;
    ASSERT_TRUE(gradient(40, 60).save(fingers.filePath(QStringLiteral("1_1.png"))));
    gp::settings::ReaderSettings settings;
    settings.window = true;
    settings.fingers = fingers.path();
    SimulatedReaderWindow::install();
    SimulatedBackend sim(settings);
    SimulatedReaderWindow* window = windowOf(sim);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ReaderList myDevices(nullptr, &sim);
    EventLog log;
    log.watch(myDevices.device(0));
    myDevices.device(0)->subscribeReader();

    // The station, then a screen over it that closes and is gone (user maintenance, a message box), then
    // another one that stays open (image capture), then the station alone again.
    QDialog station;
    QList<int> samplesAfter;
    auto clickAndCount = [&] {
        EXPECT_TRUE(clickThumbnail(window, 0));
        samplesAfter << int(log.samples.size());
    };
    QTimer::singleShot(0, &station, [&] {
        clickAndCount(); // over the station
        {
            auto* maintenance = new QDialog(&station);
            QTimer::singleShot(0, maintenance, [&] {
                clickAndCount(); // over the screen the station opened
                maintenance->accept();
            });
            maintenance->exec();
            delete maintenance;
        }
        QCoreApplication::processEvents();
        clickAndCount(); // the screen is gone
        QDialog capture(&station);
        QTimer::singleShot(0, &capture, [&] {
            clickAndCount(); // inside the next screen
            capture.accept();
        });
        capture.exec();
        clickAndCount();
        station.accept();
    });
    station.exec();
    clickAndCount(); // no modal window left
    EXPECT_EQ(samplesAfter, (QList<int>{1, 2, 3, 4, 5, 6}));
}

TEST(SimulatedReader, InboxAndWindowReadEveryFormatTheEngineReads)
{
    QTemporaryDir dir;
    gp::settings::ReaderSettings settings;
    settings.inbox = dir.filePath(QStringLiteral("inbox"));
    SimulatedBackend sim(settings);
    ReaderList myDevices(nullptr, &sim);
    EventLog log;
    log.watch(myDevices.device(0));
    myDevices.device(0)->subscribeReader();

    const QImage image = gradient(64, 48);
    struct Case {
        const char* name;   // as dropped into the inbox
        const char* format; // what OpenCV writes
        bool lossless;
    };
    // TIFF is what the FVC sets hold; the misnamed file is read by its content.
    const Case cases[] = {{"finger.tif", "tif", true}, {"finger.bmp", "bmp", true},  {"finger.pgm", "pgm", true},
                          {"finger.png", "png", true}, {"finger.jpg", "jpg", false}, {"tiff-as.png", "tif", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString source = dir.filePath(QStringLiteral("source.") + QString::fromLatin1(c.format));
        writeWithOpenCv(image, source);
        ASSERT_TRUE(QFile::rename(source, settings.inbox + QLatin1Char('/') + name));
        const qsizetype before = log.samples.size();
        sim.processInbox();
        ASSERT_EQ(log.samples.size(), before + 1);
        EXPECT_EQ(log.samples.last().image.size(), image.size());
        if (c.lossless) {
            EXPECT_EQ(log.samples.last().image, image);
        }
        EXPECT_TRUE(QDir(settings.inbox).exists(QStringLiteral("done/") + name));
    }
    EXPECT_FALSE(log.events.join(QLatin1Char(' ')).contains(QStringLiteral("error")));

    // A click on the window's thumbnail of a TIFF places it too.
    ASSERT_TRUE(sim.reader()->touchFile(settings.inbox + QStringLiteral("/done/finger.tif")));
    EXPECT_EQ(log.samples.last().image, image);
}

TEST(SimulatedReader, RefusedFilesGoToRejectedWithTheirReasonSaidAndWritten)
{
    QTemporaryDir dir;
    gp::settings::ReaderSettings settings;
    settings.inbox = dir.path();
    SimulatedBackend sim(settings);
    ReaderList myDevices(nullptr, &sim);
    QStringList errors;
    QObject::connect(myDevices.device(0), &ReaderDevice::Error, [&](int code, const QString& text) {
        EXPECT_EQ(code, kErrorUnreadableSample);
        errors << text;
    });
    EventLog log;
    log.watch(myDevices.device(0));
    myDevices.device(0)->subscribeReader();

    writeFile(dir.filePath(QStringLiteral("junk.tif")), "this is not a picture");
    writeFile(dir.filePath(QStringLiteral("empty.png")), {});
#ifndef Q_OS_WIN
    // A name that is not valid UTF-8 (Latin-1 e-acute) holding a good image: refused for its name. Windows
    // file names are UTF-16, so there no such name exists.
    const QByteArray badName = QFile::encodeName(dir.path()) + "/caf\xe9.png";
    {
        QByteArray png;
        QBuffer buffer(&png);
        ASSERT_TRUE(gradient(20, 20).save(&buffer, "PNG"));
        const int fd = ::open(badName.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, png.constData(), size_t(png.size())), png.size());
        ::close(fd);
    }
#endif

    sim.processInbox();

    EXPECT_TRUE(log.samples.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()) << "nothing stays in the inbox";
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("rejected/junk.tif"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("rejected/empty.png"))));
    errors.sort();
#ifndef Q_OS_WIN
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("rejected/caf%E9.png"))));
    EXPECT_EQ(::access(badName.constData(), F_OK), -1);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.takeFirst(), QStringLiteral("File ditolak: caf\uFFFD.png (nama file bukan UTF-8)"));
    EXPECT_TRUE(reasons(dir.path()).contains(QStringLiteral("caf%E9.png  nama file bukan UTF-8")));
#endif
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0], QStringLiteral("File ditolak: empty.png (file kosong)"));
    EXPECT_EQ(errors[1], QStringLiteral("File ditolak: junk.tif (bukan gambar jari yang bisa dibaca)"));
    const QString written = reasons(dir.path());
    EXPECT_TRUE(written.contains(QStringLiteral("empty.png  file kosong"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("junk.tif  bukan gambar jari yang bisa dibaca: ")))
        << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("PNG, JPEG, BMP, TIFF or PGM expected"))) << written.toStdString();
}

#ifndef Q_OS_WIN
// FIFOs, /dev and symbolic links to them are POSIX entries; Windows folders have none of them.
TEST(SimulatedReader, EntriesThatAreNotFilesAreMovedAsideUnread)
{
    QTemporaryDir dir;
    gp::settings::ReaderSettings settings;
    settings.inbox = dir.filePath(QStringLiteral("inbox"));
    SimulatedBackend sim(settings);
    ReaderList myDevices(nullptr, &sim);
    QStringList errors;
    QObject::connect(myDevices.device(0), &ReaderDevice::Error, [&](int, const QString& text) { errors << text; });
    EventLog log;
    log.watch(myDevices.device(0));
    myDevices.device(0)->subscribeReader();

    const QDir inbox(settings.inbox);
    const QByteArray outsideFifo = QFile::encodeName(dir.filePath(QStringLiteral("outside.fifo")));
    ASSERT_EQ(::mkfifo(outsideFifo.constData(), 0600), 0);
    const QString image = dir.filePath(QStringLiteral("finger.png"));
    ASSERT_TRUE(gradient(40, 40).save(image, "PNG"));
    ASSERT_TRUE(inbox.mkpath(QStringLiteral("folder.png/inside")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(inbox.filePath(QStringLiteral("fifo.png"))).constData(), 0600), 0);
    struct Link {
        const char* name;
        QString target;
        const char* kind; // as reasons.log says it; null: a touch
    };
    const Link links[] = {
        {"dangling.png", dir.filePath(QStringLiteral("missing.png")), "tautan tanpa tujuan"},
        {"to-fifo.png", QFile::decodeName(outsideFifo), "tautan ke FIFO"},
        {"to-zero.png", QStringLiteral("/dev/zero"), "tautan ke perangkat"},
        {"to-folder.png", dir.path(), "tautan ke folder"},
        {"to-image.png", image, nullptr},
    };
    for (const Link& link : links)
        ASSERT_TRUE(QFile::link(link.target, inbox.filePath(QString::fromLatin1(link.name))));

    sim.processInbox();

    EXPECT_EQ(inbox.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("done"), QStringLiteral("rejected")}))
        << "nothing stays in the inbox";
    EXPECT_EQ(log.samples.size(), 1) << "the link to an image is a touch";
    EXPECT_TRUE(QFileInfo(inbox.filePath(QStringLiteral("done/to-image.png"))).isSymLink());
    const QString written = reasons(settings.inbox);
    const std::pair<const char*, const char*> refused[] = {{"folder.png", "folder"}, {"fifo.png", "FIFO"}};
    for (const auto& [name, kind] : refused) {
        const QString n = QString::fromLatin1(name);
        EXPECT_TRUE(written.contains(QStringLiteral("%1  bukan file biasa: %2").arg(n, QLatin1String(kind))))
            << name << "\n"
            << written.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("File ditolak: %1 (bukan file biasa)").arg(n))) << name;
    }
    EXPECT_TRUE(inbox.exists(QStringLiteral("rejected/folder.png/inside")));
    EXPECT_TRUE(QFileInfo(inbox.filePath(QStringLiteral("rejected/fifo.png"))).exists());
    for (const Link& link : links) {
        if (!link.kind)
            continue;
        const QString n = QString::fromLatin1(link.name);
        EXPECT_TRUE(written.contains(QStringLiteral("%1  bukan file biasa: %2").arg(n, QLatin1String(link.kind))))
            << link.name << "\n"
            << written.toStdString();
        EXPECT_TRUE(QFileInfo(inbox.filePath(QStringLiteral("rejected/") + n)).isSymLink()) << link.name;
    }
    EXPECT_EQ(errors.size(), 6);
}
#endif

TEST(SimulatedReader, EmptyFileIsRejectedOnlyOnceItStayedEmpty)
{
    QTemporaryDir dir;
    gp::settings::ReaderSettings settings;
    settings.inbox = dir.path();
    SimulatedBackend sim(settings);
    ReaderList myDevices(nullptr, &sim);
    EventLog log;
    log.watch(myDevices.device(0));
    myDevices.device(0)->subscribeReader();
    QSignalSpy handled(&sim, &SimulatedBackend::inboxFileHandled);

    // Created empty, filled a moment later, as a writer that opens, then writes does.
    QElapsedTimer clock;
    clock.start();
    writeFile(dir.filePath(QStringLiteral("late.png")), {});
    writeFile(dir.filePath(QStringLiteral("empty.png")), {});
    QTest::qWait(SimulatedInbox::kEmptySettleMs / 4);
    {
        QFile late(dir.filePath(QStringLiteral("late.png")));
        ASSERT_TRUE(late.open(QIODevice::WriteOnly));
        ASSERT_TRUE(gradient(30, 30).save(&late, "PNG"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled.size() >= 2; }, 4 * SimulatedInbox::kEmptySettleMs));
    EXPECT_EQ(handled[0], (QList<QVariant>{QStringLiteral("late.png"), true}));
    EXPECT_EQ(handled[1], (QList<QVariant>{QStringLiteral("empty.png"), false}));
    EXPECT_GE(clock.elapsed(), SimulatedInbox::kEmptySettleMs);
    EXPECT_EQ(log.samples.size(), 1);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("rejected/empty.png"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("done/late.png"))));
}
