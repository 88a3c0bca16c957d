#include "core/db/WriteTransaction.h"

#include "core/db/Dialect.h"
#include "core/db/Query.h"
#include "core/settings/ProgramOptions.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <optional>

namespace gp::db {
namespace {

// A number for `name` that every station computes alike (unlike qHash, which is seeded per process).
qint32 nameNumber(const QString& name)
{
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
    return qFromBigEndian<qint32>(digest.constData());
}

// The end of the lock waits of the write transaction running on this thread, if any.
thread_local const QDeadlineTimer* t_lockWaitsEnd = nullptr;

class LockWaitBudget
{
public:
    LockWaitBudget() : m_end(settings::databaseTimeoutMs()), m_outer(t_lockWaitsEnd)
    {
        if (!m_outer)
            t_lockWaitsEnd = &m_end;
    }
    ~LockWaitBudget()
    {
        if (!m_outer)
            t_lockWaitsEnd = nullptr;
    }
    LockWaitBudget(const LockWaitBudget&) = delete;
    LockWaitBudget& operator=(const LockWaitBudget&) = delete;

private:
    QDeadlineTimer m_end;
    const QDeadlineTimer* m_outer;
};

// Limits the transaction's next lock waits to what is left of its budget (1 ms once it is spent:
// a free lock is still taken, a held one fails at once).
void limitLockWaits(const QSqlDatabase& db)
{
    if (!t_lockWaitsEnd)
        return;
    const qint64 left = std::max<qint64>(1, t_lockWaitsEnd->remainingTime());
    const QString sql = dialectFor(db).transactionLockWaitSql(int(std::min<qint64>(left, INT_MAX)));
    if (!sql.isEmpty())
        execute(sql, {}, db);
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
    if (sql.isEmpty())
        return;
    limitLockWaits(db);
    execute(sql, {space, nameNumber(name)}, db);
    limitLockWaits(db);
}

void runWriteTransaction(const QSqlDatabase& db, const std::function<void()>& work)
{
    // Only the backends that hold names wait for more than one lock in turn (holdName).
    std::optional<LockWaitBudget> budget;
    if (!dialectFor(db).nameLockSql().isEmpty())
        budget.emplace();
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
