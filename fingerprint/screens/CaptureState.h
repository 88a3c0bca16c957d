#pragma once

#include <QImage>
#include <QObject>
#include <QString>

namespace gp::fingerprint {

// What an image capture screen shows, driven by its buttons and the capture operation's events.
// The widget calls the reader; this class only decides what the screen looks like afterwards.
class CaptureState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static inline const QString kPutFinger = QStringLiteral("Put your finger on the sensor");
    static inline const QString kDone = QStringLiteral("Done");
    static inline const QString kCanceled = QStringLiteral("Operation canceled");
    static inline const QString kConnected = QStringLiteral("Device connected");
    static inline const QString kDisconnected = QStringLiteral("Device disconnected");

    bool running() const { return m_running; }
    bool saveEnabled() const { return m_saveEnabled; }
    const QString& events() const { return m_events; }
    const QString& messages() const { return m_messages; }
    const QImage& picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }

    void run();
    void captured(const QImage& picture);
    void deviceConnected();
    void deviceDisconnected();
    void error(int code);
    // A line of our own in the prompts, e.g. that the person has no row to store the image in.
    void setMessage(const QString& text);
    // Returns whether a capture was running, i.e. whether the caller must stop and renew the operation.
    bool cancel();
    void stored();
    void showStored(const QImage& picture);

Q_SIGNALS:
    void changed();

private:
    bool m_running = false;
    bool m_saveEnabled = false;
    QString m_events;
    QString m_messages;
    QImage m_picture;
};

} // namespace gp::fingerprint
