#include "fingerprint/screens/formPASS.h"

#include "core/settings/ProgramOptions.h"
#include "fingerprint/screens/FingerRecords.h"
#include "fingerprint/screens/ScreenParts.h"
#include "ui/EnterAsTab.h"
#include "ui/FixedWindowSize.h"
#include "util/Cipher.h"
#include "util/TextHelpers.h"
#include "util/ValidatePassword.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gp::fingerprint {

namespace {
// The platform's own mask is a bullet; the screen shows "*" for each character.
const QString kMaskStyle = QStringLiteral("lineedit-password-character: 42;");
// An AO password has at most 15 characters (its cipher text as many), as the finance applications keep it.
constexpr int kPasswordWidth = 15;
// An AO name is entered with at most 25 characters.
constexpr int kLongestAoName = 25;
} // namespace

formPASS::formPASS(const QString& aoCode, QWidget* parent) : QDialog(parent), m_code(aoCode)
{
    setObjectName(QStringLiteral("formPASS"));
    setWindowTitle(QStringLiteral("::. Vantora Finance"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(screenparts::heading(QStringLiteral("Get Password - AO"), this));
    auto* grid = new QGridLayout;
    grid->addWidget(screenparts::caption(QStringLiteral("Nama Ao    :"), this), 0, 0);
    m_lblUSER = new QLabel(this);
    m_lblUSER->setObjectName(QStringLiteral("lblUSER"));
    grid->addWidget(m_lblUSER, 0, 1, 1, 2);
    grid->addWidget(screenparts::caption(QStringLiteral("Password  :"), this), 1, 0);
    // The stored password is shown whole (a limit would cut it, and Save would store it cut); Save refuses one
    // longer than kPasswordWidth instead.
    m_txtPASS = screenparts::field(QStringLiteral("txtPASS"), 0, this);
    m_txtPASS->setStyleSheet(kMaskStyle);
    m_txtPASS->setEchoMode(QLineEdit::Password);
    grid->addWidget(m_txtPASS, 1, 1);
    m_cmdA = screenparts::button(QStringLiteral("cmdA"), QString(), this);
    m_cmdA->setToolTip(QStringLiteral("Tampilkan / sembunyikan password"));
    m_cmdA->setText(QStringLiteral("..."));
    grid->addWidget(m_cmdA, 1, 2);
    layout->addLayout(grid);
    m_cmdSAVE = screenparts::button(QStringLiteral("cmdSAVE"), QStringLiteral("Save"), this);
    layout->addWidget(m_cmdSAVE, 0, Qt::AlignRight);
    ui::reserveText(m_lblUSER, {QString(kLongestAoName, u'N')});
    ui::pressFocusedButtonOnEnter(this);
    ui::fixWindowSize(this);

    connect(m_cmdA, &QPushButton::clicked, this, &formPASS::toggleMask);
    connect(m_cmdSAVE, &QPushButton::clicked, this, &formPASS::save);
    load();
}

void formPASS::load()
{
    try {
        m_name = fingerrecords::aoListName(m_code);
        QString password = fingerrecords::aoPassword(m_code);
        if (!password.trimmed().isEmpty())
            password = mdlUTILS::decryptText(password, settings::cipherKey());
        m_txtPASS->setText(password);
    } catch (const std::exception& e) {
        screenparts::plainError(this, e);
    }
    m_lblUSER->setText(screenparts::nameWithCode(m_name, m_code));
}

void formPASS::toggleMask()
{
    m_txtPASS->setEchoMode(m_txtPASS->echoMode() == QLineEdit::Normal ? QLineEdit::Password : QLineEdit::Normal);
}

void formPASS::save()
{
    const QString password = m_txtPASS->text().trimmed();
    if (!ValidatePassword(password)) {
        screenparts::information(this, QStringLiteral("Info"), QStringLiteral("Invalid character in password!"));
        m_txtPASS->setFocus();
        return;
    }
    if (const auto refusal = mdlUTILS::tooLong(QStringLiteral("Password"), password, kPasswordWidth)) {
        screenparts::information(this, QStringLiteral("Info"), *refusal);
        m_txtPASS->setFocus();
        return;
    }
    try {
        fingerrecords::saveAoPassword(m_code, mdlUTILS::encryptText(password, settings::cipherKey()));
    } catch (const std::exception& e) {
        screenparts::plainError(this, e);
        return;
    }
    accept();
}

} // namespace gp::fingerprint
