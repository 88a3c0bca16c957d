#include "fingerprint/readers/SimulatedReader.h"

#include <algorithm>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "fingerprint/readers/ReaderError.h"
#include "fingerprint/readers/SimulatedReaderWindow.h"

namespace gp::readers {
namespace {

const QString kDone = QStringLiteral("done");
const QString kRejected = QStringLiteral("rejected");
const QString kConnectMarker = QStringLiteral("connect");
const QString kDisconnectMarker = QStringLiteral("disconnect");

// A writer may still be filling a file when the folder changes; it is taken once its size held still
// between two looks this far apart.
constexpr int kSettleMs = 40;

} // namespace

SimulatedReader::SimulatedReader(const QString& serNum, int dpi, QObject* parent)
    : Reader(serNum, QStringLiteral("Simulated reader"), parent), m_dpi(dpi)
{
}

void SimulatedReader::touch(const QImage& image, int dpi)
{
    RawSample raw;
    raw.image = image.convertToFormat(QImage::Format_Grayscale8);
    raw.dpi = dpi > 0 ? dpi : m_dpi;
    raw.serNum = serNum();
    notifyTouching();
    notifySample(raw);
    notifyLeaving();
}

bool SimulatedReader::touchFile(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        notifyError(kErrorUnreadableSample,
                    QStringLiteral("Bukan gambar jari: %1 (%2)").arg(QFileInfo(path).fileName(), reader.errorString()));
        return false;
    }
    touch(image);
    return true;
}

void SimulatedReader::touchPoor(const QString& reason)
{
    RawSample raw;
    raw.dpi = m_dpi;
    raw.poorReason = reason;
    raw.serNum = serNum();
    notifyTouching();
    notifySample(raw);
    notifyLeaving();
}

void SimulatedReader::fail(int code, const QString& description)
{
    notifyError(code, description);
}

void SimulatedReader::demandChanged(bool wanted)
{
    m_armed = wanted;
    if (wanted)
        Q_EMIT awaitingFinger();
}

SimulatedBackend::SimulatedBackend(const ReaderSettings& settings, QObject* parent)
    : ReaderBackend(parent), m_dpi(settings.dpiOr500()), m_inbox(settings.inbox)
{
    m_reader = new SimulatedReader(kSerNum, m_dpi, this);
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(kSettleMs);
    connect(&m_settleTimer, &QTimer::timeout, this, [this] { scanInbox(true); });

    if (!m_inbox.isEmpty()) {
        QDir().mkpath(m_inbox);
        m_watcher = std::make_unique<QFileSystemWatcher>(QStringList{m_inbox});
        connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, [this] { m_settleTimer.start(); });
        // Files already waiting when the program starts are touches too.
        m_settleTimer.start();
    }
    if (settings.window)
        m_window = std::make_unique<SimulatedReaderWindow>(this, settings.fingers);
}

SimulatedBackend::~SimulatedBackend()
{
    // The process-wide backend may outlive the application object (static destruction after main); a widget
    // must not be deleted then, and the process is ending anyway.
    if (!QApplication::instance())
        (void)m_window.release();
}

QList<Reader*> SimulatedBackend::readers() const
{
    if (!m_reader)
        return {};
    return {m_reader};
}

void SimulatedBackend::connectReader()
{
    if (m_reader)
        return;
    m_reader = new SimulatedReader(kSerNum, m_dpi, this);
    Q_EMIT readerConnected(m_reader);
}

void SimulatedBackend::disconnectReader()
{
    if (!m_reader)
        return;
    SimulatedReader* gone = m_reader;
    m_reader = nullptr;
    Q_EMIT readerDisconnected(gone);
    gone->deleteLater();
}

void SimulatedBackend::processInbox()
{
    scanInbox(false);
}

void SimulatedBackend::scanInbox(bool waitForSettle)
{
    if (m_inbox.isEmpty())
        return;
    QFileInfoList files = QDir(m_inbox).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    // In the order they were dropped, so "disconnect", then a finger, then "connect" plays as written.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        return ta != tb ? ta < tb : a.fileName() < b.fileName();
    });
    bool unsettled = false;
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const bool marker = name == kConnectMarker || name == kDisconnectMarker;
        if (waitForSettle && !marker) {
            const auto seen = m_seenSizes.constFind(name);
            if (seen == m_seenSizes.constEnd() || *seen != file.size() || file.size() == 0) {
                m_seenSizes.insert(name, file.size());
                unsettled = true;
                continue;
            }
        }
        // Touches wait in the inbox while the reader is unplugged, as a finger on a dead sensor would.
        if (!marker && !m_reader)
            continue;
        m_seenSizes.remove(name);
        handleInboxFile(name);
    }
    if (unsettled)
        m_settleTimer.start();
}

void SimulatedBackend::handleInboxFile(const QString& fileName)
{
    const QString path = QDir(m_inbox).filePath(fileName);
    if (fileName == kConnectMarker || fileName == kDisconnectMarker) {
        moveAway(fileName, kDone);
        if (fileName == kConnectMarker)
            connectReader();
        else
            disconnectReader();
        Q_EMIT inboxFileHandled(fileName, true);
        return;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        moveAway(fileName, kRejected);
        if (m_reader)
            m_reader->fail(kErrorUnreadableSample,
                           QStringLiteral("Bukan gambar jari: %1 (%2)").arg(fileName, reader.errorString()));
        Q_EMIT inboxFileHandled(fileName, false);
        return;
    }
    moveAway(fileName, kDone);
    if (m_reader)
        m_reader->touch(image);
    Q_EMIT inboxFileHandled(fileName, true);
}

void SimulatedBackend::moveAway(const QString& fileName, const QString& subfolder)
{
    QDir dir(m_inbox);
    dir.mkpath(subfolder);
    const QFileInfo info(fileName);
    QString target = dir.filePath(subfolder + QLatin1Char('/') + fileName);
    // A name seen before (the demo drops the same finger again) keeps both files.
    for (int n = 1; QFileInfo::exists(target); ++n) {
        const QString numbered =
            info.suffix().isEmpty() ? QStringLiteral("%1-%2").arg(info.completeBaseName()).arg(n)
                                    : QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix());
        target = dir.filePath(subfolder + QLatin1Char('/') + numbered);
    }
    if (!QFile::rename(dir.filePath(fileName), target))
        QFile::remove(dir.filePath(fileName)); // never take the same file twice
}

SimulatedBackend* installSimulatedReader(const ReaderSettings& settings)
{
    ReaderSettings s = settings;
    s.driver = QStringLiteral("simulated");
    auto backend = std::make_unique<SimulatedBackend>(s);
    SimulatedBackend* raw = backend.get();
    setReaderBackend(std::move(backend));
    return raw;
}

} // namespace gp::readers
