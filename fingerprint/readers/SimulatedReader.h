#pragma once

#include <QDir>
#include <QFileSystemWatcher>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

#include "fingerprint/readers/Reader.h"
#include "fingerprint/readers/ReaderBackend.h"

namespace gp::readers {

class SimulatedReaderWindow;

// The simulated reader: no hardware, for demos, training and automated runs.
class SimulatedReader : public Reader
{
    Q_OBJECT
public:
    SimulatedReader(const QString& serNum, int dpi, QObject* parent = nullptr);

    // One touch: FingerTouching, SampleAcquired(image), FingerLeaving, all emitted before the call returns.
    // The image is converted to 8-bit grey; dpi 0 = the reader's resolution.
    void touch(const QImage& image, int dpi = 0);
    // A touch with the image file's content (read by content, not by extension). An unreadable file raises
    // errorOccurred(kErrorUnreadableSample) instead and returns false.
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
//   done/ (or to rejected/ when it is not a readable image, with an error event). Files named "disconnect" and
//   "connect" unplug and plug in the reader. Names starting with "." are ignored, so a writer can write
//   ".name" and rename it; a file whose size still changes is taken on the next look.
//   Window (WINDOW=1): a small "Simulated reader" window with the images of FINGERS as thumbnails.
class SimulatedBackend : public ReaderBackend
{
    Q_OBJECT
public:
    static inline const QString kSerNum = QStringLiteral("SIM-0001");

    // The reader starts plugged in.
    explicit SimulatedBackend(const ReaderSettings& settings = ReaderSettings{}, QObject* parent = nullptr);
    ~SimulatedBackend() override;

    QList<Reader*> readers() const override;
    QString kind() const override { return QStringLiteral("simulated"); }

    // The reader, or null while it is unplugged.
    SimulatedReader* reader() const { return m_reader; }
    bool isConnected() const { return m_reader != nullptr; }
    // Plug in / unplug (readerConnected / readerDisconnected are emitted before these return).
    void connectReader();
    void disconnectReader();

    QString inbox() const { return m_inbox; }
    // Handles every file waiting in the inbox now, oldest first (tests call it instead of waiting for the
    // folder watcher, which does the same once a new file's size has held still).
    void processInbox();
    SimulatedReaderWindow* window() const { return m_window.get(); }

Q_SIGNALS:
    // A file of the inbox was handled and moved (accepted: to done/, otherwise to rejected/).
    void inboxFileHandled(const QString& fileName, bool accepted);

private:
    void scanInbox(bool waitForSettle);
    void handleInboxFile(const QString& fileName);
    void moveAway(const QString& fileName, const QString& subfolder);

    int m_dpi;
    QString m_inbox;
    SimulatedReader* m_reader = nullptr;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QTimer m_settleTimer;
    QHash<QString, qint64> m_seenSizes;
    std::unique_ptr<SimulatedReaderWindow> m_window;
};

// Test and demo helper: makes a simulated backend the process-wide one and returns it.
SimulatedBackend* installSimulatedReader(const ReaderSettings& settings = ReaderSettings{});

} // namespace gp::readers
