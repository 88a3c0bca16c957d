/*
 * Turns the server setting into a target and builds the SQLite path or ODBC connection string that
 * reaches it. For ODBC, odbcRefusal decides whether a value can be carried, refusalOf adds the
 * name of the setting, and odbcLoginProblem runs that check over the login values.
 * odbcConnectString repeats the checks before it quotes anything, and odbcValue depends on this:
 * its quoting is exact just for values that passed.
 */
#include "core/db/ServerTarget.h"

#include "core/db/DbError.h"

#include <QDir>
#include <QStandardPaths>

#include <utility>

namespace gp::db {

ServerTarget parseServer(const QString& server)
{
    ServerTarget target;
    const QString value = server.trimmed();
    if (value.startsWith(QLatin1String("SQLITE:"), Qt::CaseInsensitive)) {
        target.backend = Backend::Sqlite;
        target.folder = value.mid(7).trimmed();
        return target;
    }
    if (value.startsWith(QLatin1String("PGSQL:"), Qt::CaseInsensitive)) {
        target.backend = Backend::Postgres;
        QString rest = value.mid(6).trimmed();
        target.port = 5432;
        const qsizetype colon = rest.lastIndexOf(u':');
        if (colon >= 0) {
            bool ok = false;
            // The text after the last colon counts as a port only when all of it is a number from
            // 1 to 65535: "PGSQL:db1:6000" gives host db1 and port 6000. Otherwise it stays part
            // of the host and 5432 stands.
            const int port = rest.mid(colon + 1).toInt(&ok);
            if (ok && port > 0 && port < 65536) {
                target.port = port;
                rest.truncate(colon);
            }
        }
        target.host = rest;
        return target;
    }
    target.host = value;
    return target;
}

QString sqliteFile(const QString& folder, const QString& database)
{
    if (database.isEmpty() || database == QLatin1String(".") || database == QLatin1String("..") ||
        database.contains(u'/') || database.contains(u'\\') || database.contains(QChar(u'\0')))
        throw DbError(QStringLiteral("Nama database tidak valid: ") + database, QString());
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/gatepass");
    return QDir(dir).filePath(database + QStringLiteral(".sqlite"));
}

QString odbcRefusal(const QString& value)
{
    if (value.contains(QChar(u'\0')))
        return QStringLiteral("berisi karakter NUL");
    if (value.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        return QStringLiteral("\".dsn\" dibaca driver ODBC sebagai nama file DSN");
#ifndef Q_OS_WIN
    // "a}b" passes and later travels unbraced, and "a;b" passes because braces protect its
    // semicolon. "a}b;c" is refused: unbraced it would end at the semicolon.
    if (value.contains(u'}') && (value.contains(u';') || value.startsWith(u'{')))
        return QStringLiteral("driver ODBC tidak dapat meneruskan \"}\" bersama \";\" atau \"{\" di awal");
#endif
    return QString();
}

namespace {

QString refusalOf(const QString& setting, const QString& value)
{
    const QString refusal = odbcRefusal(value);
    return refusal.isEmpty() ? QString()
                             : QStringLiteral("%1 tidak dapat dipakai untuk SQL Server: %2").arg(setting, refusal);
}

// FreeTDS takes the port as an attribute of its own; the Windows driver reads "HOST,PORT".
std::pair<QString, QString> hostAndPort(const QString& server)
{
#ifndef Q_OS_WIN
    // "HOST,1433" splits into HOST and 1433. A comma in first place is not split off, as no host
    // would remain before it.
    const qsizetype comma = server.lastIndexOf(u',');
    if (comma > 0)
        return {server.left(comma).trimmed(), server.mid(comma + 1).trimmed()};
#endif
    return {server, QString()};
}

QString odbcValue(const QString& value)
{
#ifdef Q_OS_WIN
    // The Windows driver manager and SQL Server driver follow the ODBC grammar: "}}" is "}".
    QString escaped = value;
    // Doubling keeps a brace inside the value from closing it: "a}b" is written as "{a}}b}".
    escaped.replace(u'}', QStringLiteral("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
#else
    // Braces would be read two ways (see odbcRefusal); unbraced, both read up to the ';'.
    if (value.contains(u'}'))
        return value;
    return QLatin1Char('{') + value + QLatin1Char('}');
#endif
}

} // namespace

QString odbcLoginProblem(const QString& server, const QString& database, const QString& user, const QString& password)
{
    const auto [host, port] = hostAndPort(server);
    // Host and port are tested apart because each is quoted as a value of its own, yet both carry
    // the name of the setting they were typed in. The order here decides which problem is reported
    // when several values are refused.
    const std::pair<QString, QString> values[] = {{QStringLiteral("SQL Server"), host},
                                                  {QStringLiteral("SQL Server"), port},
                                                  {QStringLiteral("Nama DataBase"), database},
                                                  {QStringLiteral("Login ID"), user},
                                                  {QStringLiteral("Password"), password}};
    for (const auto& [setting, value] : values) {
        const QString problem = refusalOf(setting, value);
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

QString odbcConnectString(const QString& driver, const QString& server, const QString& database, const QString& user,
                          const QString& password)
{
    // The driver name is not among the values odbcLoginProblem sees, so it is checked here, ahead
    // of them.
    QString problem = refusalOf(QStringLiteral("Driver ODBC"), driver);
    if (problem.isEmpty())
        problem = odbcLoginProblem(server, database, user, password);
    if (!problem.isEmpty())
        throw DbError(problem, QString());
    const auto [host, port] = hostAndPort(server);
    // With driver FreeTDS and server "HOST,1433", split off Windows, the string begins
    // DRIVER={FreeTDS};SERVER={HOST};PORT={1433}. On Windows the port is empty, so no PORT is
    // written and the comma stays within SERVER.
    QString out = QStringLiteral("DRIVER=") + odbcValue(driver) + QStringLiteral(";SERVER=") + odbcValue(host);
    if (!port.isEmpty())
        out += QStringLiteral(";PORT=") + odbcValue(port);
    out += QStringLiteral(";DATABASE=") + odbcValue(database) + QStringLiteral(";UID=") + odbcValue(user) +
           QStringLiteral(";PWD=") + odbcValue(password) + QLatin1Char(';');
    return out;
}

} // namespace gp::db
