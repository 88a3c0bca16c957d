#include "core/db/ConnectionLoss.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QString>
#include <QStringList>

namespace gp::db {
namespace {

// SQL Server and FreeTDS numbers for a link that broke under a statement: 20004 read failed,
// 20006 write failed, 20009 server unreachable, 20017 unexpected end of data, 20047 dead
// connection; 233, 10053, 10054 and 64 are the named-pipe and socket resets of the Windows
// client. A timeout (20003, -2) is no loss: the connection still stands.
const QStringList kSqlServerLinkCodes = {QStringLiteral("20004"), QStringLiteral("20006"), QStringLiteral("20009"),
                                         QStringLiteral("20017"), QStringLiteral("20047"), QStringLiteral("233"),
                                         QStringLiteral("10053"), QStringLiteral("10054"), QStringLiteral("64")};

const QStringList kServerGoingAway = {QStringLiteral("57P01"), QStringLiteral("57P02"), QStringLiteral("57P03")};

bool isSqlState(const QString& code)
{
    return code.size() == 5;
}

bool isLinkCode(const QString& code, const QString& driverName)
{
    const bool postgres = driverName == QLatin1String("QPSQL");
    const bool odbc = driverName == QLatin1String("QODBC");
    if (!postgres && !odbc)
        return false;
    if (isSqlState(code) && code.startsWith(QLatin1String("08")))
        return true;
    if (postgres)
        return kServerGoingAway.contains(code);
    return kSqlServerLinkCodes.contains(code);
}

} // namespace

bool isConnectionLossCode(const QString& nativeCode, const QString& driverName)
{
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    const QStringList codes = nativeCode.split(separators, Qt::SkipEmptyParts);
    for (const QString& code : codes) {
        if (isLinkCode(code.toUpper(), driverName))
            return true;
    }
    return false;
}

bool isConnectionLoss(const QSqlError& error, const QString& driverName)
{
    if (driverName == QLatin1String("QSQLITE"))
        return false;
    return error.type() == QSqlError::ConnectionError || isConnectionLossCode(error.nativeErrorCode(), driverName);
}

} // namespace gp::db
