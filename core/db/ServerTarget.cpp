#include "core/db/ServerTarget.h"

#include "core/db/DbError.h"

#include <QDir>
#include <QStandardPaths>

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

QString odbcEscape(const QString& value)
{
    QString escaped = value;
    escaped.replace(u'}', QStringLiteral("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

QString odbcConnectString(const QString& driver, const QString& server, const QString& database, const QString& user,
                          const QString& password)
{
    QString host = server;
    QString port;
#ifndef Q_OS_WIN
    // FreeTDS takes the port as an attribute of its own; the Windows driver reads "HOST,PORT".
    const qsizetype comma = server.lastIndexOf(u',');
    if (comma > 0) {
        host = server.left(comma).trimmed();
        port = server.mid(comma + 1).trimmed();
    }
#endif
    QString out = QStringLiteral("DRIVER=") + odbcEscape(driver) + QStringLiteral(";SERVER=") + odbcEscape(host);
    if (!port.isEmpty())
        out += QStringLiteral(";PORT=") + odbcEscape(port);
    out += QStringLiteral(";DATABASE=") + odbcEscape(database) + QStringLiteral(";UID=") + odbcEscape(user) +
           QStringLiteral(";PWD=") + odbcEscape(password) + QLatin1Char(';');
    return out;
}

} // namespace gp::db
