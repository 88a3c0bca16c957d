#include "fingerprint/screens/formREGFINGERAO.h"

#include "fingerprint/screens/DuplicateFinger.h"
#include "fingerprint/screens/FingerRecords.h"
#include "fingerprint/screens/ScreenParts.h"
#include "fingerprint/screens/formGETFINGERAO.h"
#include "fingerprint/screens/formPASS.h"
#include "screens/lookup/Lookup.h"
#include "ui/ModalOpener.h"
#include "ui/UpperCaseTyping.h"
#include "util/TextHelpers.h"

#include <QBoxLayout>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace gp::fingerprint {

formREGFINGERAO::formREGFINGERAO(QWidget* parent)
    : EnrolmentScreen(QStringLiteral("formREGFINGERAO"), QStringLiteral("Register Finger AO"), parent)
{
    // Both show values read from TBLKOLEKTOR (the code also from the browse list): no limit may cut them. START
    // refuses what does not fit the columns instead.
    m_txtKODE = screenparts::field(QStringLiteral("txtKODE"), 0, this);
    m_txtUSER = screenparts::field(QStringLiteral("txtUSER"), 0, this);
    m_txtUSER->setReadOnly(true);
    upperCaseAsTyped(m_txtKODE);
    upperCaseAsTyped(m_txtUSER);
    fieldGrid()->addWidget(screenparts::caption(QStringLiteral("Kode AO"), this), 0, 0);
    fieldGrid()->addWidget(m_txtKODE, 0, 1);
    fieldGrid()->addWidget(screenparts::caption(QStringLiteral("Nama AO"), this), 1, 0);
    fieldGrid()->addWidget(m_txtUSER, 1, 1);
    m_cmdPASS = screenparts::button(QStringLiteral("cmdPASS"), QStringLiteral("&Pass"), this);
    buttonRow()->insertWidget(2, m_cmdPASS);

    m_txtKODE->installEventFilter(this);
    // A name belongs to the code it was read for: a changed code has none until its check has run.
    connect(m_txtKODE, &QLineEdit::textChanged, this, [this] {
        m_codeChecked = false;
        m_txtUSER->clear();
    });
    screenparts::enterMovesFocus(m_txtUSER);
    connect(m_cmdPASS, &QPushButton::clicked, this, &formREGFINGERAO::openPassword);

    clearFields();
    getIMGFINGER();
    m_txtKODE->setFocus();
}

bool formREGFINGERAO::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtKODE) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                resolveCode();
                // The leave check runs here: after the browse list the window may not have the focus back yet,
                // and moving the focus of an inactive window sends the field no focus-out.
                leaveCode();
                m_resolving = true; // this move is not a second leave
                focusNextChild();
                m_resolving = false;
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
            m_cmdPASS->setEnabled(false);
            break;
        case QEvent::FocusOut: {
            // Focus lost to another window (the browse list, a message box) is not the operator leaving.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                leaveCode();
            break;
        }
        default:
            break;
        }
    }
    return EnrolmentScreen::eventFilter(watched, event);
}

void formREGFINGERAO::resolveCode()
{
    // While an enrolment runs the code stays the one START took.
    if (m_resolving || state().enrolling())
        return;
    m_resolving = true;
    try {
        m_txtKODE->setText(mdlUTILS::lookupKolektor(m_txtKODE->text(), this));
    } catch (const std::exception& e) {
        screenparts::plainError(this, e);
    }
    m_resolving = false;
}

void formREGFINGERAO::leaveCode()
{
    if (m_txtKODE->text().isEmpty() || m_resolving || state().enrolling())
        return;
    resolveCode();
    try {
        const QString code = m_txtKODE->text();
        m_txtUSER->setText(code.isEmpty() ? QString() : fingerrecords::kolektorName(code));
        m_codeChecked = true;
    } catch (const std::exception& e) {
        screenparts::plainError(this, e);
    }
    m_cmdPASS->setEnabled(true);
}

bool formREGFINGERAO::readyToStart()
{
    // A code that changed without the field being left is checked now, so the template goes to the AO shown.
    if (!m_codeChecked)
        leaveCode();
    if (m_txtKODE->text().isEmpty()) {
        screenparts::information(this, screenparts::kInformasi, QStringLiteral("Kode AO tidak boleh kosong"));
        m_txtKODE->setFocus();
        return false;
    }
    if (m_txtUSER->text().isEmpty()) {
        screenparts::information(this, screenparts::kInformasi, QStringLiteral("Nama AO tidak boleh kosong"));
        m_txtUSER->setFocus();
        return false;
    }
    return fitsColumns();
}

// FINGERAO.kode and the station's DAFTARAO.KODEAO hold 5 characters, DAFTARAO.KETERANGAN (the name the station
// copies from FINGERAO.nama) 25: a longer value is refused, never stored cut.
bool formREGFINGERAO::fitsColumns()
{
    constexpr int kCodeWidth = 5;
    constexpr int kNameWidth = 25;
    for (const auto& [field, refusal] :
         {std::pair{m_txtKODE, mdlUTILS::tooLong(QStringLiteral("Kode AO"), m_txtKODE->text(), kCodeWidth)},
          std::pair{m_txtUSER, mdlUTILS::tooLong(QStringLiteral("Nama AO"), m_txtUSER->text(), kNameWidth)}}) {
        if (refusal) {
            screenparts::information(this, screenparts::kInformasi, *refusal);
            field->setFocus();
            return false;
        }
    }
    return true;
}

bool formREGFINGERAO::imageStored()
{
    return fingerrecords::aoImageStored(m_txtKODE->text());
}

EnrolmentScreen::Enrolee formREGFINGERAO::enrolee() const
{
    return {m_txtKODE->text(), m_txtUSER->text()};
}

void formREGFINGERAO::lockEnrolee(bool locked)
{
    m_txtKODE->setReadOnly(locked);
}

bool formREGFINGERAO::storeTemplate(const Enrolee& who, const QString& templateHex)
{
    if (duplicatefinger::refused(this, duplicatefinger::Enrolee::Ao, who.code, templateHex))
        return false;
    fingerrecords::saveAoTemplate(who.code, who.name, templateHex);
    return true;
}

void formREGFINGERAO::clearFields()
{
    m_txtKODE->clear();
    m_txtUSER->clear();
}

bool formREGFINGERAO::imageCaptureAllowed()
{
    return !m_txtKODE->text().isEmpty() && !m_txtUSER->text().isEmpty();
}

void formREGFINGERAO::openImageCapture()
{
    formGETFINGERAO screen(m_txtKODE->text(), this);
    ui::ModalOpener::exec(&screen);
}

void formREGFINGERAO::openPassword()
{
    const QString code = m_txtKODE->text();
    if (code.isEmpty())
        return;
    try {
        if (!fingerrecords::aoReadyForPassword(code))
            return;
    } catch (const std::exception& e) {
        screenparts::plainError(this, e);
        return;
    }
    formPASS screen(code, this);
    ui::ModalOpener::exec(&screen);
}

} // namespace gp::fingerprint
