#pragma once

#include <QDir>
#include <QFileSystemWatcher>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include "core/settings/ReaderSettings.h"
#include "fingerprint/readers/Reader.h"
#include "fingerprint/readers/ReaderBackend.h"
#include "fingerprint/readers/SimulatedInbox.h"

namespace gp::readers {

// The simulated reader: no hardware, for demos, training and automated runs.
class SimulatedReader : public Reader
{
    Q_OBJECT
public:
    SimulatedReader(const QString& serNum, int dpi, QObject* parent = nullptr);

    // One touch: FingerTouching, SampleAcquired(image), FingerLeaving, all emitted before the call returns.
    // The image is converted to 8-bit grey; dpi 0 = the reader's resolution.
    // `takenMs` (ms since the epoch, 0: now) is when the finger was put on the sensor.
    void touch(const QImage& image, int dpi = 0, qint64 takenMs = 0);
    // A touch with the image file's content (see readFingerImage). An unreadable file raises
    // errorOccurred(kErrorUnreadableSample) with the words for the station's result line instead, and returns
    // false.
    bool touchFile(const QString& path);
    // A touch the sensor itself refused (no image): SampleAcquired with a poor raw sample.
    void touchPoor(const QString& reason = QStringLiteral("finger moved too fast"));
    // A reader failure event.
    void fail(int code, const QString& description);

    bool isArmed() const { return m_armed; }
    int dpi() const { return m_dpi; }

protected:
    void demandChanged(bool wanted) override;

private:
    int m_dpi;
    bool m_armed = false;
};

// Backend of the simulated reader.
//   Inbox (setting INBOX): every image file that appears in the folder is one touch; the file then moves to
//   done/. Files named "disconnect" and "connect" unplug and plug in the reader. A file that is not a readable
//   image, is empty or has a name that is not valid UTF-8, and an entry that is not a file at all (a folder, a
//   FIFO, a device, a link to one or to nothing), moves to rejected/ with its reason written in
//   rejected/reasons.log, and raises an error event whose text says why. When a file is taken: see
//   SimulatedInbox.
//   Window (WINDOW=1): a small "Simulated reader" window with the images of FINGERS as thumbnails.
class SimulatedBackend : public ReaderBackend
{
    Q_OBJECT
public:
    static inline const QString kSerNum = QStringLiteral("SIM-0001");

    // The reader starts plugged in.
    explicit SimulatedBackend(const settings::ReaderSettings& settings = settings::ReaderSettings{},
                              QObject* parent = nullptr);
    ~SimulatedBackend() override;

    QList<Reader*> readers() const override;
    QString kind() const override { return QStringLiteral("simulated"); }

    // The reader, or null while it is unplugged.
    SimulatedReader* reader() const { return m_reader; }
    bool isConnected() const { return m_reader != nullptr; }
    // Plug in / unplug (readerConnected / readerDisconnected are emitted before these return).
    void connectReader();
    void disconnectReader();

    QString inbox() const { return m_inbox ? m_inbox->folder() : QString(); }
    // Handles every file waiting in the inbox now, oldest first, settled or not (tests call it instead of
    // waiting for the folder watcher, which does the same once a file has settled).
    void processInbox();
    // The window of WINDOW=1, or null. It belongs to the layer above (SimulatedReaderWindow), which a
    // program installs with setWindowFactory; without a factory WINDOW=1 shows nothing.
    QObject* window() const { return m_window.get(); }
    using WindowFactory = std::function<std::unique_ptr<QObject>(SimulatedBackend* backend, const QString& fingers)>;
    static void setWindowFactory(WindowFactory factory);

Q_SIGNALS:
    // A file of the inbox was handled and moved (accepted: to done/, otherwise to rejected/).
    void inboxFileHandled(const QString& fileName, bool accepted);

private:
    void scanInbox(bool waitForSettle);
    void handleInboxFile(const InboxFile& file, bool marker);
    void rejectInboxFile(const InboxFile& file, const QString& reason, const QString& detail = QString());

    int m_dpi;
    std::unique_ptr<SimulatedInbox> m_inbox;
    SimulatedReader* m_reader = nullptr;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QTimer m_settleTimer;
    std::unique_ptr<QObject> m_window;
};

} // namespace gp::readers
