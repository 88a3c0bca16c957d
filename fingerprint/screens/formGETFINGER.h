#pragma once

#include "fingerprint/screens/FingerCaptureScreen.h"
#include "fingerprint/screens/FingerRecords.h"

namespace gp::fingerprint {

// Captures a user's finger image into TBLUSER.imgfinger. The user's row is read when the screen opens.
class formGETFINGER : public FingerCaptureScreen
{
    Q_OBJECT
public:
    formGETFINGER(const QString& userName, QWidget* parent = nullptr);

protected:
    std::optional<QByteArray> storedImage() override;
    bool storeImage(const QByteArray& bytes) override;

private:
    QString m_name;
    fingerrecords::UserImageRow m_row;
};

} // namespace gp::fingerprint
