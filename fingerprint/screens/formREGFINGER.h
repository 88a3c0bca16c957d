#pragma once

#include "fingerprint/screens/EnrolmentScreen.h"

class QLineEdit;

namespace gp::fingerprint {

// User fingerprint enrolment: the template goes to TBLUSER.kodefinger of the user handed over by the user
// maintenance screen (F2 on its grid).
class formREGFINGER : public EnrolmentScreen
{
    Q_OBJECT
public:
    formREGFINGER(const QString& userName, QWidget* parent = nullptr);

protected:
    bool readyToStart() override;
    bool imageStored() override;
    Enrolee enrolee() const override;
    bool storeTemplate(const Enrolee& who, const QString& templateHex) override;
    void clearFields() override;
    bool imageCaptureAllowed() override;
    void openImageCapture() override;

private:
    QLineEdit* m_txtUSER = nullptr;
};

} // namespace gp::fingerprint
