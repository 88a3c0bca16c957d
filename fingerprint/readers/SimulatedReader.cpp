/*
 * Turns files dropped into an inbox folder, and direct calls, into the events of a fingerprint
 * reader. A folder change starts the single-shot settle timer; its scan asks the inbox for the
 * waiting entries and passes the ready ones to handleInboxFile, which rejects the entry, plugs or
 * unplugs the reader, or makes a touch. The backend creates the reader as its child and holds null
 * while it is unplugged; images stay in the inbox meanwhile. Touch events are emitted before the
 * call returns, so files are handled strictly one after the other.
 */
#include "fingerprint/readers/SimulatedReader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include "fingerprint/readers/FingerImageFile.h"
#include "fingerprint/readers/ReaderError.h"

namespace gp::readers {
namespace {

const QString kConnectMarker = QStringLiteral("connect");
const QString kDisconnectMarker = QStringLiteral("disconnect");
const QString kNotAnImage = QStringLiteral("bukan gambar jari yang bisa dibaca");

// One factory shared by the whole process. As a function-local static it is built on first use, so
// it exists whatever the order of static initialisation.
SimulatedBackend::WindowFactory& windowFactory()
{
    static SimulatedBackend::WindowFactory factory;
    return factory;
}

QString refusalText(const QString& fileName, const QString& reason)
{
    // Both values go into one arg() call, so a "%2" inside the file name is not taken for a
    // placeholder.
    return QStringLiteral("File ditolak: %1 (%2)").arg(fileName, reason);
}

} // namespace

SimulatedReader::SimulatedReader(const QString& serNum, int dpi, QObject* parent)
    : Reader(serNum, QStringLiteral("Simulated reader"), parent), m_dpi(dpi)
{
}

void SimulatedReader::touch(const QImage& image, int dpi, qint64 takenMs)
{
    RawSample raw;
    if (takenMs > 0)
        raw.takenMs = takenMs;
    raw.image = image.convertToFormat(QImage::Format_Grayscale8);
    raw.dpi = dpi > 0 ? dpi : m_dpi;
    raw.serNum = serNum();
    notifyTouching();
    notifySample(raw);
    notifyLeaving();
}

bool SimulatedReader::touchFile(const QString& path)
{
    QString error;
    const QImage image = readFingerImage(path, &error);
    if (image.isNull()) {
        qInfo().noquote() << "simulated reader: refused" << path << "-" << error;
        // The decoder's own error goes to the log only; the operator gets the fixed wording and
        // the bare file name.
        notifyError(kErrorUnreadableSample, refusalText(QFileInfo(path).fileName(), kNotAnImage));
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

SimulatedBackend::SimulatedBackend(const settings::ReaderSettings& settings, QObject* parent)
    : ReaderBackend(parent), m_dpi(settings.dpiOr500())
{
    m_reader = new SimulatedReader(kSerNum, m_dpi, this);
    m_settleTimer.setSingleShot(true);
    connect(&m_settleTimer, &QTimer::timeout, this, [this] { scanInbox(true); });

    if (!settings.inbox.isEmpty()) {
        // The folder must exist before the watcher is made, as a missing path cannot be watched.
        QDir().mkpath(settings.inbox);
        m_inbox = std::make_unique<SimulatedInbox>(settings.inbox);
        m_watcher = std::make_unique<QFileSystemWatcher>(QStringList{settings.inbox});
        // Each change starts the timer anew, so a burst of changes leads to one scan, 40 ms after
        // the last.
        connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this,
                [this] { m_settleTimer.start(SimulatedInbox::kSettleMs); });
        // Files already waiting when the program starts are touches too.
        m_settleTimer.start(SimulatedInbox::kSettleMs);
    }
    // Comes after the reader is created, because the factory receives this backend and may ask for
    // its reader at once. A factory installed later has no effect on this backend.
    if (settings.window && windowFactory())
        m_window = windowFactory()(this, settings.fingers);
}

void SimulatedBackend::setWindowFactory(WindowFactory factory)
{
    windowFactory() = std::move(factory);
}

SimulatedBackend::~SimulatedBackend()
{
    // The process-wide backend may outlive the application object (static destruction after main); a widget
    // must not be deleted then, and the process is ending anyway.
    if (!QCoreApplication::instance())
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
    // Cleared before the signal, so a slot asking isConnected() already gets false, while the old
    // reader stays valid for the slots. deleteLater() also allows unplugging from within one of
    // the reader's own signals.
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
    if (!m_inbox)
        return;
    for (const InboxFile& file : m_inbox->look()) {
        const bool marker = file.name == kConnectMarker || file.name == kDisconnectMarker;
        // Markers need no settling, since only their name counts and their content is not read.
        if (waitForSettle && !marker && !file.settled)
            continue;
        handleInboxFile(file, marker);
    }
    // The timer fires once, so a file still settling needs it armed again here. A manual scan
    // holds nothing back for settling.
    if (m_inbox->nextLookMs() >= 0 && waitForSettle)
        m_settleTimer.start(m_inbox->nextLookMs());
}

void SimulatedBackend::handleInboxFile(const InboxFile& file, bool marker)
{
    // The order of the checks matters: a folder named "connect" is rejected, not obeyed, while an
    // empty file of that name is obeyed because markers come before the size check.
    if (!file.special.isEmpty()) {
        rejectInboxFile(file, QStringLiteral("bukan file biasa"), file.special);
        return;
    }
    if (!file.nameValid) {
        rejectInboxFile(file, QStringLiteral("nama file bukan UTF-8"));
        return;
    }
    if (marker) {
        m_inbox->moveTo(file, SimulatedInbox::kDone);
        if (file.name == kConnectMarker)
            connectReader();
        else
            disconnectReader();
        Q_EMIT inboxFileHandled(file.name, true);
        return;
    }
    if (file.size == 0) {
        rejectInboxFile(file, QStringLiteral("file kosong"));
        return;
    }
    // Touches wait in the inbox while the reader is unplugged, as a finger on a dead sensor would.
    if (!m_reader)
        return;
    QString error;
    const QImage image = readFingerImage(QDir(m_inbox->folder()).filePath(file.name), &error);
    if (image.isNull()) {
        rejectInboxFile(file, kNotAnImage, error);
        return;
    }
    // Read first, since the path is in the inbox; moved before the touch, so a scan started from a
    // slot does not find the file again.
    m_inbox->moveTo(file, SimulatedInbox::kDone);
    // The file was the touch when it was written, however long the station took to look.
    m_reader->touch(image, 0, file.writtenMs);
    Q_EMIT inboxFileHandled(file.name, true);
}

void SimulatedBackend::rejectInboxFile(const InboxFile& file, const QString& reason, const QString& detail)
{
    // The detail goes to the log only: a FIFO is logged as "bukan file biasa: FIFO", but the
    // result line says just "bukan file biasa".
    m_inbox->reject(file, detail.isEmpty() ? reason : QStringLiteral("%1: %2").arg(reason, detail));
    // Said on the station's result line, so whoever dropped the file learns why nothing happened.
    if (m_reader)
        m_reader->fail(kErrorUnreadableSample, refusalText(file.name, reason));
    Q_EMIT inboxFileHandled(file.name, false);
}

} // namespace gp::readers
