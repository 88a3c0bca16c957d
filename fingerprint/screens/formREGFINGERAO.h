#pragma once

#include "fingerprint/screens/EnrolmentScreen.h"

class QLineEdit;
class QPushButton;

namespace gp::fingerprint {

// AO fingerprint enrolment: the template goes to FINGERAO.fingerdata of the AO code typed here. Opened by
// the station's register button with "Marketing" chosen; it takes nothing from its opener.
class formREGFINGERAO : public EnrolmentScreen
{
    Q_OBJECT
public:
    explicit formREGFINGERAO(QWidget* parent = nullptr);

protected:
    bool readyToStart() override;
    bool imageStored() override;
    Enrolee enrolee() const override;
    void lockEnrolee(bool locked) override;
    bool storeTemplate(const Enrolee& who, const QString& templateHex) override;
    void clearFields() override;
    bool imageCaptureAllowed() override;
    void openImageCapture() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resolveCode();
    void leaveCode();
    void openPassword();
    bool fitsColumns();

    QLineEdit* m_txtKODE = nullptr;
    QLineEdit* m_txtUSER = nullptr;
    QPushButton* m_cmdPASS = nullptr;
    bool m_resolving = false;
    bool m_codeChecked = true; // the name shown is the one read for the code in the field
};

} // namespace gp::fingerprint
