// formUSER: the grid of users and its keys; the panel's fields, the checks on leaving them, Save and Cancel;
// loading, clearing and deleting the user of the current row.
#include "users/formUSER.h"

#include "core/Globals.h"
#include "core/db/DbError.h"
#include "core/db/mdlFIELD.h"
#include "core/settings/ProgramOptions.h"
#include "fingerprint/screens/ScreenParts.h"
#include "fingerprint/screens/formREGFINGER.h"
#include "screens/lookup/Lookup.h"
#include "ui/BusyCursor.h"
#include "ui/EnterAsTab.h"
#include "ui/FixedWindowSize.h"
#include "ui/FlexGrid.h"
#include "ui/MessageBox.h"
#include "ui/ModalOpener.h"
#include "ui/UpperCaseTyping.h"
#include "users/UserPanel.h"
#include "users/formACCESS.h"
#include "util/Cipher.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace gp::users {

using Box = ui::MessageBox;

formUSER::formUSER(QWidget* parent) : QDialog(parent), m_state(gLevel)
{
    build();
    connectPanel();
    Clear_Text();
    LEVELOFF();
    try {
        ui::BusyCursor busy;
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

// Deletes the user of the grid's current row. The edit panel, which stays open beside the grid, is never the
// delete's: it keeps the user it was opened for and the grid row that shows him, so what it saves is never mixed
// with the deleted user's name. When the panel's own user is deleted, the panel closes, so a save cannot bring him
// back.
void formUSER::HAPUS_DATA()
{
    const int row = m_grid->row();
    const QString name = m_grid->textMatrix(row, 0);
    if (Box::show(this, QStringLiteral("Hapus"), QStringLiteral("Hapus data user : ") + name + u'?',
                  Box::Icon::Question, Box::Buttons::YesNo) != Box::Answer::Yes)
        return;
    const bool panelOpen = !m_panel->isHidden();
    try {
        ui::BusyCursor busy;
        users::deleteUser(name);
        if (!mdlFIELD::tableHasRows(QStringLiteral("TBLUSER"))) {
            if (panelOpen)
                cancel();
            SHOWTBLGRID();
            return;
        }
    } catch (const db::DbError& error) {
        Box::show(this, QStringLiteral("Error"), QStringLiteral("Proses hapus data gagal !\r\n") + error.description(),
                  Box::Icon::Critical);
        return;
    }
    if (panelOpen && row == m_state.curRow)
        cancel();
    else if (panelOpen && row < m_state.curRow)
        --m_state.curRow;
    const int current = m_grid->currentRow();
    m_grid->removeRow(row);
    m_grid->setRedraw(true);
    m_grid->setCurrentCell(qMin(current, m_grid->rows() - 1), 0);
}

bool formUSER::gridKey(int key)
{
    UserMaintenance::GridAction action = UserMaintenance::GridAction::None;
    try {
        {
            ui::BusyCursor busy;
            action = m_state.actionFor(key, gridName());
        }
        switch (action) {
        case UserMaintenance::GridAction::Edit:
            editRow();
            break;
        case UserMaintenance::GridAction::New:
            newRow();
            break;
        case UserMaintenance::GridAction::Delete:
            HAPUS_DATA();
            ui::sendLeft();
            break;
        case UserMaintenance::GridAction::Rights:
            openForUser(new formACCESS(gridName(), this));
            break;
        case UserMaintenance::GridAction::Finger:
            openForUser(new fingerprint::formREGFINGER(gridName(), this));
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
    {
        ui::BusyCursor busy;
        DISPLAY_DATA();
    }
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
    {
        ui::BusyCursor busy;
        m_state.beginNew(mdlFIELD::tableHasRows(QStringLiteral("TBLUSER")) ? m_grid->rows() : 1);
    }
    m_unchecked.clear();
    m_panel->txtNMUSER->setFocus();
    ui::sendLeft();
}

void formUSER::openForUser(QDialog* screen)
{
    std::unique_ptr<QDialog> owned(screen);
    ui::ModalOpener::exec(owned.get());
}

void formUSER::build()
{
    setObjectName(QStringLiteral("formUSER"));
    setWindowTitle(QStringLiteral("::. Appl Vantora Finance"));
    m_frmGRID = new QFrame(this);
    m_frmGRID->setObjectName(QStringLiteral("frmGRID"));
    m_grid = new ui::FlexGrid(m_frmGRID);
    m_grid->setObjectName(QStringLiteral("FLEX_GRID"));
    m_grid->setCols(3);
    m_grid->setColWidthTwips(0, 4000);
    m_grid->setColWidthTwips(1, 2000);
    m_grid->setColWidthTwips(2, 3000);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int columns = m_grid->columnWidth(0) + m_grid->columnWidth(1) + m_grid->columnWidth(2);
    m_grid->setMinimumSize(columns + m_grid->verticalScrollBar()->sizeHint().width() + 2 * m_grid->frameWidth(), 360);
    auto* hint = new QLabel(QStringLiteral(" F1: Acces Program     F2 :  Register Finger"), m_frmGRID);
    auto* gridLayout = new QVBoxLayout(m_frmGRID);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(m_grid, 1);
    gridLayout->addWidget(hint);

    m_panel = new users::UserPanel(this);
    // The panel keeps its place while hidden, so the window does not change size as it opens and closes.
    ui::reserveSpaceWhenHidden(m_panel);
    m_panel->hide();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_frmGRID, 1);
    layout->addWidget(m_panel);
    m_grid->installEventFilter(this);
    ui::pressFocusedButtonOnEnter(this);
    ui::fixWindowSize(this);
}

void formUSER::connectPanel()
{
    users::UserPanel* p = m_panel;
    for (QLineEdit* field : {p->txtNMUSER, p->txtNMKOMPUTER, p->txtIPKOMPUTER, p->txtSHARE, p->txtKODECAB})
        upperCaseAsTyped(field);
    for (QLineEdit* field : {p->txtNMUSER, p->txtPASSWORD, p->txtNMKOMPUTER, p->txtIPKOMPUTER, p->txtSHARE})
        ui::EnterAsTab::install(field);
    for (QLineEdit* field : {p->txtNMUSER, p->txtPASSWORD, p->txtSHARE, p->txtKODECAB}) {
        field->installEventFilter(this);
        // A text the operator (or a lookup) put in waits for its check; the check's own changes do not.
        connect(field, &QLineEdit::textChanged, this, [this, field] {
            if (!m_checking)
                m_unchecked.insert(field);
        });
    }
    for (size_t i = 0; i < p->optLEVEL.size(); ++i)
        connect(p->optLEVEL[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                m_state.newLevel = static_cast<int>(i);
        });
    for (size_t i = 0; i < p->optPROGRAM.size(); ++i)
        connect(p->optPROGRAM[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                m_state.progCode = users::programCode(static_cast<int>(i));
        });
    connect(p->cmdA, &QPushButton::toggled, this,
            [p](bool shown) { p->txtPASSWORD->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    connect(p->cmdSAVE, &QPushButton::clicked, this, &formUSER::save);
    connect(p->cmdCANCEL, &QPushButton::clicked, this, &formUSER::cancel);
}

bool formUSER::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress)
        return gridKey(static_cast<QKeyEvent*>(event)->key());
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field)
        return QDialog::eventFilter(watched, event);
    if (field == m_panel->txtKODECAB && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            try {
                field->setText(mdlUTILS::lookupCabang(field->text(), this));
            } catch (const db::DbError& error) {
                showError(error.description());
                return true;
            }
            // The leave check runs here: after the browse list the window may not have the focus back yet, and
            // moving the focus of an inactive window sends the field no focus-out.
            if (checkField(field)) {
                m_checking = true; // this move is not a second leave
                focusNextChild();
                m_checking = false;
            }
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Window switches and popups are not the operator leaving the field; Cancel discards the panel unchecked.
        const bool leaving = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (leaving && !m_checking && !m_refocusing && m_panel->isVisible() && focusWidget() != m_panel->cmdCANCEL)
            checkField(field);
    }
    return QDialog::eventFilter(watched, event);
}

// The check on leaving a field; false (message shown, focus sent back) when it failed.
bool formUSER::checkField(QLineEdit* field)
{
    m_checking = true;
    bool ok = true;
    try {
        users::FieldCheck check{field->text(), std::nullopt};
        if (field == m_panel->txtNMUSER) {
            ui::BusyCursor busy;
            check = m_state.checkName(field->text());
        } else if (field == m_panel->txtPASSWORD)
            check = users::UserMaintenance::checkPassword(field->text());
        else if (field == m_panel->txtSHARE)
            check = users::UserMaintenance::checkShare(field->text());
        if (field == m_panel->txtKODECAB) {
            ok = checkBranch();
        } else {
            field->setText(check.text);
            if (check.failed()) {
                refuse(field, *check.message);
                ok = false;
            }
        }
    } catch (const db::DbError& error) {
        showError(error.description());
        ok = false;
    }
    m_checking = false;
    if (ok)
        m_unchecked.remove(field);
    return ok;
}

bool formUSER::checkBranch()
{
    QLineEdit* field = m_panel->txtKODECAB;
    if (field->text().isEmpty())
        return true;
    field->setText(mdlUTILS::lookupCabang(field->text(), this));
    const QString code = field->text();
    m_panel->lblCABANG->setText(users::branchName(code));
    if (users::branchRegistered(code))
        return true;
    m_panel->lblCABANG->clear();
    field->clear();
    refuse(field, QStringLiteral("Kode cabang : ") + code + QStringLiteral(" tidak ada di Register Cabang....!"),
           QStringLiteral("Vantora"));
    return false;
}

void formUSER::refuse(QLineEdit* field, const QString& message, const QString& title)
{
    Box::show(this, title, message, Box::Icon::Information);
    // The focus goes back once the change that took it away has finished.
    m_refocusPending = true;
    QTimer::singleShot(0, field, [this, field] {
        m_refocusPending = false;
        // Taking the focus back is not the operator leaving the other field.
        m_refocusing = true;
        field->setFocus();
        m_refocusing = false;
    });
}

void formUSER::save()
{
    // A click that took the focus from a field whose check has just failed does not save.
    if (m_refocusPending)
        return;
    // Save through its shortcut leaves the focus where it was, so that field's check runs here.
    auto* focused = qobject_cast<QLineEdit*>(focusWidget());
    if (focused && focused->parentWidget() == m_panel && !checkField(focused))
        return;
    // However a value arrived, nothing is saved before its field's check has passed on it.
    for (QLineEdit* field : {m_panel->txtNMUSER, m_panel->txtPASSWORD, m_panel->txtSHARE, m_panel->txtKODECAB}) {
        if (m_unchecked.contains(field) && !checkField(field))
            return;
    }
    users::PanelValues values{m_panel->txtNMUSER->text(), m_panel->txtPASSWORD->text(), m_panel->checkedLevel() >= 0,
                              m_panel->txtSHARE->text(),  m_panel->txtKODECAB->text(),  m_panel->checkedProgram() >= 0};
    users::SaveResult result;
    {
        ui::BusyCursor busy;
        result = m_state.save(values);
    }
    if (result.refused) {
        Box::show(this, QStringLiteral("Info"), result.refused->message, Box::Icon::Information);
        if (auto* target = findChild<QWidget*>(result.refused->focus))
            target->setFocus();
        return;
    }
    if (result.error) {
        Box::show(this, QStringLiteral("Error"), QStringLiteral("Proses simpan data gagal !\r\n") + *result.error,
                  Box::Icon::Critical);
        return;
    }
    const int row = m_state.curRow;
    if (result.inserted)
        m_grid->setRows(row + 1);
    m_grid->setTextMatrix(row, 0, result.row.name);
    m_grid->setTextMatrix(row, 1, result.row.levelName);
    m_grid->setTextMatrix(row, 2, result.row.branch);
    m_grid->setCurrentCell(row, 0);
    cancel();
}

void formUSER::cancel()
{
    m_frmGRID->setEnabled(true);
    m_panel->hide();
    m_grid->setFocus();
    ui::sendLeft();
}

void formUSER::keyPressEvent(QKeyEvent* event)
{
    // The screen closes by its close box only; Escape does nothing.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void formUSER::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        screenparts::placeOneThirdDown(this);
    }
}

void formUSER::showError(const QString& text)
{
    Box::show(this, QStringLiteral("Error"), text, Box::Icon::Critical);
}

QString formUSER::gridName() const
{
    // With no data row there is no current row; the header caption is never a user's name.
    if (m_grid->currentRow() < m_grid->fixedRows())
        return {};
    return m_grid->textMatrix(m_grid->currentRow(), 0).trimmed();
}

} // namespace gp::users
