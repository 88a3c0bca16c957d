#include "core/db/ConnectTimeouts.h"

#include <QStringList>

#include <algorithm>

namespace gp::db {

int timeoutSeconds(int milliseconds)
{
    return std::max(1, (milliseconds + 999) / 1000);
}

QString connectTimeoutOptions(const QString& driverName, int timeoutMs, int loginMs)
{
    const int seconds = timeoutSeconds(timeoutMs);
    const int loginSeconds = timeoutSeconds(loginMs);
    if (driverName == QLatin1String("QPSQL")) {
        // An idle session is probed every second, so a link that went down is found within the
        // timeout; a probe or a statement the server never acknowledges ends it at the timeout.
        return QStringList{QStringLiteral("connect_timeout=%1").arg(std::max(kShortestLoginSeconds, loginSeconds)),
                           QStringLiteral("keepalives=1"),
                           QStringLiteral("keepalives_idle=1"),
                           QStringLiteral("keepalives_interval=1"),
                           QStringLiteral("keepalives_count=%1").arg(std::max(1, seconds - 1)),
                           QStringLiteral("tcp_user_timeout=%1").arg(timeoutMs)}
            .join(QLatin1Char(';'));
    }
    if (driverName == QLatin1String("QODBC"))
        return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%2")
            .arg(loginSeconds)
            .arg(seconds);
    return QString();
}

namespace {

bool isFreeTds(const QString& driver)
{
    return driver.compare(QLatin1String("FreeTDS"), Qt::CaseInsensitive) == 0;
}

// After its timeout FreeTDS cancels the statement and waits as long again for the server to
// confirm: a server that does not answer at all costs twice the timeout.
int freeTdsQueryTimeoutSeconds(int milliseconds)
{
    return std::max(1, milliseconds / 2000);
}

} // namespace

QString odbcQueryTimeout(const QString& driver, int milliseconds)
{
    if (!isFreeTds(driver))
        return QString();
    return QStringLiteral("Timeout=%1;").arg(freeTdsQueryTimeoutSeconds(milliseconds));
}

qint64 odbcNoAnswerMs(const QString& driver, int milliseconds)
{
    if (!isFreeTds(driver))
        return 0;
    return qint64(freeTdsQueryTimeoutSeconds(milliseconds)) * 1500;
}

} // namespace gp::db
