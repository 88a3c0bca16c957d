#include "users/UserPanel.h"

#include "fingerprint/screens/ScreenParts.h"
#include "ui/FixedWindowSize.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace gp::users {

namespace {

const char* const kLevelCaptions[kLevelCount] = {"Admin", "Regional", "Manager", "Supervisor", "Staff"};
const char* const kProgramCaptions[kProgramCount] = {"All", "A/R 1", "A/R 2", "A/R 3"};

} // namespace

// Only the share flag gets a length limit; the other fields show values read back from the database, which a limit
// would cut (and an edit would then store cut). The name's width is checked when a new user is entered.
UserPanel::UserPanel(QWidget* parent)
    : QGroupBox(QStringLiteral("USER"), parent), txtNMUSER(screenparts::field(QStringLiteral("txtNMUSER"), 0, this)),
      txtPASSWORD(screenparts::field(QStringLiteral("txtPASSWORD"), 0, this)), cmdA(new QPushButton(this)),
      txtNMKOMPUTER(screenparts::field(QStringLiteral("txtNMKOMPUTER"), 0, this)),
      txtIPKOMPUTER(screenparts::field(QStringLiteral("txtIPKOMPUTER"), 0, this)),
      txtSHARE(screenparts::field(QStringLiteral("txtSHARE"), 1, this)),
      txtKODECAB(screenparts::field(QStringLiteral("txtKODECAB"), 0, this)), lblCABANG(new QLabel(this)),
      cmdSAVE(new QPushButton(QStringLiteral("&Save"), this)),
      cmdCANCEL(new QPushButton(QStringLiteral("&Cancel"), this)), m_levels(new QButtonGroup(this)),
      m_programs(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("frmUSER"));
    cmdA->setObjectName(QStringLiteral("cmdA"));
    cmdA->setText(QStringLiteral("Lihat"));
    cmdA->setToolTip(QStringLiteral("Tampilkan / sembunyikan password"));
    // Pressed while the password reads in clear, so its state is visible.
    cmdA->setCheckable(true);
    // Showing the password should not take the focus from it (nor make Enter in it land on this button).
    cmdA->setFocusPolicy(Qt::NoFocus);
    // As wide as its caption needs, not a push button's usual width: the password row sets the panel's width.
    cmdA->setFixedWidth(cmdA->fontMetrics().horizontalAdvance(cmdA->text()) + 24);
    lblCABANG->setObjectName(QStringLiteral("lblCABANG"));
    // A branch name runs to 50 characters: it wraps in the panel's width instead of widening the window.
    lblCABANG->setWordWrap(true);
    ui::reserveLines(lblCABANG, 2);
    cmdSAVE->setObjectName(QStringLiteral("cmdSAVE"));
    cmdCANCEL->setObjectName(QStringLiteral("cmdCANCEL"));
    for (QPushButton* b : {cmdA, cmdSAVE, cmdCANCEL})
        b->setAutoDefault(false);
    txtPASSWORD->setEchoMode(QLineEdit::Password);
    txtPASSWORD->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));

    auto* levelFrame = new QGroupBox(QStringLiteral("Level :"), this);
    levelFrame->setObjectName(QStringLiteral("frmLEVEL"));
    auto* levelGrid = new QGridLayout(levelFrame);
    for (int i = 0; i < kLevelCount; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(kLevelCaptions[i]), levelFrame);
        option->setObjectName(QStringLiteral("optLEVEL(%1)").arg(i));
        m_levels->addButton(option, i);
        levelGrid->addWidget(option, i / 3, i % 3);
        optLEVEL[static_cast<size_t>(i)] = option;
    }

    // The caption stands above the options, so the panel is no wider than its fields: with the grid beside it the
    // screen fits a 1024 x 768 branch screen.
    auto* programFrame = new QGroupBox(this);
    programFrame->setObjectName(QStringLiteral("Frame1"));
    auto* programLayout = new QVBoxLayout(programFrame);
    programLayout->addWidget(new QLabel(QStringLiteral("Access Program :"), programFrame));
    auto* programRow = new QHBoxLayout;
    programLayout->addLayout(programRow);
    for (int i = 0; i < kProgramCount; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(kProgramCaptions[i]), programFrame);
        option->setObjectName(QStringLiteral("optPROGRAM(%1)").arg(i));
        m_programs->addButton(option, i);
        programRow->addWidget(option);
        optPROGRAM[static_cast<size_t>(i)] = option;
    }
    programRow->addStretch();

    auto* grid = new QGridLayout(this);
    int row = 0;
    const auto addRow = [&](const QString& caption, QWidget* w, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(w, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    addRow(QStringLiteral("Nama User :"), txtNMUSER);
    addRow(QStringLiteral("Password :"), txtPASSWORD, cmdA);
    grid->addWidget(levelFrame, row++, 0, 1, 3);
    addRow(QStringLiteral("Nama Komputer :"), txtNMKOMPUTER);
    addRow(QStringLiteral("IP Komputer :"), txtIPKOMPUTER);
    txtSHARE->setFixedWidth(txtSHARE->fontMetrics().horizontalAdvance(QStringLiteral("MM")) + 12);
    auto* shareRow = new QHBoxLayout;
    shareRow->addWidget(txtSHARE);
    shareRow->addWidget(new QLabel(QStringLiteral("[Y/T]"), this));
    shareRow->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Share Komputer :"), this), row, 0);
    grid->addLayout(shareRow, row++, 1);
    addRow(QStringLiteral("Kode Cab/Posko :"), txtKODECAB);
    grid->addWidget(lblCABANG, row++, 1, 1, 2);
    grid->addWidget(programFrame, row++, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSAVE);
    buttons->addWidget(cmdCANCEL);
    grid->addLayout(buttons, row, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    setTabOrder(txtNMUSER, txtPASSWORD);
    setTabOrder(txtPASSWORD, optLEVEL[0]);
    for (int i = 1; i < kLevelCount; ++i)
        setTabOrder(optLEVEL[static_cast<size_t>(i - 1)], optLEVEL[static_cast<size_t>(i)]);
    setTabOrder(optLEVEL[kLevelCount - 1], txtNMKOMPUTER);
    setTabOrder(txtNMKOMPUTER, txtIPKOMPUTER);
    setTabOrder(txtIPKOMPUTER, txtSHARE);
    setTabOrder(txtSHARE, txtKODECAB);
    setTabOrder(txtKODECAB, optPROGRAM[0]);
    for (int i = 1; i < kProgramCount; ++i)
        setTabOrder(optPROGRAM[static_cast<size_t>(i - 1)], optPROGRAM[static_cast<size_t>(i)]);
    setTabOrder(optPROGRAM[kProgramCount - 1], cmdSAVE);
    setTabOrder(cmdSAVE, cmdCANCEL);
}

void UserPanel::clearLevels()
{
    m_levels->setExclusive(false);
    for (QRadioButton* option : optLEVEL)
        option->setChecked(false);
    m_levels->setExclusive(true);
}

void UserPanel::maskPassword()
{
    cmdA->setChecked(false);
    txtPASSWORD->setEchoMode(QLineEdit::Password);
}

int UserPanel::checkedLevel() const
{
    return m_levels->checkedId();
}

int UserPanel::checkedProgram() const
{
    return m_programs->checkedId();
}

} // namespace gp::users
