/*
 * Sets up three finance databases on one backend and points a station's settings at them. The
 * constructor of ThreeDatabases gathers names and connections by index, or leaves a skip reason
 * that SetUp turns into a failure or a skip. SetUp then creates the finance tables and copies
 * server, user and names into stationSettings. The seeding and reading helpers go through
 * db(index), apart from the program's shared connection, which TearDown closes before it lets the
 * databases go.
 */
#include "tests/station/MultiTestDatabases.h"

#include "core/Globals.h"
#include "core/db/FinanceSchema.h"
#include "core/db/Query.h"
#include "core/db/mdlFIELD.h"
#include "core/settings/pfiPARM.h"
#include "fingerprint/biometrics/Biometrics.h"
#include "tests/fingerprint/readers/ReaderTestSupport.h"
#include "tests/support/StoredTime.h"
#include "util/HexCodec.h"

#include <QHash>

namespace gp::test {
namespace {

// Qt keeps connection names for the whole process and replaces a connection whose name is added
// again, so the number goes on rising from test to test.
int connectionCounter = 0;

// Enrolment is the slow part of a test: each synthetic finger is enrolled once per program.
QString enrolledHex(int finger)
{
    static QHash<int, QString> cache;
    if (!cache.contains(finger)) {
        QList<biometrics::FeatureExtraction> samples;
        // Impressions 1 to 4 are used up here; touchImage() takes number 6, so a touch is not one
        // of the enrolled samples.
        for (int impression = 1; impression <= 4; ++impression) {
            readers::RawSample raw;
            raw.image = readers::testing::syntheticImpression(finger, impression);
            samples << biometrics::extractFeatures(raw);
        }
        cache.insert(finger, mdlUTILS::bytesToHex(biometrics::enrolTemplate(samples).Export()));
    }
    return cache.value(finger);
}

} // namespace

ThreeDatabases::ThreeDatabases(Backend backend) : m_backend(backend)
{
    if (backend == Backend::Postgres) {
        for (int i = 0; i < 3; ++i) {
            auto scratch = std::make_unique<ScratchDatabase>(backend);
            if (!scratch->available()) {
                m_skipReason = scratch->skipReason();
                // Leaving early with a reason set makes available() false. Scratch databases
                // already made stay in m_scratch and go with this object.
                return;
            }
            m_names << scratch->databaseName();
            m_connections << scratch->connectionName();
            m_scratch.push_back(std::move(scratch));
        }
        return;
    }
    // SERVER names one folder, so the three files must share it.
    m_dir = std::make_unique<QTemporaryDir>();
    for (const char* name : {"VANTORA_AR", "VANTORA_AR2", "VANTORA_AR3"}) {
        const QString connection = QStringLiteral("gp_multi_test_%1").arg(++connectionCounter);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // The base name doubles as the database name: VANTORA_AR2 lies in VANTORA_AR2.sqlite, in
        // the folder that server() names after "SQLITE:".
        db.setDatabaseName(m_dir->filePath(QLatin1String(name) + QStringLiteral(".sqlite")));
        if (!db.open()) {
            m_skipReason = QStringLiteral("cannot open SQLite file");
            return;
        }
        m_names << QLatin1String(name);
        m_connections << connection;
    }
}

ThreeDatabases::~ThreeDatabases()
{
    if (m_backend == Backend::Sqlite) {
        for (const QString& connection : m_connections) {
            // The false keeps Qt from opening the connection just to close it. The temporary
            // handle is gone before removeDatabase(), and the files are closed before m_dir
            // deletes their folder.
            QSqlDatabase::database(connection, false).close();
            QSqlDatabase::removeDatabase(connection);
        }
    }
    m_scratch.clear();
}

bool ThreeDatabases::required() const
{
    // SQLite needs no server, so its absence is a failure. PostgreSQL may be skipped unless the
    // variable is exactly "1"; "true" would still skip.
    return m_backend == Backend::Sqlite || qEnvironmentVariable("GATEPASS_REQUIRE_PG") == QLatin1String("1");
}

QString ThreeDatabases::server() const
{
    if (m_backend == Backend::Sqlite)
        return QStringLiteral("SQLITE:") + m_dir->path();
    return QStringLiteral("PGSQL:") + postgresServer();
}

QString ThreeDatabases::user() const
{
    return m_backend == Backend::Postgres ? QStringLiteral("postgres") : QString();
}

void MultiDatabaseTest::SetUp()
{
    m_settings = std::make_unique<TempSettings>();
    m_databases = std::make_unique<ThreeDatabases>(GetParam());
    // A constructor cannot skip a test, so the result is checked here. Both macros return from
    // SetUp, and TearDown still runs afterwards.
    if (!m_databases->available()) {
        if (m_databases->required())
            FAIL() << "database backend required but not available: " << m_databases->skipReason().toStdString();
        GTEST_SKIP() << m_databases->skipReason().toStdString();
    }
    for (int i = 0; i < 3; ++i)
        db::createFinanceSchema(db(i));
    pfiPARM::instance().setRParm(QStringLiteral("SERVER"), m_databases->server());
    stationSettings = settings::StationSettings();
    stationSettings.server = m_databases->server();
    stationSettings.database = m_databases->name(0);
    stationSettings.database2 = m_databases->name(1);
    stationSettings.database3 = m_databases->name(2);
    stationSettings.user = m_databases->user();
}

void MultiDatabaseTest::TearDown()
{
    // The code under test may have opened this connection to one of the databases, and PostgreSQL
    // refuses to drop a database that still has a session.
    QSqlDatabase::database(db::kSharedConnectionName, false).close();
    QSqlDatabase::removeDatabase(db::kSharedConnectionName);
    resetGlobals();
    m_databases.reset();
    m_settings.reset();
}

void MultiDatabaseTest::exec(int index, const QString& sql, const QVariantList& params) const
{
    db::execute(sql, storedTimes(params, db(index)), db(index));
}

int MultiDatabaseTest::count(int index, const QString& table, const QString& condition,
                             const QVariantList& params) const
{
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    // Table and condition become part of the statement and params are bound as they are, without
    // the storedTimes() step of exec(). Condition "USERID = ?" gives "... WHERE USERID = ?"; an
    // empty one counts the whole table.
    return db::scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + where, params, db(index)).toInt();
}

bool MultiDatabaseTest::hasTable(int index, const QString& table) const
{
    return mdlFIELD::tableExists(table, db(index));
}

void MultiDatabaseTest::createWorkTables(int index) const
{
    mdlFIELD::createWorkTables(db(index));
}

void MultiDatabaseTest::addUser(int index, const QString& name, int finger, int level) const
{
    exec(index, QStringLiteral("INSERT INTO TBLUSER (namauser, password, level, kodefinger) VALUES (?, ?, ?, ?)"),
         {name, QStringLiteral("*cipher*"), level, enrolledHex(finger)});
}

void MultiDatabaseTest::addAo(int index, const QString& code, const QString& name, int finger) const
{
    exec(index, QStringLiteral("INSERT INTO FINGERAO (kode, nama, fingerdata) VALUES (?, ?, ?)"),
         {code, name, enrolledHex(finger)});
}

QImage MultiDatabaseTest::touchImage(int finger)
{
    return readers::testing::syntheticImpression(finger, 6);
}

} // namespace gp::test
