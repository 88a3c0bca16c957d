#include "core/db/Connection.h"

#include "core/db/ConnectTimeouts.h"
#include "core/db/DbError.h"
#include "core/db/LostConnections.h"
#include "core/db/ServerTarget.h"
#include "core/db/SessionTimeouts.h"
#include "core/db/WaitBudget.h"
#include "core/settings/ProgramOptions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include <algorithm>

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
    return OpenResult{false, connectionFailedText(description)};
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
        break;
    case Backend::SqlServer:
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
        db.setDatabaseName(odbcConnectString(settings::odbcDriverName(), target.host, database, user, password) +
                           odbcQueryTimeout(settings::odbcDriverName(), settings::databaseTimeoutMs()));
        break;
    }
    if (!db.isValid())
        throw DbError(QStringLiteral("Driver database tidak tersedia: ") + db.driverName(), QString());
    const int timeout = settings::databaseTimeoutMs();
    db.setConnectOptions(connectTimeoutOptions(db.driverName(), timeout, timeout));
    openRegistered(db);
    return db;
}

bool loginRanIntoBound(qint64 elapsedMs, int loginMs)
{
    return elapsedMs >= std::max(500, loginMs - 1500);
}

void reopenDatabase(const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    db.close();
    // A login inside a piece of work with a wait budget (a touch) gets what is left of it, in the
    // whole seconds the drivers count; when not even the shortest login fits, it is not tried.
    const int timeout = settings::databaseTimeoutMs();
    const qint64 budget = WaitBudget::remainingMs();
    const int login = budget < 0 ? timeout : int(std::min<qint64>(timeout, budget / 1000 * 1000));
    if (budget >= 0 && login < kShortestLoginSeconds * 1000) {
        markConnectionLost(connectionName);
        throw DbError(QStringLiteral("Server database tidak menjawab"), QString(), true);
    }
    db.setConnectOptions(connectTimeoutOptions(db.driverName(), timeout, login));
    QElapsedTimer waited;
    waited.start();
    try {
        openRegistered(db);
    } catch (const DbError& e) {
        // The old session is closed now: until a reopen succeeds the connection counts as lost, so the
        // next statement and the background retries try again rather than finding it merely closed.
        // A login that ran into its bound met a server that does not answer: the next statements
        // fail at once rather than wait for it again.
        if (loginRanIntoBound(waited.elapsed(), login))
            markConnectionSilent(connectionName, timeout);
        else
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
