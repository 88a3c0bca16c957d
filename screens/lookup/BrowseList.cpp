/*
 * Holds the browse rows in memory and answers by grid row number. Sorting reorders the rows
 * themselves, so a row number found earlier may mean another row afterwards. Searching reads
 * through cell(), and so follows the current order.
 */
#include "screens/lookup/BrowseList.h"

#include "screens/lookup/LikePattern.h"

#include <algorithm>

namespace gp::lookup {

namespace {

const QStringList kHeaders = {QStringLiteral("KODE"), QStringLiteral("KETERANGAN")};

// The grid's generic sort: numbers by value when both cells are numbers, otherwise as text.
bool genericLess(const QString& a, const QString& b)
{
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.trimmed().toDouble(&aNumber);
    const double y = b.trimmed().toDouble(&bNumber);
    // "9" comes before "10" by value, but "10A" comes before "9" because one side is no number.
    if (aNumber && bNumber)
        return x < y;
    return a < b;
}

} // namespace

BrowseList::BrowseList() : m_headers(kHeaders)
{
}

void BrowseList::setRows(std::vector<Row> rows)
{
    m_rows = std::move(rows);
    // Must be noted before the empty row is added, since m_rows is never empty after that;
    // matchCount() relies on it.
    m_placeholderOnly = m_rows.empty();
    if (m_placeholderOnly)
        m_rows.push_back({});
}

QString BrowseList::cell(int row, int column) const
{
    if (row == 0)
        return header(column);
    if (row < 1 || row >= rowCount())
        return {};
    const Row& r = m_rows[static_cast<size_t>(row - 1)];
    return column == CodeColumn ? r.code : column == DescriptionColumn ? r.description : QString();
}

void BrowseList::sortBy(int column)
{
    if (column != CodeColumn && column != DescriptionColumn)
        return;
    // Needs the previous m_sortColumn, so it runs before the assignment below.
    m_ascending = column == m_sortColumn ? !m_ascending : true;
    m_sortColumn = column;
    const auto key = [column](const Row& r) { return column == CodeColumn ? r.code : r.description; };
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
        // Descending swaps the arguments instead of negating the result, which would call equal
        // rows less than each other and break the sort's ordering rule.
        return m_ascending ? genericLess(key(a), key(b)) : genericLess(key(b), key(a));
    });
    m_headers = kHeaders;
    m_headers[column] = (m_ascending ? QStringLiteral("> ") : QStringLiteral("< ")) + kHeaders[column];
}

int BrowseList::find(int column, const QString& typed) const
{
    const LikePattern pattern(typed + u'*');
    // Only the cell is upper-cased, so the typed text must arrive in upper case. Empty text
    // becomes "*" and finds row 1, even the placeholder.
    for (int row = 1; row < rowCount(); ++row) {
        if (pattern.matches(cell(row, column).toUpper()))
            return row;
    }
    return -1;
}

int BrowseList::matchCount(int column, const QString& typed) const
{
    if (m_placeholderOnly)
        return 0;
    const LikePattern pattern(typed + u'*');
    int count = 0;
    for (int row = 1; row < rowCount(); ++row) {
        if (pattern.matches(cell(row, column).toUpper()))
            ++count;
    }
    return count;
}

QString BrowseList::choose(int row) const
{
    return row <= 0 ? QString() : cell(row, CodeColumn);
}

} // namespace gp::lookup
