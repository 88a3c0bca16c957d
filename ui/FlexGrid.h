#pragma once
// The grid of the lookup and user screens, counted as the screens' row logic expects: row 0 is the
// header row and part of the grid (so "rows = 2" means header + one data row), rows and
// columns are counted from 0, and there is one current cell (row(), col()). Cells hold text.
// The header row (fixedRows) is never the current row: neither a key, a click
// nor code puts the current cell there, so nothing can act on a header caption as on data.

#include <QTableWidget>

namespace gp::ui {

class FlexGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);

    int rows() const { return rowCount(); }
    void setRows(int n);
    int cols() const { return columnCount(); }
    void setCols(int n);
    int fixedRows() const { return kFixedRows; }

    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);

    // Current cell.
    int row() const;
    int col() const;

    // Column width in twips (15 twips per pixel at 96 dpi), the unit the screens' layouts are given in.
    void setColWidthTwips(int col, int twips);

    // Removes every row (cell texts and colours go).
    void clearGrid();
    // Suspends / resumes repainting while a screen fills many rows.
    void setRedraw(bool on);

    // Background of one cell (for tests and striping).
    QColor cellBackground(int row, int col) const;
    void setCellBackground(int row, int col, const QColor& color);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    QTableWidgetItem* cell(int row, int col);
    void markFixed(QTableWidgetItem* item) const;

    static constexpr int kFixedRows = 1;
};

// Stripes one row: white for odd row numbers, the button-face colour for even ones; the
// current column is 0 afterwards.
void paintGridRow(FlexGrid* grid, int row);

} // namespace gp::ui
