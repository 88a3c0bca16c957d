#include "fingerprint/screens/formREGFINGER.h"

#include "fingerprint/screens/DuplicateFinger.h"
#include "fingerprint/screens/FingerRecords.h"
#include "fingerprint/screens/ScreenParts.h"
#include "fingerprint/screens/formGETFINGER.h"
#include "ui/ModalOpener.h"
#include "ui/UpperCaseTyping.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace gp::fingerprint {

formREGFINGER::formREGFINGER(const QString& userName, QWidget* parent)
    : EnrolmentScreen(QStringLiteral("formREGFINGER"), QStringLiteral("Register Finger"), parent)
{
    m_txtUSER = screenparts::field(QStringLiteral("txtUSER"), 30, this);
    m_txtUSER->setReadOnly(true);
    upperCaseAsTyped(m_txtUSER);
    screenparts::enterMovesFocus(m_txtUSER);
    fieldGrid()->addWidget(screenparts::caption(QStringLiteral("Nama User "), this), 0, 0);
    fieldGrid()->addWidget(m_txtUSER, 0, 1);
    m_txtUSER->setText(userName);
    getIMGFINGER();
}

bool formREGFINGER::readyToStart()
{
    if (m_txtUSER->text().isEmpty()) {
        screenparts::information(this, screenparts::kInformasi, QStringLiteral("Nama User tidak boleh kosong"));
        m_txtUSER->setFocus();
        return false;
    }
    return true;
}

bool formREGFINGER::imageStored()
{
    return fingerrecords::userImageStored(m_txtUSER->text());
}

EnrolmentScreen::Enrolee formREGFINGER::enrolee() const
{
    return {m_txtUSER->text(), m_txtUSER->text()};
}

bool formREGFINGER::storeTemplate(const Enrolee& who, const QString& templateHex)
{
    if (duplicatefinger::refused(this, duplicatefinger::Enrolee::User, who.code, templateHex))
        return false;
    if (fingerrecords::saveUserTemplate(who.code, templateHex))
        return true;
    screenparts::plainError(this,
                            QStringLiteral("User %1 tidak ada di TBLUSER; data finger tidak disimpan.").arg(who.code));
    return false;
}

void formREGFINGER::clearFields()
{
    m_txtUSER->clear();
}

bool formREGFINGER::imageCaptureAllowed()
{
    return true;
}

void formREGFINGER::openImageCapture()
{
    formGETFINGER screen(m_txtUSER->text(), this);
    ui::ModalOpener::exec(&screen);
}

} // namespace gp::fingerprint
