#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

namespace gp::fingerprint {

// What an enrolment screen shows while the reader's enrolment control runs. The widget calls the
// control and the database; this class keeps the status line, the progress and the template received.
class EnrolmentState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static inline const QString kCanceled = QStringLiteral("Operation canceled by program");
    static inline const QString kCompleted = QStringLiteral("Operation completed");
    static inline const QString kDisconnected = QStringLiteral("Device disconnected");
    static inline const QString kConnected = QStringLiteral("Device connected");
    static inline const QString kPoorSample = QStringLiteral(" - scan kurang baik, ulangi");
    // A touch that is not of the finger taken so far.
    static inline const QString kOtherFinger = QStringLiteral(" - bukan jari yang sama, ulangi");
    static inline const QString kErrorPrefix = QStringLiteral("Error is ");
    // What the person at the reader does next: the touch asked for, of the touches needed.
    static inline const QString kPlaceFinger = QStringLiteral("Tempelkan jari (%1 dari %2)");

    bool enrolling() const { return m_enrolling; }
    bool cancelEnabled() const { return m_enrolling; }
    // START waits for the stored image, and stays off while an enrolment runs: a second START would drop the
    // samples taken.
    bool startEnabled() const { return m_imageStored && !m_enrolling; }
    const QString& status() const { return m_status; }
    // The guidance while samples are being taken ("Tempelkan jari (2 dari 4)"), empty otherwise.
    const QString& progress() const { return m_progress; }
    const QImage& lastSample() const { return m_lastSample; }
    // The last template received from the control, kept until the screen closes.
    const std::optional<QByteArray>& heldTemplate() const { return m_template; }

    void setImageStored(bool stored);
    void start(int needed);
    // START failed before the control ran.
    void abort();
    void cancel();
    void sampleTaken(int taken, int needed, const QImage& picture);
    void completed(const std::optional<QByteArray>& templateBytes);
    void samplePoor(int needed, const QImage& picture);
    void sampleRefused(int needed, const QImage& picture);
    // The control keeps its samples while the reader is unplugged and goes on when it is back.
    void deviceDisconnected();
    void deviceConnected();
    void error(int code);
    // A status line of our own, e.g. when the template could not be saved.
    void setStatus(const QString& text);

Q_SIGNALS:
    void changed();

private:
    void stop();
    QString guidance() const;
    void askAgain(int needed, const QString& why, const QImage& picture);

    bool m_imageStored = false;
    bool m_enrolling = false;
    QString m_status;
    QString m_progress;
    int m_taken = 0;
    int m_needed = 0;
    QImage m_lastSample;
    std::optional<QByteArray> m_template;
};

} // namespace gp::fingerprint
