#pragma once

#include "screens/lookup/BrowseList.h"
#include "screens/lookup/BrowseQuery.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gp::ui {
class FlexGrid;
}

namespace gp::lookup {

// Modal pick list of codes and descriptions with incremental search and column sorting. The caller sets
// BROWSE_TITLE and BROWSE_SQL, calls load() (a failing statement raises db::DbError), shows the form and reads
// BROWSE_RESULT: the chosen code, "" for the header row, or "cancel" when it was closed without a choice.
class formBROWSE : public QDialog
{
    Q_OBJECT
public:
    explicit formBROWSE(QWidget* parent = nullptr);

    QString BROWSE_TITLE;
    BrowseQuery BROWSE_SQL;
    QString BROWSE_RESULT;

    void load();
    // TBLGRID and SHOWTBLGRID keep the finance applications' names: the grid emptied to its header row, and
    // filled from BROWSE_SQL.
    void TBLGRID();
    void SHOWTBLGRID();

    ui::FlexGrid* grid() const { return m_grid; }

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void search(int column, const QString& typed);
    // Enter in a search box: the one row left is chosen; otherwise the grid takes the focus.
    void enterInSearch(int column, const QString& typed);
    void showRow(int row);
    void takeChoice();

    QLabel* m_title;
    ui::FlexGrid* m_grid;
    QLineEdit* m_target1;
    QLineEdit* m_target2;
    QPushButton* m_ok;
    BrowseList m_list;
    bool m_chosen = false;
};

} // namespace gp::lookup
