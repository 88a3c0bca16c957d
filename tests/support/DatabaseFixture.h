#pragma once
// A fresh, empty database per test on each backend.
//
//   class MyTest : public gp::test::DatabaseTest {};
//   TEST_P(MyTest, Something) {
//       createFinanceSchema();                        // TBLUSER, FINGERAO, ... HISGENERATE
//       gp::db::execute("INSERT INTO TBLCABANG (kdcab, keterangan) VALUES (?, ?)", {"01", "X"});
//       EXPECT_TRUE(gp::mdlFIELD::tableHasRows("TBLCABANG"));   // gConn() is this database
//   }
//   GP_DATABASE_TEST_SUITE(MyTest);                   // runs on SQLite and PostgreSQL
//
// SQLite: a file in a temporary folder. PostgreSQL: a new database on the server named by
// GATEPASS_TEST_PG ("host:port", user postgres, trust), dropped afterwards. PostgreSQL tests
// skip when GATEPASS_TEST_PG is unset, unless GATEPASS_REQUIRE_PG=1 (scripts/test sets it),
// in which case they fail.
//
// During the test the database is installed as gConn(), and server() / databaseName() give
// the SERVER and DBAR1 values that name it, for tests that go through openConnection.

#include "core/db/Dialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace gp::test {

using Backend = gp::db::Backend;

class ScratchDatabase
{
public:
    explicit ScratchDatabase(Backend backend);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    // False when the backend is not available here; skipReason() says why.
    bool available() const { return m_db.isOpen(); }
    QString skipReason() const { return m_skipReason; }
    // True when an unavailable backend must fail the test instead of skipping it.
    bool required() const;

    Backend backend() const { return m_backend; }
    QSqlDatabase db() const { return m_db; }
    QString connectionName() const { return m_connectionName; }
    // SERVER / DBAR1 / UID / PWD values that open this database through openConnection.
    QString server() const;
    QString databaseName() const { return m_databaseName; }
    QString user() const;
    QString password() const { return QString(); }

    // Makes this database gConn().
    void installAsShared() const;

private:
    Backend m_backend;
    QString m_connectionName;
    QString m_databaseName;
    QString m_skipReason;
    std::unique_ptr<QTemporaryDir> m_dir;
    QSqlDatabase m_db;
};

// "host:port" from GATEPASS_TEST_PG, or empty.
QString postgresServer();

class DatabaseTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override;
    void TearDown() override;

    QSqlDatabase db() const { return m_scratch->db(); }
    ScratchDatabase& scratch() { return *m_scratch; }
    Backend backend() const { return GetParam(); }
    // Creates the finance applications' tables (gp::db::createFinanceSchema).
    void createFinanceSchema();

private:
    std::unique_ptr<ScratchDatabase> m_scratch;
};

std::string backendName(const ::testing::TestParamInfo<Backend>& info);

} // namespace gp::test

#define GP_DATABASE_TEST_SUITE(Suite)                                                                                  \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::Values(gp::test::Backend::Sqlite, gp::test::Backend::Postgres),     \
                             gp::test::backendName)
