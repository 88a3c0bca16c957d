#include "core/db/WriteTransaction.h"

#include "core/db/Dialect.h"
#include "core/db/Query.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace gp::db {
namespace {

// A number for `name` that every station computes alike (unlike qHash, which is seeded per process).
qint32 nameNumber(const QString& name)
{
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
    return qFromBigEndian<qint32>(digest.constData());
}

bool lostRace(const QSqlDatabase& db, const DbError& error)
{
    return dynamic_cast<const LostRace*>(&error) || dialectFor(db).isTransientConflict(error.nativeCode());
}

} // namespace

void requireRowWritten(const QSqlQuery& query)
{
    if (query.numRowsAffected() == 0)
        throw LostRace(QStringLiteral("Baris diubah koneksi lain sebelum tertulis"), query.lastQuery());
}

void holdName(const QSqlDatabase& db, int space, const QString& name)
{
    const QString sql = dialectFor(db).nameLockSql();
    if (!sql.isEmpty())
        execute(sql, {space, nameNumber(name)}, db);
}

void runWriteTransaction(const QSqlDatabase& db, const std::function<void()>& work)
{
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction transaction(db);
            work();
            transaction.commit();
            return;
        } catch (const DbError& e) {
            if (attempt >= kWriteAttempts || !lostRace(db, e))
                throw;
        }
    }
}

} // namespace gp::db
