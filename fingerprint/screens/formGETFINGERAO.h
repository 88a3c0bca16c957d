#pragma once

#include "fingerprint/screens/FingerCaptureScreen.h"

namespace gp::fingerprint {

// Captures an AO's finger image into FINGERAO.fingerimg, adding the AO's row when there is none.
class formGETFINGERAO : public FingerCaptureScreen
{
    Q_OBJECT
public:
    formGETFINGERAO(const QString& aoCode, QWidget* parent = nullptr);

    const QString& aoName() const { return m_name; }

protected:
    std::optional<QByteArray> storedImage() override;
    bool storeImage(const QByteArray& bytes) override;

private:
    QString m_code;
    QString m_name;
};

} // namespace gp::fingerprint
