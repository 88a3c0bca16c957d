// Finger to key at the station: from the reader's SampleAcquired to the key on the screen and
// its GENERATE row saved, on an embedded SQLite branch with 1,000 enrolled users whose templates
// are real prints and whose rows also hold finger images. The real station screen runs offscreen
// with the simulated reader. Every touch searches all 1,000 records.
//
//   GATEPASS_FINGERPRINTS=<folder> taskset -c 0 build/bench/bench_station    (goal: <= 150 ms on one core)
//
// The users' records are made of the FVC images (bench/RealPrints.h), four impressions each: the
// fingers other than the one that touches and the stranger's, each under several impression choices, and the
// touching finger's own record last. Without the images the touches are skipped.
#include "bench/RealPrints.h"
#include "core/Globals.h"
#include "core/db/Connection.h"
#include "core/db/FinanceSchema.h"
#include "core/db/Query.h"
#include "core/db/mdlFIELD.h"
#include "core/settings/SettingsStore.h"
#include "fingerprint/biometrics/Biometrics.h"
#include "fingerprint/engine/Matcher.h"
#include "fingerprint/readers/Readers.h"
#include "fingerprint/synthetic/SyntheticFinger.h"
#include "station/formFINGER.h"
#include "ui/MessageBox.h"
#include "util/HexCodec.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

namespace {

constexpr int kUsers = 1000;

QImage toQImage(const gp::engine::Image& image)
{
    const QImage view(image.pixels.data, image.width(), image.height(), static_cast<qsizetype>(image.pixels.step),
                      QImage::Format_Grayscale8);
    return view.copy();
}

// The enrolled records (hex, the last one the touching finger's) and the touches: impression 5 of the touching
// finger, and an impression of a finger nobody holds.
struct Gallery {
    std::vector<QString> hex;
    gp::bench::RealPrint touch, stranger;
};

Gallery realGallery()
{
    Gallery g;
    const std::vector<gp::bench::RealPrint> prints = gp::bench::realPrints();
    if (prints.empty())
        return g;
    const std::vector<gp::engine::Template> singles = gp::bench::realPrintTemplates(prints);
    std::map<std::pair<std::string, int>, std::map<int, std::size_t>> fingers; // (set, finger) -> impression -> print
    for (std::size_t i = 0; i < prints.size(); ++i)
        fingers[{prints[i].set, prints[i].finger}][prints[i].impression] = i;
    const auto record = [&](const std::map<int, std::size_t>& impressions, const std::vector<int>& chosen) {
        std::vector<const gp::engine::Template*> views;
        for (const int k : chosen)
            if (const auto it = impressions.find(k); it != impressions.end())
                views.push_back(&singles[it->second]);
        return gp::engine::Template(gp::bench::recordOf(views));
    };
    // The touching finger: of the 500-dpi sets (the simulated reader's resolution), the finger whose impression 5
    // fits the record of its impressions 1 to 4 best, so that the key is issued whatever the gallery's threshold.
    double bestScore = -1;
    std::pair<std::string, int> touching;
    for (const auto& [id, impressions] : fingers) {
        if (prints[impressions.begin()->second].dpi != 500 || !impressions.count(5))
            continue;
        const gp::engine::Template r = record(impressions, {1, 2, 3, 4});
        const auto e = gp::bench::extractPrint(prints[impressions.at(5)]);
        if (r.views.empty() || !e)
            continue;
        const double s = gp::engine::score(gp::engine::MatchTemplate(r), gp::engine::MatchTemplate(e->features));
        if (s > bestScore) {
            bestScore = s;
            touching = id;
        }
    }
    g.touch = prints[fingers.at(touching).at(5)];
    const std::vector<std::vector<int>> choices = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 3, 5, 7}, {2, 4, 6, 8},
                                                   {1, 2, 5, 6}, {3, 4, 7, 8}, {1, 4, 5, 8}, {2, 3, 6, 7},
                                                   {1, 2, 7, 8}, {1, 3, 6, 8}, {2, 4, 5, 7}};
    // The stranger: the first 500-dpi finger with another finger number than the touching one, and nobody holds
    // its finger number in any set: two sets may hold the same fingers (FVC2000 DB1 and DB2 do), and a twin would be
    // the same person.
    for (const auto& [id, impressions] : fingers)
        if (id.second != touching.second && prints[impressions.begin()->second].dpi == 500) {
            g.stranger = prints[impressions.begin()->second];
            break;
        }
    for (const auto& chosen : choices)
        for (const auto& [id, impressions] : fingers) {
            if (id == touching || id.second == g.stranger.finger)
                continue;
            if (g.hex.size() + 1 == kUsers)
                break;
            const gp::engine::Template r = record(impressions, chosen);
            if (!r.views.empty())
                g.hex.push_back(QString::fromStdString(gp::bench::hexOf(gp::engine::exportTemplate(r))));
        }
    g.hex.push_back(QString::fromStdString(
        gp::bench::hexOf(gp::engine::exportTemplate(record(fingers.at(touching), {1, 2, 3, 4})))));
    return g;
}

// One branch database, settings store and station screen for the whole run.
struct Station {
    QTemporaryDir dir;
    Gallery gallery;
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

        gallery = realGallery();
        const std::vector<QString>& hex = gallery.hex;
        // A stored finger image per row, as enrolment keeps one: the flow must not read them.
        const std::vector<std::uint8_t> png = gp::engine::encodePng(gp::engine::SyntheticFinger(41, 1).impression(1));
        const QByteArray image(reinterpret_cast<const char*>(png.data()), qsizetype(png.size()));
        gp::db::Transaction transaction(db);
        for (int i = 0; i < int(hex.size()); ++i)
            gp::db::execute(QStringLiteral("INSERT INTO TBLUSER (namauser, password, level, kodefinger, imgfinger) "
                                           "VALUES (?, ?, ?, ?, ?)"),
                            {QStringLiteral("USER%1").arg(i + 1, 4, 10, QLatin1Char('0')), QStringLiteral("pw"), 4,
                             hex[size_t(i)], image},
                            db);
        transaction.commit();

        sim = gp::readers::installSimulatedReader();
        screen = std::make_unique<gp::station::formFINGER>();
        screen->load();
        // Every stranger touch must run the whole search; the pause after repeated failures would skip them.
        screen->controller().failedTouchPause().setLimits(0, 0);
        screen->show();
    }
};

std::unique_ptr<Station> g_station;

Station& station()
{
    return *g_station;
}

// A touch by the finger of the last user: the key is issued and its row saved.
void BM_FingerToKey_RealOf1000(benchmark::State& state)
{
    Station& s = station();
    if (s.gallery.hex.empty()) {
        state.SkipWithError("GATEPASS_FINGERPRINTS not set");
        return;
    }
    const QImage probe = toQImage(gp::engine::loadImage(s.gallery.touch.path, s.gallery.touch.dpi));
    auto* key = s.screen->findChild<QLabel*>(QStringLiteral("lblKEY"));
    for (auto _ : state) {
        s.sim->reader()->touch(probe);
        if (key->text().isEmpty()) {
            state.SkipWithError("no key issued");
            break;
        }
    }
    const QString user = QStringLiteral("USER%1").arg(s.gallery.hex.size(), 4, 10, QLatin1Char('0'));
    if (!gp::db::execute(QStringLiteral("SELECT MYKEY FROM GENERATE WHERE USERID = ?"), {user}).next())
        state.SkipWithError("no GENERATE row");
    state.counters["users"] = double(s.gallery.hex.size());
    state.SetLabel(s.gallery.touch.set + " " + std::to_string(s.gallery.touch.finger) + "_5");
}

// A touch by a finger nobody holds: the same search, and the failure shown.
void BM_StrangerTouch_RealOf1000(benchmark::State& state)
{
    Station& s = station();
    if (s.gallery.hex.empty()) {
        state.SkipWithError("GATEPASS_FINGERPRINTS not set");
        return;
    }
    const QImage probe = toQImage(gp::engine::loadImage(s.gallery.stranger.path, s.gallery.stranger.dpi));
    auto* key = s.screen->findChild<QLabel*>(QStringLiteral("lblKEY"));
    for (auto _ : state) {
        s.sim->reader()->touch(probe);
        if (!key->text().isEmpty()) {
            state.SkipWithError("a stranger got a key");
            break;
        }
    }
    state.SetLabel(s.gallery.stranger.set + " " + std::to_string(s.gallery.stranger.finger) + "_" +
                   std::to_string(s.gallery.stranger.impression));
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
                gp::biometrics::importTemplate(gp::mdlUTILS::hexToBytes(rows.value(3).toString())).isEmpty() ? 0 : 1;
        benchmark::DoNotOptimize(imported);
    }
}

BENCHMARK(BM_ReadAndImport1000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FingerToKey_RealOf1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(21)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StrangerTouch_RealOf1000)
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
