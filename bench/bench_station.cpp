// Finger to key at the station: from the reader's SampleAcquired to the key on the screen and
// its GENERATE row saved, on an embedded SQLite branch with 1,000 enrolled users whose rows also
// hold finger images. The real station screen runs offscreen with the simulated reader.
//
//   taskset -c 0 build/bench/bench_station            (goal: median <= 300 ms on one core)
//
// The 1,000 distinct synthetic fingers take minutes to grow and enrol, so their templates are
// kept in the temporary folder and reused by later runs.
#include "core/Globals.h"
#include "core/db/Connection.h"
#include "core/db/FinanceSchema.h"
#include "core/db/Query.h"
#include "core/db/mdlFIELD.h"
#include "core/settings/SettingsStore.h"
#include "fingerprint/engine/Synthetic.h"
#include "fingerprint/readers/Readers.h"
#include "station/formFINGER.h"
#include "ui/MessageBox.h"
#include "util/HexCodec.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kUsers = 1000;
constexpr std::uint64_t kSeed = 41;

QImage toQImage(const gp::engine::Image& image)
{
    const QImage view(image.pixels.data, image.width(), image.height(), static_cast<qsizetype>(image.pixels.step),
                      QImage::Format_Grayscale8);
    return view.copy();
}

QString enrolHex(int finger)
{
    const gp::engine::SyntheticFinger master(kSeed, finger);
    QList<gp::readers::FeatureExtraction> samples;
    for (int i = 1; i <= 3; ++i) {
        gp::readers::RawSample raw;
        raw.image = toQImage(master.impression(i));
        samples << gp::readers::extractFeatures(raw, gp::readers::kPurposeEnrollment);
    }
    return gp::mdlUTILS::bytesToHex(gp::readers::enrolTemplate(samples).Export());
}

std::vector<QString> galleryTemplates()
{
    const QString cache =
        QDir::temp().filePath(QStringLiteral("gatepass-bench-station-%1-%2.txt").arg(kSeed).arg(kUsers));
    std::vector<QString> hex;
    QFile file(cache);
    if (file.open(QIODevice::ReadOnly)) {
        QTextStream in(&file);
        while (!in.atEnd())
            hex.push_back(in.readLine());
        // A cache written by another version of the synthetic fingers or of the extractor would leave the probes
        // unmatched: it is reused only while its first template is what this build makes.
        if (hex.size() == kUsers && hex.front() == enrolHex(1))
            return hex;
    }
    hex.assign(kUsers, QString());
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
        workers.emplace_back([&] {
            for (int i = next++; i < kUsers; i = next++)
                hex[size_t(i)] = enrolHex(i + 1);
        });
    for (std::thread& w : workers)
        w.join();
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream out(&file);
        for (const QString& h : hex)
            out << h << '\n';
    }
    return hex;
}

// One branch database, settings store and station screen for the whole run.
struct Station {
    QTemporaryDir dir;
    std::unique_ptr<gp::station::formFINGER> screen;
    gp::readers::SimulatedBackend* sim = nullptr;

    Station()
    {
        gp::ui::MessageBox::setTestMode(true);
        gp::settings::setSettingsFolderForTesting(dir.filePath(QStringLiteral("config")));
        gp::gAppName = QStringLiteral("BENCH");
        gp::db::createSqliteDatabase(dir.path(), QStringLiteral("BENCH"));
        const QSqlDatabase db = gp::db::openDatabase(QStringLiteral("bench"), QStringLiteral("SQLITE:") + dir.path(),
                                                     QStringLiteral("BENCH"), {}, {});
        gp::db::setSharedConnection(QStringLiteral("bench"));
        gp::db::createFinanceSchema(db);
        gp::mdlFIELD::createWorkTables(db);

        const std::vector<QString> hex = galleryTemplates();
        // A stored finger image per row, as enrolment keeps one: the flow must not read them.
        const std::vector<std::uint8_t> png =
            gp::engine::encodePng(gp::engine::SyntheticFinger(kSeed, 1).impression(1));
        const QByteArray image(reinterpret_cast<const char*>(png.data()), qsizetype(png.size()));
        gp::db::Transaction transaction(db);
        for (int i = 0; i < kUsers; ++i)
            gp::db::execute(QStringLiteral("INSERT INTO TBLUSER (namauser, password, level, kodefinger, imgfinger) "
                                           "VALUES (?, ?, ?, ?, ?)"),
                            {QStringLiteral("USER%1").arg(i + 1, 4, 10, QLatin1Char('0')), QStringLiteral("pw"), 4,
                             hex[size_t(i)], image},
                            db);
        transaction.commit();

        sim = gp::readers::installSimulatedReader();
        screen = std::make_unique<gp::station::formFINGER>();
        screen->load();
        screen->show();
    }
};

std::unique_ptr<Station> g_station;

Station& station()
{
    return *g_station;
}

// The probe is a later impression of user `finger`'s finger; the last user makes the station
// compare all 1,000 templates, as a miss does.
void touchToKey(benchmark::State& state, int finger)
{
    Station& s = station();
    const QImage probe = toQImage(gp::engine::SyntheticFinger(kSeed, finger).impression(5));
    auto* key = s.screen->findChild<QLabel*>(QStringLiteral("lblKEY"));
    for (auto _ : state) {
        s.sim->reader()->touch(probe);
        if (key->text().isEmpty()) {
            state.SkipWithError("no key issued");
            break;
        }
    }
    const QString user = QStringLiteral("USER%1").arg(finger, 4, 10, QLatin1Char('0'));
    if (!gp::db::execute(QStringLiteral("SELECT MYKEY FROM GENERATE WHERE USERID = ?"), {user}).next())
        state.SkipWithError("no GENERATE row");
}

void BM_FingerToKey_LastOf1000(benchmark::State& state)
{
    touchToKey(state, kUsers);
}

void BM_FingerToKey_FirstOf1000(benchmark::State& state)
{
    touchToKey(state, 1);
}

// The flow's own share of the 1,000-user case: the rows read (four columns, no images) and every
// template decoded and imported, without the comparisons.
void BM_ReadAndImport1000(benchmark::State& state)
{
    station();
    for (auto _ : state) {
        QSqlQuery rows = gp::db::execute(QStringLiteral("SELECT namauser, password, level, kodefinger FROM TBLUSER"));
        int imported = 0;
        while (rows.next())
            imported +=
                gp::readers::importTemplate(gp::mdlUTILS::hexToBytes(rows.value(3).toString())).isEmpty() ? 0 : 1;
        benchmark::DoNotOptimize(imported);
    }
}

BENCHMARK(BM_ReadAndImport1000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FingerToKey_LastOf1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(21)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FingerToKey_FirstOf1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(21)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_station = std::make_unique<Station>(); // built before timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_station.reset(); // the screen goes before the application
    return 0;
}
