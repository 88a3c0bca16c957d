#include "users/formACCESS.h"

#include "core/db/DbError.h"
#include "fingerprint/screens/ScreenParts.h"
#include "ui/EnterAsTab.h"
#include "ui/FixedWindowSize.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace gp::users {

namespace {

constexpr int kBoxesPerColumn = 5;
constexpr int kGridColumns = 4;

} // namespace

formACCESS::formACCESS(const QString& userName, QWidget* parent)
    : QDialog(parent), NMUSER(userName), m_name(new QLabel(this)),
      m_frame1(new QGroupBox(QStringLiteral("Appl Program"), this)),
      m_frame2(new QGroupBox(QStringLiteral("Kartu Piutang"), this)),
      m_save(new QPushButton(QStringLiteral("&Save"), this))
{
    setObjectName(QStringLiteral("formACCESS"));
    setWindowTitle(QStringLiteral(" Hak Access Program User"));
    m_name->setObjectName(QStringLiteral("lblNMUSER"));
    m_frame1->setObjectName(QStringLiteral("frmACCESS1"));
    m_frame2->setObjectName(QStringLiteral("frmACCESS2"));
    m_save->setObjectName(QStringLiteral("cmdSAVE"));
    m_save->setAutoDefault(false);

    // Boxes 0-19 run down four columns of five; the sixth line holds 20-23 from left to right.
    auto* grid = new QGridLayout(m_frame1);
    for (size_t i = 0; i < m_program.size(); ++i) {
        const int index = static_cast<int>(i);
        m_program[i] = new QCheckBox(QString::fromLatin1(users::kProgramRights[i].caption), m_frame1);
        m_program[i]->setObjectName(QStringLiteral("chkPROGRAM(%1)").arg(index));
        const int cells = kBoxesPerColumn * kGridColumns;
        if (index < cells)
            grid->addWidget(m_program[i], index % kBoxesPerColumn, index / kBoxesPerColumn);
        else
            grid->addWidget(m_program[i], kBoxesPerColumn, index - cells);
    }
    auto* kpRow = new QHBoxLayout(m_frame2);
    for (size_t i = 0; i < m_kp.size(); ++i) {
        m_kp[i] = new QCheckBox(QString::fromLatin1(users::kKartuPiutangRights[i].caption), m_frame2);
        m_kp[i]->setObjectName(QStringLiteral("chkKP(%1)").arg(i));
        kpRow->addWidget(m_kp[i]);
        kpRow->addStretch();
    }

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Nama User   :"), this));
    nameRow->addWidget(m_name, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(m_frame1);
    layout->addWidget(m_frame2);
    layout->addWidget(m_save, 0, Qt::AlignRight);

    connect(m_program[users::kKartuPiutangBox], &QCheckBox::toggled, this, &formACCESS::kartuPiutangChanged);
    connect(m_save, &QPushButton::clicked, this, &formACCESS::save);

    // A user name has at most 30 characters.
    ui::reserveText(m_name, {QString(ui::kLongestUserName, u'N')});
    ui::pressFocusedButtonOnEnter(this);
    ui::fixWindowSize(this);
    m_name->setText(NMUSER);
    INISIALISASI();
    LOADACCESS();
}

void formACCESS::INISIALISASI()
{
    for (int i = 0; i < users::kBoxesClearedOnOpen; ++i)
        m_program[static_cast<size_t>(i)]->setChecked(false);
    for (QCheckBox* box : m_kp)
        box->setChecked(false);
}

void formACCESS::LOADACCESS()
{
    users::UserRights rights;
    try {
        rights = users::readRights(NMUSER);
    } catch (const db::DbError& error) {
        ui::MessageBox::show(this, QStringLiteral("Error"), error.description(), ui::MessageBox::Icon::Critical);
    }
    for (size_t i = 0; i < m_program.size(); ++i)
        m_program[i]->setChecked(rights.program[i]);
    if (m_program[users::kKartuPiutangBox]->isChecked()) {
        for (size_t i = 0; i < m_kp.size(); ++i)
            m_kp[i]->setChecked(rights.kartuPiutang[i]);
    } else {
        m_frame2->setEnabled(false);
    }
}

void formACCESS::kartuPiutangChanged(bool ticked)
{
    if (!ticked) {
        for (QCheckBox* box : m_kp)
            box->setChecked(false);
    }
    m_frame2->setEnabled(ticked);
}

users::UserRights formACCESS::boxes() const
{
    users::UserRights rights;
    for (size_t i = 0; i < m_program.size(); ++i)
        rights.program[i] = m_program[i]->isChecked();
    for (size_t i = 0; i < m_kp.size(); ++i)
        rights.kartuPiutang[i] = m_kp[i]->isChecked();
    return rights;
}

void formACCESS::save()
{
    try {
        users::saveRights(NMUSER, boxes());
    } catch (const db::DbError& error) {
        // Both statements ran in one transaction, so the user keeps the rights he had.
        ui::MessageBox::show(this, QStringLiteral("Error"),
                             QStringLiteral("Proses simpan hak akses gagal !\r\n") + error.description(),
                             ui::MessageBox::Icon::Critical);
        return;
    }
    accept();
}

void formACCESS::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        screenparts::placeOneThirdDown(this);
    }
}

} // namespace gp::users
