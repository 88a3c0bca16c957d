#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

namespace gp::fingerprint {

// The two picture files of an image capture screen: "finger.jpg" (the last captured picture) and
// "tmpfinger.jpg" (the stored image written out for display). A finger image is personal data and the
// program's folder is not writable for a user, so they live in a private folder (owner only) that is
// removed with this object, i.e. when the screen closes.
class FingerImageFolder
{
public:
    FingerImageFolder();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString capturedPath() const; // finger.jpg
    QString storedPath() const;   // tmpfinger.jpg

    // Saves the captured picture as a Windows bitmap, whatever the extension says: the finance
    // applications read the stored bytes as such.
    bool writeCaptured(const QImage& picture);
    QByteArray readCaptured() const;
    // Writes stored image bytes out unchanged and reads the picture back by its content.
    QImage showStored(const QByteArray& bytes);

    static QImage readPicture(const QString& file);

private:
    static bool writeFile(const QString& file, const QByteArray& bytes);

    QTemporaryDir m_dir;
};

} // namespace gp::fingerprint
