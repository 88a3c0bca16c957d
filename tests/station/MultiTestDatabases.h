#pragma once
// Three finance databases on one server, as the three-database station sees them: three SQLite
// files in one folder, or three PostgreSQL databases on the test server. Each test gets fresh
// ones with the finance tables (no work tables), a temporary settings store whose server names
// them, and stationSettings as start-up would read them.
//
//   class MyTest : public gp::test::MultiDatabaseTest {};
//   TEST_P(MyTest, X) { station.loadStation(nullptr); EXPECT_TRUE(tableExists(0, "GENERATE")); }
//   GP_DATABASE_TEST_SUITE(MyTest);

#include "core/settings/StationSettings.h"
#include "tests/support/DatabaseFixture.h"
#include "tests/support/TempSettings.h"
#include "tests/support/UiCapture.h"

#include <QImage>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <memory>

namespace gp::test {

class ThreeDatabases
{
public:
    explicit ThreeDatabases(Backend backend);
    ~ThreeDatabases();
    ThreeDatabases(const ThreeDatabases&) = delete;
    ThreeDatabases& operator=(const ThreeDatabases&) = delete;

    bool available() const { return m_skipReason.isEmpty(); }
    QString skipReason() const { return m_skipReason; }
    bool required() const;

    QString server() const;
    QString user() const;
    QString name(int index) const { return m_names.value(index); }
    // A connection of the test's own to database `index`, for seeding and reading back.
    QSqlDatabase db(int index) const { return QSqlDatabase::database(m_connections.value(index), false); }

private:
    Backend m_backend;
    QString m_skipReason;
    QStringList m_names;
    QStringList m_connections;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<std::unique_ptr<ScratchDatabase>> m_scratch;
};

class MultiDatabaseTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override;
    void TearDown() override;

    const ThreeDatabases& databases() const { return *m_databases; }
    QSqlDatabase db(int index) const { return m_databases->db(index); }

    // Statement on database `index` (raises db::DbError).
    void exec(int index, const QString& sql, const QVariantList& params = {}) const;
    int count(int index, const QString& table, const QString& condition = QString(),
              const QVariantList& params = {}) const;
    bool hasTable(int index, const QString& table) const;
    void createWorkTables(int index) const;

    // Enrols synthetic finger `finger` (impressions 1-4) as a user / an AO of database `index`.
    void addUser(int index, const QString& name, int finger, int level = 4) const;
    void addAo(int index, const QString& code, const QString& name, int finger) const;
    // Another impression of the finger, as the reader would deliver it.
    static QImage touchImage(int finger);

    MessageCapture boxes;
    // The three databases, the server and the user; the station screens are made with them.
    settings::StationSettings stationSettings;

private:
    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<ThreeDatabases> m_databases;
};

} // namespace gp::test
