#include "core/db/DbError.h"

#include "util/Log.h"

#include <QSqlError>

namespace gp::db {
namespace {

thread_local int probesRunning = 0;

QString textOf(const QSqlError& error)
{
    // The driver part carries the server's own message; the database part adds the
    // driver's native codes. Either may be empty depending on the driver.
    const QString db = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (db.isEmpty())
        return driver;
    if (driver.isEmpty() || db.contains(driver))
        return db;
    return driver + QStringLiteral(": ") + db;
}

} // namespace

DbError::DbError(const QString& driverText, const QString& statement, bool connectionLost)
    : std::runtime_error((driverText + QStringLiteral(" [") + statement + QLatin1Char(']')).toStdString()),
      m_driverText(driverText), m_statement(statement), m_connectionLost(connectionLost)
{
    // Every failed statement, whoever catches it; statements carry no values (they are bound parameters).
    if (probesRunning == 0)
        log();
}

void DbError::log() const
{
    gp::log::failure(QStringLiteral("database: ") + QString::fromStdString(what()));
}

UnloggedProbe::UnloggedProbe()
{
    ++probesRunning;
}

UnloggedProbe::~UnloggedProbe()
{
    --probesRunning;
}

DbError::DbError(const QSqlError& error, const QString& statement, bool connectionLost)
    : DbError(textOf(error), statement, connectionLost)
{
    m_nativeCode = error.nativeErrorCode();
}

} // namespace gp::db
