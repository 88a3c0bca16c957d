#include "fingerprint/screens/formGETFINGER.h"

#include "fingerprint/screens/ScreenParts.h"

namespace gp::fingerprint {

namespace {
QString notFound(const QString& name)
{
    return QStringLiteral("User %1 tidak ada di TBLUSER; gambar finger tidak dapat disimpan.").arg(name.trimmed());
}
} // namespace

formGETFINGER::formGETFINGER(const QString& userName, QWidget* parent)
    : FingerCaptureScreen(QStringLiteral("formGETFINGER"), QStringLiteral("Get Image Finger"),
                          QStringLiteral("Nama User  :"), parent),
      m_name(userName)
{
    try {
        m_row = fingerrecords::userImageRow(m_name);
        if (!m_row.exists)
            setPrompt(notFound(m_name));
    } catch (const std::exception& e) {
        screenparts::plainError(this, e);
    }
    setPerson(screenparts::rightTrimmed(m_name));
}

std::optional<QByteArray> formGETFINGER::storedImage()
{
    return m_row.exists ? m_row.image : std::nullopt;
}

bool formGETFINGER::storeImage(const QByteArray& bytes)
{
    if (!m_row.exists || !fingerrecords::saveUserImage(m_name, bytes)) {
        screenparts::information(this, QStringLiteral("Vantora"), notFound(m_name));
        return false;
    }
    m_row.image = bytes;
    return true;
}

} // namespace gp::fingerprint
