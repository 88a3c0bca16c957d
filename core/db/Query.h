#pragma once
// Checked database calls. Every prepare / exec / commit is checked and a failure raises
// DbError with the driver's text and the statement. Values always travel as bound
// parameters ('?' placeholders, in order); only our own table and column names are ever
// part of the SQL text.

#include "core/db/DbError.h"
#include "core/db/SharedConnection.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace gp::db {

// Prepares `sql` (forward-only) and binds `params`.
QSqlQuery prepare(const QString& sql, const QVariantList& params = {}, const QSqlDatabase& db = gConn());
// prepare + exec (without parameters the text runs directly). For a SELECT, walk the result with next().
QSqlQuery execute(const QString& sql, const QVariantList& params = {}, const QSqlDatabase& db = gConn());
// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QString& sql, const QVariantList& params = {}, const QSqlDatabase& db = gConn());

// Raises DbError unless `name` is a plain identifier (letters, digits, '_'): the guard for
// helpers that put a table or column name into SQL text.
void requireIdentifier(const QString& name);

// Writes of several statements: rolls back on destruction unless commit() ran. On SQLite it
// takes the database's write lock at BEGIN (waiting up to the busy timeout for it), so what the
// transaction reads stays as read until it ends.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase& db = gConn());
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

} // namespace gp::db
