#include "ui/FlexGrid.h"

#include <QHeaderView>

namespace gp::ui {

FlexGrid::FlexGrid(QWidget* parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
}

void FlexGrid::setRows(int n)
{
    setRowCount(qMax(0, n));
}

void FlexGrid::setCols(int n)
{
    setColumnCount(qMax(0, n));
}

QTableWidgetItem* FlexGrid::cell(int r, int c)
{
    if (r < 0 || c < 0 || r >= rowCount() || c >= columnCount())
        return nullptr;
    QTableWidgetItem* it = item(r, c);
    if (!it) {
        it = new QTableWidgetItem;
        if (r < kFixedRows)
            markFixed(it);
        setItem(r, c, it);
    }
    return it;
}

// A header cell can be neither selected nor made current by the view's own keys, clicks and double clicks (which
// skip cells that are not enabled); its text keeps the normal colour instead of the disabled one.
void FlexGrid::markFixed(QTableWidgetItem* it) const
{
    it->setFlags(Qt::NoItemFlags);
    it->setForeground(palette().color(QPalette::Text));
}

void FlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableWidget::currentChanged(current, previous);
    // What the view does not refuse by itself (code setting the cell, rows removed under it) is moved down to the
    // first data row, or to no cell at all when there is none.
    if (current.isValid() && current.row() < kFixedRows) {
        if (kFixedRows < rowCount())
            setCurrentCell(kFixedRows, current.column());
        else
            setCurrentIndex(QModelIndex());
    }
}

QString FlexGrid::textMatrix(int r, int c) const
{
    const QTableWidgetItem* it = item(r, c);
    return it ? it->text() : QString();
}

void FlexGrid::setTextMatrix(int r, int c, const QString& text)
{
    if (QTableWidgetItem* it = cell(r, c))
        it->setText(text);
}

int FlexGrid::row() const
{
    return qMax(0, currentRow());
}

int FlexGrid::col() const
{
    return qMax(0, currentColumn());
}

void FlexGrid::setColWidthTwips(int c, int twips)
{
    setColumnWidth(c, twips / 15);
}

void FlexGrid::clearGrid()
{
    clearContents();
    setRowCount(0);
}

void FlexGrid::setRedraw(bool on)
{
    setUpdatesEnabled(on);
    if (on)
        viewport()->update();
}

QColor FlexGrid::cellBackground(int r, int c) const
{
    const QTableWidgetItem* it = item(r, c);
    return it ? it->background().color() : QColor();
}

void FlexGrid::setCellBackground(int r, int c, const QColor& color)
{
    if (QTableWidgetItem* it = cell(r, c))
        it->setBackground(color);
}

void paintGridRow(FlexGrid* grid, int row)
{
    if (!grid || row < 0 || row >= grid->rows())
        return;
    const QColor color = (row % 2 == 1) ? QColor(0xFF, 0xFF, 0xFF) : grid->palette().color(QPalette::Button);
    for (int c = 0; c < grid->cols(); ++c) {
        grid->setCurrentCell(row, c);
        grid->setCellBackground(row, c, color);
    }
    grid->setCurrentCell(row, 0);
}

} // namespace gp::ui
