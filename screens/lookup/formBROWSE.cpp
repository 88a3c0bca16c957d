/*
 * Fills a two-column grid from a statement, moves to the matching row as text is typed, and hands
 * back the code of the row taken. The records live in m_list and the grid is redrawn from it after
 * loading and after a sort, so a row number means the same record in both, with row 0 holding the
 * headers. Double click, OK and Enter in the grid end in takeChoice, while Escape or closing the
 * window ends in reject. Call load before each showing, because it clears the previous result.
 */
#include "screens/lookup/formBROWSE.h"

#include "core/db/Query.h"
#include "ui/EnterAsTab.h"
#include "ui/FixedWindowSize.h"
#include "ui/FlexGrid.h"
#include "ui/UpperCaseTyping.h"

#include <QFont>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

namespace gp::lookup {

namespace {

constexpr int kCodeWidthTwips = 1150;
constexpr int kDescriptionWidthTwips = 4700;

} // namespace

formBROWSE::formBROWSE(QWidget* parent)
    : QDialog(parent), m_title(new QLabel(this)), m_grid(new ui::FlexGrid(this)), m_target1(new QLineEdit(this)),
      m_target2(new QLineEdit(this)), m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("formBROWSE"));
    setWindowTitle(QStringLiteral("::. appl VANTORA FINANCE"));
    m_title->setObjectName(QStringLiteral("TITLE"));
    m_grid->setObjectName(QStringLiteral("FLEXI"));
    m_target1->setObjectName(QStringLiteral("txt_TARGET1"));
    m_target2->setObjectName(QStringLiteral("txt_TARGET2"));
    m_ok->setObjectName(QStringLiteral("cmdOK"));

    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    m_title->setFont(titleFont);

    m_grid->setCols(2);
    m_grid->setColWidthTwips(0, kCodeWidthTwips);
    m_grid->setColWidthTwips(1, kDescriptionWidthTwips);
    const int columnsWidth = m_grid->columnWidth(0) + m_grid->columnWidth(1);
    // Room for the vertical scroll bar and both frame edges is added to the two columns, because
    // the horizontal bar is turned off and a column cut off at the right could not be scrolled
    // into view.
    m_grid->setMinimumSize(columnsWidth + m_grid->verticalScrollBar()->sizeHint().width() + 2 * m_grid->frameWidth(),
                           320);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_target1->setFixedWidth(m_grid->columnWidth(0));

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_title, 0, 0, 1, 2);
    layout->addWidget(m_target1, 1, 0);
    layout->addWidget(m_target2, 1, 1);
    layout->addWidget(m_grid, 2, 0, 1, 2);
    layout->addWidget(m_ok, 3, 1, Qt::AlignRight);
    layout->setColumnStretch(1, 1);
    setTabOrder(m_target1, m_target2);
    setTabOrder(m_target2, m_grid);
    setTabOrder(m_grid, m_ok);

    upperCaseAsTyped(m_target1);
    upperCaseAsTyped(m_target2);
    connect(m_target1, &QLineEdit::textChanged, this, [this](const QString& t) { search(0, t); });
    connect(m_target2, &QLineEdit::textChanged, this, [this](const QString& t) { search(1, t); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { takeChoice(); });
    connect(m_ok, &QPushButton::clicked, this, &formBROWSE::takeChoice);
    // Keeps OK from acting as the dialog's default button while the focus is elsewhere, so Enter
    // is left to the event filter.
    m_ok->setAutoDefault(false);

    // Up and Down are handled by the form before the focused control sees them.
    for (QWidget* w : {static_cast<QWidget*>(m_grid), static_cast<QWidget*>(m_target1),
                       static_cast<QWidget*>(m_target2), static_cast<QWidget*>(m_ok)})
        w->installEventFilter(this);
    // Mouse events of an item view arrive at its viewport, so a filter on the grid alone would not
    // see clicks on the header row.
    m_grid->viewport()->installEventFilter(this);
    ui::pressFocusedButtonOnEnter(this);
    ui::fixWindowSize(this);
}

void formBROWSE::load()
{
    m_chosen = false;
    BROWSE_RESULT.clear();
    m_title->setText(BROWSE_TITLE);
    SHOWTBLGRID();
}

void formBROWSE::TBLGRID()
{
    m_grid->clearGrid();
    m_grid->setRows(2);
    m_grid->setTextMatrix(0, 0, m_list.header(0));
    m_grid->setTextMatrix(0, 1, m_list.header(1));
    m_grid->setCurrentCell(0, 0);
}

// Reads all rows into a local vector before touching m_list, so a failing statement leaves the
// previous list in place. Redrawing is switched back on before the exception goes on to the
// caller.
void formBROWSE::SHOWTBLGRID()
{
    m_grid->setRedraw(false);
    std::vector<BrowseList::Row> rows;
    try {
        QSqlQuery query = db::execute(BROWSE_SQL.sql, BROWSE_SQL.params);
        while (query.next())
            rows.push_back({query.value(0).toString(), query.value(1).toString()});
    } catch (...) {
        m_grid->setRedraw(true);
        throw;
    }
    m_list = BrowseList();
    m_list.setRows(std::move(rows));
    render();
    // The row number that render keeps belongs to the previous list, so a fresh one starts at its
    // first record.
    m_grid->setCurrentCell(1, 0);
    m_grid->setRedraw(true);
}

void formBROWSE::render()
{
    // Taken before TBLGRID, which moves the current cell to row 0. The row number is kept, not the
    // record: after a sort the same position is current, and with 5 rows a kept 7 becomes 4.
    const int current = m_grid->currentRow();
    TBLGRID();
    m_grid->setRows(m_list.rowCount());
    QFont bold = m_grid->font();
    bold.setBold(true);
    for (int c = 0; c < 2; ++c) {
        m_grid->setTextMatrix(0, c, m_list.header(c));
        m_grid->item(0, c)->setFont(bold);
        m_grid->setCellBackground(0, c, m_grid->palette().color(QPalette::Button));
    }
    for (int r = 1; r < m_list.rowCount(); ++r) {
        m_grid->setTextMatrix(r, 0, m_list.cell(r, 0));
        m_grid->setTextMatrix(r, 1, m_list.cell(r, 1));
        ui::paintGridRow(m_grid, r);
    }
    m_grid->setCurrentCell(qBound(0, current, m_list.rowCount() - 1), 0);
}

void formBROWSE::search(int column, const QString& typed)
{
    // Row 0 is the header, so only a higher number counts as a match; otherwise the current row
    // stays where it is.
    const int row = m_list.find(column, typed);
    if (row > 0)
        showRow(row);
}

void formBROWSE::enterInSearch(int column, const QString& typed)
{
    if (m_list.matchCount(column, typed) == 1) {
        showRow(m_list.find(column, typed));
        takeChoice();
        return;
    }
    m_grid->setFocus(Qt::TabFocusReason);
}

void formBROWSE::showRow(int row)
{
    m_grid->setCurrentCell(row, 0);
    m_grid->selectRow(row);
    m_grid->scrollToItem(m_grid->item(row, 0), QAbstractItemView::PositionAtTop);
}

void formBROWSE::takeChoice()
{
    // Set before closing, so that reject cannot replace the result with "cancel".
    m_chosen = true;
    BROWSE_RESULT = m_list.choose(m_grid->currentRow());
    done(QDialog::Accepted);
}

void formBROWSE::reject()
{
    if (!m_chosen)
        BROWSE_RESULT = QStringLiteral("cancel");
    QDialog::reject();
}

bool formBROWSE::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid() && index.row() == 0) {
            m_list.sortBy(index.column());
            render();
        }
        // The release is passed on so that the grid can finish its own mouse handling.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const int row = m_grid->currentRow();
    if (key == Qt::Key_Down) {
        // With 5 rows the last index is 4, so Down stops there, and Up stops at 1, short of the
        // header. The key is consumed at the ends too, so the focused control does not act on it.
        if (row < m_grid->rows() - 1)
            showRow(row + 1);
        return true;
    }
    if (key == Qt::Key_Up) {
        if (row > 1)
            showRow(row - 1);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (watched == m_grid) {
            takeChoice();
            return true;
        }
        if (watched == m_target1 || watched == m_target2) {
            const int column = watched == m_target1 ? 0 : 1;
            enterInSearch(column, static_cast<QLineEdit*>(watched)->text());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace gp::lookup
