#include "fingerprint/screens/FingerImageFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QStandardPaths>

namespace gp::fingerprint {

namespace {

QString privateBase()
{
    // The session's runtime folder belongs to the user alone and is cleared at logout; without one the
    // temporary folder serves, the folder below being created owner-only either way. On Windows the user's
    // own temporary folder is that place (Qt's runtime location there is the home folder).
    QString base;
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
    if (base.isEmpty() || !QDir(base).exists())
        base = QDir::tempPath();
    return base + QStringLiteral("/gatepass-finger-XXXXXX");
}

constexpr QFile::Permissions kOwnerOnlyDir = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

FingerImageFolder::FingerImageFolder() : m_dir(privateBase())
{
    if (m_dir.isValid())
        QFile::setPermissions(m_dir.path(), kOwnerOnlyDir);
}

QString FingerImageFolder::capturedPath() const
{
    return m_dir.filePath(QStringLiteral("finger.jpg"));
}

QString FingerImageFolder::storedPath() const
{
    return m_dir.filePath(QStringLiteral("tmpfinger.jpg"));
}

bool FingerImageFolder::writeFile(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    out.setPermissions(kOwnerOnlyFile);
    return out.write(bytes) == bytes.size() && out.flush();
}

bool FingerImageFolder::writeCaptured(const QImage& picture)
{
    if (!m_dir.isValid() || picture.isNull())
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "BMP"))
        return false;
    return writeFile(capturedPath(), bytes);
}

QByteArray FingerImageFolder::readCaptured() const
{
    QFile in(capturedPath());
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

QImage FingerImageFolder::showStored(const QByteArray& bytes)
{
    if (!m_dir.isValid() || !writeFile(storedPath(), bytes))
        return {};
    return readPicture(storedPath());
}

QImage FingerImageFolder::readPicture(const QString& file)
{
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace gp::fingerprint
