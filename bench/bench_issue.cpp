// Recording a key: KeyIssuer::issue from the key to its committed GENERATE row, one station alone
// and eight stations at once (threads, each on a connection of its own), either all touched by
// the same person or each by its own. Embedded SQLite always; PostgreSQL when GATEPASS_TEST_PG
// names a server (scripts/pg-test-server starts one), in a database made for the run.
//
//   build/bench/bench_issue
//   source scripts/pg-test-server; pg_test_server_start; build/bench/bench_issue; pg_test_server_stop
#include "core/db/Connection.h"
#include "core/db/FinanceSchema.h"
#include "core/db/Query.h"
#include "core/db/mdlFIELD.h"
#include "core/settings/SessionGlobals.h"
#include "core/settings/SettingsStore.h"
#include "station/KeyIssuer.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>

namespace {

struct Target {
    QString server;
    QString database;
    QString user;
};

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

Target g_sqlite;
Target g_postgres;
std::atomic<int> g_connections{0};

QString nextName()
{
    return QStringLiteral("bench_%1").arg(g_connections++);
}

// Runs `use` on a connection of its own, opened and closed in the calling thread.
template <typename Use> void withConnection(const Target& target, Use use)
{
    const QString name = nextName();
    {
        const QSqlDatabase db = gp::db::openDatabase(name, target.server, target.database, target.user, QString());
        use(db);
    }
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

void prepare(const Target& target)
{
    withConnection(target, [](const QSqlDatabase& db) {
        gp::db::createFinanceSchema(db);
        gp::mdlFIELD::createWorkTables(db);
    });
}

void issue(benchmark::State& state, const Target& target, bool samePerson)
{
    if (target.server.isEmpty()) {
        state.SkipWithError("GATEPASS_TEST_PG not set");
        return;
    }
    const QString user = samePerson ? QStringLiteral("SAMA") : QStringLiteral("USER%1").arg(state.thread_index());
    const gp::station::KeyIssuer issuer;
    withConnection(target, [&](const QSqlDatabase& db) {
        for (auto _ : state) {
            if (issuer.issue(user, QStringLiteral("#pw"), db).isEmpty()) {
                state.SkipWithError("key refused");
                break;
            }
        }
    });
    state.counters["keys/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Issue_SQLite_SamePerson(benchmark::State& state)
{
    issue(state, g_sqlite, true);
}
void BM_Issue_SQLite_OwnPerson(benchmark::State& state)
{
    issue(state, g_sqlite, false);
}
void BM_Issue_PostgreSQL_SamePerson(benchmark::State& state)
{
    issue(state, g_postgres, true);
}
void BM_Issue_PostgreSQL_OwnPerson(benchmark::State& state)
{
    issue(state, g_postgres, false);
}

BENCHMARK(BM_Issue_SQLite_SamePerson)->Unit(benchmark::kMillisecond)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Issue_SQLite_OwnPerson)->Unit(benchmark::kMillisecond)->Threads(8)->UseRealTime();
BENCHMARK(BM_Issue_PostgreSQL_SamePerson)->Unit(benchmark::kMillisecond)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Issue_PostgreSQL_OwnPerson)->Unit(benchmark::kMillisecond)->Threads(8)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    gp::settings::setSettingsFolderForTesting(folder().filePath(QStringLiteral("config")));
    gp::gAppName = QStringLiteral("BENCH");
    gp::db::createSqliteDatabase(folder().path(), QStringLiteral("BENCH"));
    g_sqlite = {QStringLiteral("SQLITE:") + folder().path(), QStringLiteral("BENCH"), QString()};
    prepare(g_sqlite);

    const QString pg = qEnvironmentVariable("GATEPASS_TEST_PG");
    const QString pgDatabase = QStringLiteral("gp_bench_issue_%1").arg(QCoreApplication::applicationPid());
    if (!pg.isEmpty()) {
        const Target admin{QStringLiteral("PGSQL:") + pg, QStringLiteral("gatepass_test"), QStringLiteral("postgres")};
        withConnection(admin, [&](const QSqlDatabase& db) {
            gp::db::execute(QStringLiteral("CREATE DATABASE ") + pgDatabase, {}, db);
        });
        g_postgres = {admin.server, pgDatabase, admin.user};
        prepare(g_postgres);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!pg.isEmpty()) {
        const Target admin{QStringLiteral("PGSQL:") + pg, QStringLiteral("gatepass_test"), QStringLiteral("postgres")};
        withConnection(admin, [&](const QSqlDatabase& db) {
            gp::db::execute(QStringLiteral("DROP DATABASE IF EXISTS ") + pgDatabase + QStringLiteral(" WITH (FORCE)"),
                            {}, db);
        });
    }
    return 0;
}
