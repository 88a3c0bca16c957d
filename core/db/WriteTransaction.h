#pragma once
// A write that checks the database and then writes, done so that what was checked still holds
// when the write commits although other stations (and the finance applications) write the same
// tables: the check reads through Dialect::lockedSelect, holdName() holds what may not exist
// yet, and a conditional write checks its row count. When the work still loses a race it runs
// again from the start, a bounded number of times; the caller then sees a failure, never a
// write that did not happen.

#include "core/db/DbError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>

namespace gp::db {

// Another session changed or removed the row a write was meant for between the check and the write.
class LostRace : public DbError
{
public:
    using DbError::DbError;
};

// Times the work of runWriteTransaction runs at most.
inline constexpr int kWriteAttempts = 3;

// Raises LostRace when the write `query` just executed changed no row. (A driver that cannot
// tell reports -1; a trigger of the finance applications may add its own rows to the count.)
void requireRowWritten(const QSqlQuery& query);

// Holds `name` of lock space `space` until the transaction ends, where the backend needs it
// (Dialect::nameLockSql): two sessions holding the same name run one after the other. The name
// is reduced to a number; two names that share one only wait for each other. Inside
// runWriteTransaction the waits for the name and for the locks after it share one database
// timeout: a station queued behind another that waits for a held row gives up when its own
// time is up, not one timeout later.
void holdName(const QSqlDatabase& db, int space, const QString& name);

// Runs `work` in one Transaction on `db` and commits it. When the work loses a race (LostRace,
// or the server rolled it back as a deadlock victim or a serialisation failure) it is rolled
// back and run again, kWriteAttempts times in all. The last such failure, and any other failure
// at once, is raised with nothing of the work written. A lock wait that ran out is not run again.
void runWriteTransaction(const QSqlDatabase& db, const std::function<void()>& work);

} // namespace gp::db
