#include "fingerprint/screens/formGETFINGERAO.h"

#include "fingerprint/screens/FingerRecords.h"
#include "fingerprint/screens/ScreenParts.h"

namespace gp::fingerprint {

formGETFINGERAO::formGETFINGERAO(const QString& aoCode, QWidget* parent)
    : FingerCaptureScreen(QStringLiteral("formGETFINGERAO"), QStringLiteral("Get Image Finger - AO"),
                          QStringLiteral("Nama Ao  :"), parent),
      m_code(aoCode)
{
    try {
        m_name = fingerrecords::aoListName(m_code);
    } catch (const std::exception& e) {
        screenparts::plainError(this, e);
    }
    setPerson(screenparts::nameWithCode(m_name, m_code));
}

std::optional<QByteArray> formGETFINGERAO::storedImage()
{
    return fingerrecords::aoImage(m_code);
}

bool formGETFINGERAO::storeImage(const QByteArray& bytes)
{
    fingerrecords::saveAoImage(m_code, m_name, bytes);
    return true;
}

} // namespace gp::fingerprint
