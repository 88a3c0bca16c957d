#include "core/db/Connection.h"

#include "core/db/DbError.h"
#include "core/db/ServerTarget.h"
#include "core/db/SessionTimeouts.h"
#include "core/settings/ProgramOptions.h"
#include "core/settings/SessionGlobals.h"
#include "core/settings/pfiPARM.h"
#include "ui/MessageBox.h"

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

QString buildConnectString(QString& user, QString& password, QString& database, QString& server)
{
    if (user.isEmpty())
        user = gUID;
    if (password.isEmpty())
        password = gPWD;
    if (database.isEmpty())
        database = gDB;
    if (server.isEmpty())
        server = pfiPARM::instance().getRParm(QStringLiteral("SERVER"));
    return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;") + QStringLiteral("User ID = ") + user +
           QStringLiteral(";") + QStringLiteral("Password=") + password + QStringLiteral(";") +
           QStringLiteral("Initial Catalog = ") + database + QStringLiteral(";") + QStringLiteral("Data Source = ") +
           server;
}

QString connectString()
{
    return lastConnectString();
}

bool openConnection(QWidget* parent)
{
    QString user, password, database, server;
    lastConnectString() = buildConnectString(user, password, database, server);
    db::setSharedConnection(db::kSharedConnectionName);
    QString description;
    try {
        db::openDatabase(db::kSharedConnectionName, server, database, user, password);
        return true;
    } catch (const db::DbError& e) {
        description = e.description();
    } catch (const std::exception& e) {
        description = QString::fromStdString(e.what());
    }
    ui::MessageBox::show(parent, QStringLiteral("Error"),
                         QStringLiteral("Proses Connection Data Base gagal !") + QStringLiteral("\r\n") + description,
                         ui::MessageBox::Icon::Critical);
    return false;
}

} // namespace gp::mdlCONNECTION

namespace gp::db {

QSqlDatabase openDatabase(const QString& connectionName, const QString& server, const QString& database,
                          const QString& user, const QString& password)
{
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
    if (!db.open())
        throw DbError(db.lastError(), QString());
    applySessionTimeouts(db);
    return db;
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
