#pragma once
// GENERATE and DAFTARAO have no key column, yet the issuing flow updates only "the first row" that
// matches: without a key, rows alike can exist, and one write must change one row. Each backend
// names one row its own way.

#include <QSqlDatabase>
#include <QString>

namespace gp::station {

// "UPDATE <table> SET <assignments> ..." limited to the first row (in server order) that
// satisfies `condition`. The statement's parameters are those of `assignments`, then those of
// `condition`. Table, assignments and condition are our own SQL text, never input.
QString updateFirstRowSql(const QSqlDatabase& db, const QString& table, const QString& assignments,
                          const QString& condition);

} // namespace gp::station
