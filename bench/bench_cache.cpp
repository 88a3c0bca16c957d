// The station's template cache filled from the database of 10,000 users: as a touch fills it when nothing is cached
// (the rows read, every template's hex text decoded, parsed and made match-ready: station::readStoredFingers), and
// as the station fills it at start-up (station::StoredFingersPreload), wall time on the threads they use
// (station::importThreads: the cores given, at most 8). Then each part alone: the rows read, the hex decoded, the
// engine's parse and build on one thread and on several, and a refresh (the same read with every template already in
// the cache, as every later touch does).
//
//   GATEPASS_FINGERPRINTS=<folder> taskset -c 0-3 build/bench/bench_cache    (goal: fill <= 0.2 s)
//   source scripts/pg-test-server; pg_test_server_start; GATEPASS_FINGERPRINTS=<folder> build/bench/bench_cache
//
// The users' records are distinct: four of the eight impressions of a finger of the FVC images (bench/RealPrints.h),
// each choice in two orders, so that no two rows share bytes and the cache cannot fold them. Without the images the
// benchmarks are skipped. PostgreSQL is timed when GATEPASS_TEST_PG names a server, in a database made for the run.
#include "bench/RealPrints.h"
#include "core/Globals.h"
#include "core/db/Connection.h"
#include "core/db/FinanceSchema.h"
#include "core/db/Query.h"
#include "core/settings/SettingsStore.h"
#include "fingerprint/biometrics/Biometrics.h"
#include "fingerprint/engine/Matcher.h"
#include "station/StoredFingers.h"
#include "station/StoredFingersPreload.h"
#include "util/HexCodec.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kUsers = 10000;

using gp::engine::MatchTemplate;
using gp::engine::Template;

// 10,000 distinct four-view records of real prints, as hex text; empty without the images.
std::vector<QString> realRecords()
{
    const std::vector<gp::bench::RealPrint> prints = gp::bench::realPrints();
    if (prints.empty())
        return {};
    const std::vector<Template> singles = gp::bench::realPrintTemplates(prints);
    std::map<std::pair<std::string, int>, std::vector<const Template*>> fingers;
    for (std::size_t i = 0; i < prints.size(); ++i)
        if (!singles[i].views.empty())
            fingers[{prints[i].set, prints[i].finger}].push_back(&singles[i]);
    std::vector<std::vector<int>> choices;
    for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b)
            for (int c = b + 1; c < 8; ++c)
                for (int d = c + 1; d < 8; ++d) {
                    choices.push_back({a, b, c, d});
                    choices.push_back({d, c, b, a});
                }
    std::vector<QString> hex;
    for (const auto& chosen : choices)
        for (const auto& [id, views] : fingers) {
            if (hex.size() == kUsers)
                return hex;
            if (views.size() < 8)
                continue;
            std::vector<const Template*> picked;
            for (const int k : chosen)
                picked.push_back(views[std::size_t(k)]);
            hex.push_back(
                QString::fromStdString(gp::bench::hexOf(gp::engine::exportTemplate(gp::bench::recordOf(picked)))));
        }
    return hex;
}

struct Target {
    QString server, database, user;
    QString connection;
};

struct Fixture {
    QTemporaryDir dir;
    std::vector<QString> hex;
    std::vector<QByteArray> bytes;
    std::vector<Template> parsed;
    Target sqlite, postgres;

    void fill(Target& target, const QString& connection)
    {
        target.connection = connection;
        const QSqlDatabase db =
            gp::db::openDatabase(connection, target.server, target.database, target.user, QString());
        gp::db::createFinanceSchema(db);
        gp::db::Transaction transaction(db);
        for (std::size_t i = 0; i < hex.size(); ++i)
            gp::db::execute(
                QStringLiteral("INSERT INTO TBLUSER (namauser, password, level, kodefinger) "
                               "VALUES (?, ?, ?, ?)"),
                {QStringLiteral("USER%1").arg(i + 1, 5, 10, QLatin1Char('0')), QStringLiteral("pw"), 4, hex[i]}, db);
        transaction.commit();
    }

    Fixture()
    {
        gp::settings::setSettingsFolderForTesting(dir.filePath(QStringLiteral("config")));
        gp::gAppName = QStringLiteral("BENCH");
        hex = realRecords();
        if (hex.empty())
            return;
        for (const QString& h : hex) {
            bytes.push_back(gp::mdlUTILS::hexToBytes(h));
            parsed.push_back(
                gp::engine::importTemplate({reinterpret_cast<const std::uint8_t*>(bytes.back().constData()),
                                            std::size_t(bytes.back().size() - 1)}));
        }
        gp::db::createSqliteDatabase(dir.path(), QStringLiteral("BENCH"));
        sqlite = {QStringLiteral("SQLITE:") + dir.path(), QStringLiteral("BENCH"), QString(), {}};
        fill(sqlite, QStringLiteral("bench_sqlite"));

        const QString pg = qEnvironmentVariable("GATEPASS_TEST_PG");
        if (!pg.isEmpty()) {
            const QString name = QStringLiteral("gp_bench_cache_%1").arg(QCoreApplication::applicationPid());
            {
                const QSqlDatabase admin =
                    gp::db::openDatabase(QStringLiteral("bench_pg_admin"), QStringLiteral("PGSQL:") + pg,
                                         QStringLiteral("gatepass_test"), QStringLiteral("postgres"), {});
                gp::db::execute(QStringLiteral("CREATE DATABASE ") + name, {}, admin);
            }
            postgres = {QStringLiteral("PGSQL:") + pg, name, QStringLiteral("postgres"), {}};
            fill(postgres, QStringLiteral("bench_pg"));
        }
    }

    ~Fixture()
    {
        if (postgres.server.isEmpty())
            return;
        QSqlDatabase::database(postgres.connection, false).close();
        gp::db::execute(QStringLiteral("DROP DATABASE IF EXISTS ") + postgres.database +
                            QStringLiteral(" WITH (FORCE)"),
                        {}, QSqlDatabase::database(QStringLiteral("bench_pg_admin")));
    }
};

std::unique_ptr<Fixture> g_fixture;

bool ready(benchmark::State& state, const Target* target = nullptr)
{
    if (g_fixture->hex.empty()) {
        state.SkipWithError("GATEPASS_FINGERPRINTS not set");
        return false;
    }
    if (target && target->server.isEmpty()) {
        state.SkipWithError("GATEPASS_TEST_PG not set");
        return false;
    }
    return true;
}

// The station's fill from a cold cache: rows read, decoded, parsed, built.
void fillFrom(benchmark::State& state, const Target& target)
{
    if (!ready(state, &target))
        return;
    const QSqlDatabase db = QSqlDatabase::database(target.connection);
    std::size_t users = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gp::biometrics::forgetImportedTemplates();
        state.ResumeTiming();
        users = std::size_t(gp::station::readStoredFingers(gp::station::Department::Finance, db).templates.size());
    }
    if (users != g_fixture->hex.size())
        state.SkipWithError("a user is missing");
    state.counters["users"] = double(users);
    state.counters["threads"] = gp::station::importThreads();
}

// The station's start-up: StoredFingersPreload reads the texts on the calling thread (the screen's, which waits for
// that part only: "screen ms") and imports them in the background; the time is until the import is done.
void preloadFrom(benchmark::State& state, const Target& target)
{
    if (!ready(state, &target))
        return;
    const QSqlDatabase db = QSqlDatabase::database(target.connection);
    double screen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gp::biometrics::forgetImportedTemplates();
        gp::station::StoredFingersPreload preload;
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        preload.start(gp::station::Department::Finance, db);
        screen += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        preload.wait();
    }
    state.counters["screen ms"] = screen / double(state.iterations());
    // The first touch after it: a refresh, every record found ready.
    const auto begin = std::chrono::steady_clock::now();
    gp::station::readStoredFingers(gp::station::Department::Finance, db);
    state.counters["touch ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

// A later touch: the same read, every template found in the cache.
void refreshFrom(benchmark::State& state, const Target& target)
{
    if (!ready(state, &target))
        return;
    const QSqlDatabase db = QSqlDatabase::database(target.connection);
    gp::station::readStoredFingers(gp::station::Department::Finance, db);
    for (auto _ : state)
        benchmark::DoNotOptimize(gp::station::readStoredFingers(gp::station::Department::Finance, db));
}

// The rows alone: the statement run and the columns the station takes read out.
void readFrom(benchmark::State& state, const Target& target)
{
    if (!ready(state, &target))
        return;
    const QSqlDatabase db = QSqlDatabase::database(target.connection);
    std::size_t characters = 0;
    for (auto _ : state) {
        QSqlQuery rows =
            gp::db::execute(QStringLiteral("SELECT namauser, password, level, kodefinger FROM TBLUSER"), {}, db);
        characters = 0;
        while (rows.next()) {
            benchmark::DoNotOptimize(rows.value(0).toString());
            benchmark::DoNotOptimize(rows.value(1));
            benchmark::DoNotOptimize(rows.value(2).toInt());
            characters += std::size_t(rows.value(3).toString().size());
        }
    }
    state.counters["hex MB"] = double(characters) / 1e6;
}

void BM_Fill10k_SQLite(benchmark::State& state)
{
    fillFrom(state, g_fixture->sqlite);
}
void BM_Preload10k_SQLite(benchmark::State& state)
{
    preloadFrom(state, g_fixture->sqlite);
}
void BM_Preload10k_PostgreSQL(benchmark::State& state)
{
    preloadFrom(state, g_fixture->postgres);
}
void BM_Refresh10k_SQLite(benchmark::State& state)
{
    refreshFrom(state, g_fixture->sqlite);
}
void BM_Read10k_SQLite(benchmark::State& state)
{
    readFrom(state, g_fixture->sqlite);
}
void BM_Fill10k_PostgreSQL(benchmark::State& state)
{
    fillFrom(state, g_fixture->postgres);
}
void BM_Refresh10k_PostgreSQL(benchmark::State& state)
{
    refreshFrom(state, g_fixture->postgres);
}
void BM_Read10k_PostgreSQL(benchmark::State& state)
{
    readFrom(state, g_fixture->postgres);
}

// The hex texts decoded (mdlUTILS::hexToBytes), one thread.
void BM_Decode10k(benchmark::State& state)
{
    if (!ready(state))
        return;
    for (auto _ : state)
        for (const QString& h : g_fixture->hex)
            benchmark::DoNotOptimize(gp::mdlUTILS::hexToBytes(h));
}

// The engine's part, one thread: the records' bytes parsed (state.range(0) == 0), made match-ready from parsed
// records (1), or both (2).
void BM_Engine10k(benchmark::State& state)
{
    if (!ready(state))
        return;
    const Fixture& f = *g_fixture;
    const auto part = state.range(0);
    for (auto _ : state)
        for (std::size_t i = 0; i < f.bytes.size(); ++i) {
            const std::span<const std::uint8_t> record{reinterpret_cast<const std::uint8_t*>(f.bytes[i].constData()),
                                                       std::size_t(f.bytes[i].size() - 1)};
            if (part == 0)
                benchmark::DoNotOptimize(gp::engine::importTemplate(record));
            else if (part == 1)
                benchmark::DoNotOptimize(MatchTemplate(f.parsed[i]));
            else
                benchmark::DoNotOptimize(MatchTemplate(gp::engine::importTemplate(record)));
        }
    std::size_t memory = 0, minutiae = 0;
    for (const Template& t : f.parsed) {
        memory += MatchTemplate(t).memoryBytes();
        for (const auto& view : t.views)
            minutiae += view.minutiae.size();
    }
    state.counters["bytes/record"] = double(memory) / double(f.parsed.size());
    state.counters["minutiae/record"] = double(minutiae) / double(f.parsed.size());
    state.SetLabel(part == 0 ? "parse" : part == 1 ? "build" : "parse+build");
}

// Parse and build on state.range(0) threads taking records in turn, wall time.
void BM_EngineThreads10k(benchmark::State& state)
{
    if (!ready(state))
        return;
    const Fixture& f = *g_fixture;
    const auto threads = std::size_t(state.range(0));
    std::vector<MatchTemplate> out(f.bytes.size());
    for (auto _ : state) {
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            for (std::size_t i = next++; i < f.bytes.size(); i = next++)
                out[i] = MatchTemplate(
                    gp::engine::importTemplate({reinterpret_cast<const std::uint8_t*>(f.bytes[i].constData()),
                                                std::size_t(f.bytes[i].size() - 1)}));
        };
        std::vector<std::thread> pool;
        for (std::size_t t = 1; t < threads; ++t)
            pool.emplace_back(work);
        work();
        for (auto& t : pool)
            t.join();
    }
}

BENCHMARK(BM_Fill10k_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Preload10k_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Refresh10k_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(BM_Read10k_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(BM_Decode10k)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_Engine10k)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_EngineThreads10k)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_Fill10k_PostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Preload10k_PostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Refresh10k_PostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(BM_Read10k_PostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_fixture = std::make_unique<Fixture>(); // built before timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}
