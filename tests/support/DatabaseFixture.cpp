#include "tests/support/DatabaseFixture.h"

#include "core/db/FinanceSchema.h"
#include "core/db/SharedConnection.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace gp::test {
namespace {

const QString kAdminConnection = QStringLiteral("gp_test_pg_admin");

QString uniqueSuffix()
{
    static int counter = 0;
    return QStringLiteral("%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QRandomGenerator::system()->generate() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

void splitHostPort(const QString& value, QString& host, int& port)
{
    const qsizetype colon = value.lastIndexOf(u':');
    host = colon < 0 ? value : value.left(colon);
    port = colon < 0 ? 5432 : value.mid(colon + 1).toInt();
}

// One connection per test program to the server's maintenance database, for CREATE / DROP.
QSqlDatabase adminConnection(QString& error)
{
    if (QSqlDatabase::contains(kAdminConnection)) {
        QSqlDatabase db = QSqlDatabase::database(kAdminConnection);
        if (db.isOpen())
            return db;
    }
    QString host;
    int port = 0;
    splitHostPort(postgresServer(), host, port);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kAdminConnection);
    db.setHostName(host);
    db.setPort(port);
    db.setUserName(QStringLiteral("postgres"));
    db.setDatabaseName(QStringLiteral("gatepass_test"));
    if (!db.open())
        error = db.lastError().text();
    return db;
}

} // namespace

QString postgresServer()
{
    return qEnvironmentVariable("GATEPASS_TEST_PG");
}

ScratchDatabase::ScratchDatabase(Backend backend) : m_backend(backend)
{
    m_connectionName = QStringLiteral("gp_test_") + uniqueSuffix();
    if (backend == Backend::Sqlite) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_databaseName = QStringLiteral("GATEPASS_TEST");
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        m_db.setDatabaseName(m_dir->filePath(m_databaseName + QStringLiteral(".sqlite")));
        if (!m_db.open())
            m_skipReason = m_db.lastError().text();
        return;
    }
    if (backend != Backend::Postgres) {
        m_skipReason = QStringLiteral("no test server for this backend");
        return;
    }
    if (postgresServer().isEmpty()) {
        m_skipReason = QStringLiteral("GATEPASS_TEST_PG is not set");
        return;
    }
    QString error;
    QSqlDatabase admin = adminConnection(error);
    if (!admin.isOpen()) {
        m_skipReason = QStringLiteral("PostgreSQL not reachable: ") + error;
        return;
    }
    m_databaseName = QStringLiteral("gp_") + uniqueSuffix();
    QSqlQuery create(admin);
    if (!create.exec(QStringLiteral("CREATE DATABASE ") + m_databaseName)) {
        m_skipReason = create.lastError().text();
        m_databaseName.clear();
        return;
    }
    QString host;
    int port = 0;
    splitHostPort(postgresServer(), host, port);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    m_db.setHostName(host);
    m_db.setPort(port);
    m_db.setUserName(QStringLiteral("postgres"));
    m_db.setDatabaseName(m_databaseName);
    if (!m_db.open())
        m_skipReason = m_db.lastError().text();
}

ScratchDatabase::~ScratchDatabase()
{
    if (db::sharedConnectionName() == m_connectionName)
        db::setSharedConnection(db::kSharedConnectionName);
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    if (m_backend == Backend::Postgres && !m_databaseName.isEmpty()) {
        QString error;
        QSqlDatabase admin = adminConnection(error);
        QSqlQuery drop(admin);
        drop.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_databaseName + QStringLiteral(" WITH (FORCE)"));
    }
}

bool ScratchDatabase::required() const
{
    return m_backend == Backend::Sqlite || qEnvironmentVariable("GATEPASS_REQUIRE_PG") == QLatin1String("1");
}

QString ScratchDatabase::server() const
{
    if (m_backend == Backend::Sqlite)
        return QStringLiteral("SQLITE:") + (m_dir ? m_dir->path() : QString());
    return QStringLiteral("PGSQL:") + postgresServer();
}

QString ScratchDatabase::user() const
{
    return m_backend == Backend::Postgres ? QStringLiteral("postgres") : QString();
}

void ScratchDatabase::installAsShared() const
{
    db::setSharedConnection(m_connectionName);
}

void DatabaseTest::SetUp()
{
    m_scratch = std::make_unique<ScratchDatabase>(GetParam());
    if (!m_scratch->available()) {
        if (m_scratch->required())
            FAIL() << "database backend required but not available: " << m_scratch->skipReason().toStdString();
        GTEST_SKIP() << m_scratch->skipReason().toStdString();
    }
    m_scratch->installAsShared();
}

void DatabaseTest::TearDown()
{
    m_scratch.reset();
}

void DatabaseTest::createFinanceSchema()
{
    gp::db::createFinanceSchema(db());
}

std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    switch (info.param) {
    case Backend::Sqlite:
        return "SQLite";
    case Backend::Postgres:
        return "PostgreSQL";
    case Backend::SqlServer:
        return "SqlServer";
    }
    return "Unknown";
}

} // namespace gp::test
