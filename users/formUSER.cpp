// formUSER: filling the grid, its keys, and loading, clearing and deleting the user of the current row.
#include "users/formUSER.h"

#include "core/Globals.h"
#include "core/db/DbError.h"
#include "core/db/mdlFIELD.h"
#include "core/settings/ProgramOptions.h"
#include "fingerprint/formREGFINGER.h"
#include "ui/EnterAsTab.h"
#include "ui/FlexGrid.h"
#include "ui/MessageBox.h"
#include "ui/ModalOpener.h"
#include "users/UserPanel.h"
#include "users/formACCESS.h"
#include "util/Cipher.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace gp {

using users::UserMaintenance;
using Box = ui::MessageBox;

formUSER::formUSER(QWidget* parent) : QDialog(parent), m_state(gLevel)
{
    build();
    connectPanel();
    Clear_Text();
    LEVELOFF();
    try {
        SHOWTBLGRID();
    } catch (const db::DbError& error) {
        showError(error.description());
    }
}

void formUSER::TBLGRID()
{
    m_grid->clearGrid();
    m_grid->setRows(2);
    const QStringList headers = {QStringLiteral("NAMA USER"), QStringLiteral("BAGIAN"), QStringLiteral("CAB/POSKO")};
    QFont bold = m_grid->font();
    bold.setBold(true);
    for (int c = 0; c < headers.size(); ++c) {
        m_grid->setTextMatrix(0, c, headers[c]);
        m_grid->item(0, c)->setFont(bold);
        m_grid->setCellBackground(0, c, m_grid->palette().color(QPalette::Button));
    }
}

void formUSER::SHOWTBLGRID()
{
    TBLGRID();
    m_state.curRow = 0;
    m_grid->setRedraw(false);
    std::vector<users::UserGridRow> rows;
    try {
        rows = users::readUserGrid();
    } catch (...) {
        m_grid->setRedraw(true);
        throw;
    }
    for (const users::UserGridRow& row : rows) {
        ++m_state.curRow;
        m_grid->setRows(m_state.curRow + 1);
        m_grid->setTextMatrix(m_state.curRow, 0, row.name);
        m_grid->setTextMatrix(m_state.curRow, 1, row.levelName);
        m_grid->setTextMatrix(m_state.curRow, 2, row.branch);
    }
    m_grid->setCurrentCell(1, 0);
    m_grid->setRedraw(true);
}

void formUSER::Clear_Text()
{
    for (QLineEdit* field : {m_panel->txtNMUSER, m_panel->txtPASSWORD, m_panel->txtNMKOMPUTER, m_panel->txtIPKOMPUTER,
                             m_panel->txtSHARE, m_panel->txtKODECAB})
        field->clear();
    m_panel->clearLevels();
    // Every panel opens with the password masked, whatever the previous one showed.
    m_panel->maskPassword();
    m_state.clear();
    m_panel->txtNMUSER->setReadOnly(false);
    m_panel->optPROGRAM[0]->setChecked(true);
}

void formUSER::DISPLAY_DATA()
{
    const QString name = gridName();
    const users::UserRecord user = users::readUser(name);
    m_panel->txtNMUSER->setText(m_grid->textMatrix(m_grid->row(), 0));
    m_panel->txtPASSWORD->setText(user.storedPassword);
    if (user.level >= 0 && user.level < users::kLevelCount)
        m_panel->optLEVEL[static_cast<size_t>(user.level)]->setChecked(true);
    m_panel->txtNMKOMPUTER->setText(user.namakomputer);
    m_panel->txtIPKOMPUTER->setText(user.ipkomputer);
    m_panel->txtSHARE->setText(user.share ? QStringLiteral("Y") : QStringLiteral("T"));
    m_panel->txtKODECAB->setText(user.kodecab);
    m_panel->optPROGRAM[static_cast<size_t>(users::programOption(user.progaccess))]->setChecked(true);
    m_panel->lblCABANG->setText(users::branchName(user.kodecab));
}

void formUSER::LEVELOFF()
{
    const auto enabled = m_state.levelOptions();
    for (size_t i = 0; i < enabled.size(); ++i)
        m_panel->optLEVEL[i]->setEnabled(enabled[i]);
}

void formUSER::HAPUS_DATA()
{
    const QString name = m_grid->textMatrix(m_grid->row(), 0);
    m_panel->txtNMUSER->setText(name);
    if (Box::show(this, QStringLiteral("Hapus"), QStringLiteral("Hapus data user : ") + name + u'?',
                  Box::Icon::Question, Box::Buttons::YesNo) != Box::Answer::Yes)
        return;
    try {
        users::deleteUser(name);
        if (!mdlFIELD::tableHasRows(QStringLiteral("TBLUSER"))) {
            SHOWTBLGRID();
            return;
        }
    } catch (const db::DbError& error) {
        Box::show(this, QStringLiteral("Error"), QStringLiteral("Proses hapus data gagal !\r\n") + error.description(),
                  Box::Icon::Critical);
        return;
    }
    const int current = m_grid->currentRow();
    m_grid->removeRow(m_state.curRow);
    m_grid->setRedraw(true);
    m_grid->setCurrentCell(qMin(current, m_grid->rows() - 1), 0);
}

bool formUSER::gridKey(int key)
{
    UserMaintenance::GridAction action = UserMaintenance::GridAction::None;
    try {
        action = m_state.actionFor(key, gridName());
        switch (action) {
        case UserMaintenance::GridAction::Edit:
            editRow();
            break;
        case UserMaintenance::GridAction::New:
            newRow();
            break;
        case UserMaintenance::GridAction::Delete:
            m_state.curRow = m_grid->row();
            HAPUS_DATA();
            ui::sendLeft();
            break;
        case UserMaintenance::GridAction::Rights:
            openForUser(new formACCESS(gridName(), this));
            break;
        case UserMaintenance::GridAction::Finger:
            openForUser(new formREGFINGER(gridName(), this));
            break;
        case UserMaintenance::GridAction::None:
            break;
        }
    } catch (const db::DbError& error) {
        showError(error.description());
    }
    const bool handled = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Insert ||
                         key == Qt::Key_Delete || key == Qt::Key_Escape || key == Qt::Key_F1 || key == Qt::Key_F2;
    return handled;
}

void formUSER::editRow()
{
    Clear_Text();
    m_state.beginEdit(m_grid->row());
    m_panel->show();
    DISPLAY_DATA();
    LEVELOFF();
    m_panel->txtPASSWORD->setText(mdlUTILS::decryptText(m_panel->txtPASSWORD->text(), settings::cipherKey()));
    m_panel->txtNMUSER->setReadOnly(true);
    // The stored values are what the user has; only what is changed from here on waits for a check.
    m_unchecked.clear();
    m_panel->txtPASSWORD->setFocus();
    ui::sendLeft();
}

void formUSER::newRow()
{
    Clear_Text();
    LEVELOFF();
    m_panel->show();
    m_frmGRID->setEnabled(false);
    m_state.beginNew(mdlFIELD::tableHasRows(QStringLiteral("TBLUSER")) ? m_grid->rows() : 1);
    m_unchecked.clear();
    m_panel->txtNMUSER->setFocus();
    ui::sendLeft();
}

void formUSER::openForUser(QDialog* screen)
{
    std::unique_ptr<QDialog> owned(screen);
    ui::ModalOpener::exec(owned.get());
}

} // namespace gp
