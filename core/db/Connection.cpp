#include "core/db/Connection.h"

#include "core/db/DbError.h"
#include "core/db/LostConnections.h"
#include "core/db/ServerTarget.h"
#include "core/db/SessionTimeouts.h"
#include "core/settings/ProgramOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

namespace gp::mdlCONNECTION {
namespace {

QString& lastConnectString()
{
    static QString text;
    return text;
}

} // namespace

QString buildConnectString(const settings::StationSettings& settings, QString& user, QString& password,
                           QString& database, QString& server)
{
    if (user.isEmpty())
        user = settings.user;
    if (password.isEmpty())
        password = settings.password;
    if (database.isEmpty())
        database = settings.database;
    if (server.isEmpty())
        server = settings.server;
    return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;") + QStringLiteral("User ID = ") + user +
           QStringLiteral(";") + QStringLiteral("Password=") + password + QStringLiteral(";") +
           QStringLiteral("Initial Catalog = ") + database + QStringLiteral(";") + QStringLiteral("Data Source = ") +
           server;
}

QString connectString()
{
    return lastConnectString();
}

OpenResult openConnection(const settings::StationSettings& settings)
{
    QString user, password, database, server;
    lastConnectString() = buildConnectString(settings, user, password, database, server);
    db::setSharedConnection(db::kSharedConnectionName);
    QString description;
    try {
        db::openDatabase(db::kSharedConnectionName, server, database, user, password);
        return OpenResult{true, QString()};
    } catch (const db::DbError& e) {
        description = e.description();
    } catch (const std::exception& e) {
        description = QString::fromStdString(e.what());
    }
    return OpenResult{false, kConnectionFailed + QStringLiteral("\r\n") + description};
}

} // namespace gp::mdlCONNECTION

namespace gp::db {
namespace {

// The one place every open and reopen passes: what a fresh session needs is set here.
void openRegistered(QSqlDatabase& db)
{
    if (!db.open())
        throw DbError(db.lastError(), QString());
    clearConnectionLost(db.connectionName());
    noteConnectionOpened(db.connectionName());
    // Every session, first or reopened, waits at most the set time for a lock or a statement.
    applySessionTimeouts(db);
}

} // namespace

QSqlDatabase openDatabase(const QString& connectionName, const QString& server, const QString& database,
                          const QString& user, const QString& password)
{
    forgetConnection(connectionName);
    if (QSqlDatabase::contains(connectionName)) {
        // A handle copied out of gConn() may still live; the old connection just closes.
        QSqlDatabase::database(connectionName, false).close();
        QSqlDatabase::removeDatabase(connectionName);
    }
    const ServerTarget target = parseServer(server);
    QSqlDatabase db;
    switch (target.backend) {
    case Backend::Sqlite: {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        const QString file = sqliteFile(target.folder, database);
        // SQLite would create a missing file: a mistyped name would start an empty station.
        if (!QFileInfo(file).isFile())
            throw DbError(QStringLiteral("Database tidak ditemukan: ") + QDir::toNativeSeparators(file), QString());
        db.setDatabaseName(file);
        break;
    }
    case Backend::Postgres:
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(target.host);
        db.setPort(target.port);
        db.setDatabaseName(database);
        db.setUserName(user);
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(kLoginTimeoutSeconds));
        break;
    case Backend::SqlServer:
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
        db.setDatabaseName(odbcConnectString(settings::odbcDriverName(), target.host, database, user, password));
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kLoginTimeoutSeconds));
        break;
    }
    if (!db.isValid())
        throw DbError(QStringLiteral("Driver database tidak tersedia: ") + db.driverName(), QString());
    openRegistered(db);
    return db;
}

void reopenDatabase(const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    db.close();
    try {
        openRegistered(db);
    } catch (const DbError& e) {
        // The old session is closed now: until a reopen succeeds the connection counts as lost, so the
        // next statement and the background retries try again rather than finding it merely closed.
        markConnectionLost(connectionName);
        throw DbError(e.description(), QString(), true);
    }
}

QString sqlServerSettingsProblem(const QString& server, const QStringList& databases, const QString& user,
                                 const QString& password)
{
    const ServerTarget target = parseServer(server);
    if (target.backend != Backend::SqlServer)
        return QString();
    for (const QString& database : databases) {
        const QString problem = odbcLoginProblem(target.host, database, user, password);
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

QString createSqliteDatabase(const QString& folder, const QString& database)
{
    const QString file = sqliteFile(folder, database);
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        throw DbError(QStringLiteral("Folder tidak dapat dibuat: ") + QFileInfo(file).absolutePath(), QString());
    // An empty file is an empty SQLite database.
    QFile created(file);
    if (!created.open(QIODevice::WriteOnly | QIODevice::Append))
        throw DbError(QStringLiteral("Database tidak dapat dibuat: ") + file + QStringLiteral(": ") +
                          created.errorString(),
                      QString());
    return file;
}

} // namespace gp::db
