#pragma once

#include "users/UserMaintenance.h"

#include <QDialog>
#include <QSet>

class QFrame;
class QLineEdit;

namespace gp::ui {
class FlexGrid;
}

namespace gp::users {

class UserPanel;

// User maintenance: the users of the finance applications (TBLUSER) in a grid, with an edit panel. The operator's
// level is gLevel, read when the screen is made; from the grid, F1 opens the rights and F2 the fingerprint enrolment
// of the selected user.
//
//   formUSER screen(parent);
//   ui::ModalOpener::exec(&screen);
class formUSER : public QDialog
{
    Q_OBJECT
public:
    explicit formUSER(QWidget* parent = nullptr);

    // The procedures below keep the names of the finance applications' user screen.
    // Fills the grid again from TBLUSER, first row current.
    void SHOWTBLGRID();

    const users::UserMaintenance& state() const { return m_state; }
    ui::FlexGrid* grid() const { return m_grid; }
    users::UserPanel* panel() const { return m_panel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Empties the grid to its header row.
    void TBLGRID();
    // Empties the edit panel and its state for a new user.
    void Clear_Text();
    // Shows the grid's current user in the edit panel.
    void DISPLAY_DATA();
    // Deletes the grid's current user after the operator confirms.
    void HAPUS_DATA();
    // Enables only the level options the operator may choose (UserMaintenance::levelOptions).
    void LEVELOFF();
    void build();
    void connectPanel();
    bool gridKey(int key);
    void editRow();
    void newRow();
    void openForUser(QDialog* screen);
    bool checkField(QLineEdit* field);
    bool checkBranch();
    void refuse(QLineEdit* field, const QString& message, const QString& title = QStringLiteral("Info"));
    void save();
    void cancel();
    void showError(const QString& text);
    QString gridName() const;

    users::UserMaintenance m_state;
    QFrame* m_frmGRID = nullptr;
    ui::FlexGrid* m_grid = nullptr;
    users::UserPanel* m_panel = nullptr;
    QSet<QLineEdit*> m_unchecked; // fields whose text has changed since their check last passed
    bool m_checking = false;
    bool m_refocusPending = false;
    bool m_refocusing = false;
    bool m_placed = false;
};

} // namespace gp::users
