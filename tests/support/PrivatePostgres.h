#pragma once
// A PostgreSQL server of the test's own, for tests that stop and start it: initdb and pg_ctl
// in a temporary folder, on 127.0.0.1 and a free port (as scripts/pg-test-server does for the
// shared one, which such a test must never disturb). As root the cluster belongs to the
// postgres user, since initdb refuses to run as root.
//
//   PrivatePostgres pg;
//   GP_START_PRIVATE_POSTGRES(pg);   // in the test or its SetUp()
//   ... server() is "PGSQL:127.0.0.1:<port>", database gatepass_test, user postgres ...
//   pg.stopImmediately();      // as pg_ctl stop -m immediate: every session is cut
//   pg.start();                // the same cluster, the same port

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace gp::test {

class PrivatePostgres
{
public:
    PrivatePostgres();
    ~PrivatePostgres();
    PrivatePostgres(const PrivatePostgres&) = delete;
    PrivatePostgres& operator=(const PrivatePostgres&) = delete;

    // Creates the cluster and its database on the first call; false with problem() set when
    // PostgreSQL is not installed here or does not start.
    bool start();
    bool stopImmediately();
    QString problem() const { return m_problem; }

    QString server() const { return QStringLiteral("PGSQL:127.0.0.1:%1").arg(m_port); }
    static QString database() { return QStringLiteral("gatepass_test"); }
    static QString user() { return QStringLiteral("postgres"); }

private:
    bool run(const QString& program, const QStringList& arguments);
    bool initialise();

    QTemporaryDir m_dir;
    QString m_bin;
    int m_port = 0;
    bool m_initialised = false;
    bool m_running = false;
    QString m_problem;
};

} // namespace gp::test

// Starts a private server from a test body or SetUp(): a failure to start fails the test when the run
// requires PostgreSQL (GATEPASS_REQUIRE_PG=1, as scripts/test sets it) and skips it otherwise.
#define GP_START_PRIVATE_POSTGRES(pg)                                                                                  \
    do {                                                                                                               \
        if (!(pg).start()) {                                                                                           \
            if (qEnvironmentVariable("GATEPASS_REQUIRE_PG") == QLatin1String("1"))                                     \
                FAIL() << (pg).problem().toStdString();                                                                \
            GTEST_SKIP() << (pg).problem().toStdString();                                                              \
        }                                                                                                              \
    } while (false)
