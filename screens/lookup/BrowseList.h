#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace gp::lookup {

// What the browse screen shows and how it reacts: the rows of codes and descriptions, the header captions with the
// sort markers, the search and the choice. Row numbers are the grid's: 0 is the header, data starts at 1.
class BrowseList
{
public:
    struct Row {
        QString code;
        QString description;
    };

    BrowseList();

    // A list with no data still shows one empty row, as the grid always has a row under its header.
    void setRows(std::vector<Row> rows);
    int rowCount() const { return static_cast<int>(m_rows.size()) + 1; }
    QString cell(int row, int column) const;
    QString header(int column) const { return m_headers.value(column); }

    // Sorting by the column last sorted flips the order; another column starts ascending.
    void sortBy(int column);
    bool ascending() const { return m_ascending; }

    // The first data row whose upper-cased cell in `column` matches the typed text followed by "*", or -1.
    int find(int column, const QString& typed) const;
    // How many rows of data (the empty row of an empty list is none) match as find() matches.
    int matchCount(int column, const QString& typed) const;

    // What choosing `row` returns: "" for the header row, else the code cell.
    QString choose(int row) const;

    static constexpr int CodeColumn = 0;
    static constexpr int DescriptionColumn = 1;

private:
    std::vector<Row> m_rows;
    QStringList m_headers;
    bool m_placeholderOnly = false;
    int m_sortColumn = -1;
    bool m_ascending = true;
};

} // namespace gp::lookup
