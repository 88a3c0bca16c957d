// The stored fingers as the station reads them for a search: a gallery large enough to be imported on several
// threads, damaged rows among the good ones, a gallery too large for a small import cache, and the preload.
#include "station/StoredFingers.h"
#include "fingerprint/engine/Template.h"
#include "station/StoredFingersPreload.h"
#include "tests/station/StationFixture.h"

#include <mutex>

using namespace gp;
using gp::station::Department;

namespace {

// A record of `views` views of a few minutiae, distinct for each `seed`, on a `side` px square.
QString recordHex(int seed, int views, int side)
{
    engine::Template t;
    t.width = t.height = static_cast<std::uint16_t>(side);
    for (int v = 0; v < views; ++v) {
        engine::TemplateView view;
        view.viewNumber = static_cast<std::uint8_t>(v);
        for (int m = 0; m < 12; ++m) {
            engine::RecordMinutia minutia;
            minutia.x = static_cast<std::uint16_t>((seed * 37 + m * 53 + v * 11) % (side - 1));
            minutia.y = static_cast<std::uint16_t>((seed * 91 + m * 29 + v * 7) % (side - 1));
            minutia.angle = static_cast<std::uint8_t>(seed + m * 19 + v);
            view.minutiae.push_back(minutia);
        }
        t.views.push_back(view);
    }
    const std::vector<std::uint8_t> bytes = engine::exportTemplate(t);
    return mdlUTILS::bytesToHex(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

class StoredFingersTest : public test::StationTest
{
protected:
    void TearDown() override
    {
        biometrics::forgetImportedTemplates();
        StationTest::TearDown();
    }
    static void addRows(int count, int views, int side, const std::map<int, QVariant>& damaged = {})
    {
        db::Transaction transaction(gConn());
        for (int i = 0; i < count; ++i) {
            const auto bad = damaged.find(i);
            exec(QStringLiteral("INSERT INTO TBLUSER (namauser, password, level, kodefinger) VALUES (?, ?, ?, ?)"),
                 {QStringLiteral("U%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("#pw%1").arg(i), i % 5,
                  bad != damaged.end() ? bad->second : QVariant(recordHex(i, views, side))});
        }
        transaction.commit();
    }
};

// Every good row comes back with its own person and template, in the server's order, whatever rows among them are
// damaged (text that is not hex, a record cut short, a record with a wrong length, no template at all).
TEST_P(StoredFingersTest, EveryGoodRowIsImportedAroundTheDamagedOnes)
{
    const QString cut = recordHex(7, 4, 400).chopped(8);
    QString wrongLength = recordHex(8, 4, 400);
    wrongLength[23] = wrongLength[23] == u'0' ? u'1' : u'0';
    const std::map<int, QVariant> damaged = {{0, QStringLiteral("ZZ")},
                                             {7, cut},
                                             {8, wrongLength},
                                             {150, QVariant(QString())},
                                             {399, QStringLiteral("464D52")}};
    addRows(400, 4, 400, damaged);

    const station::StoredFingers stored = station::readStoredFingers(Department::Finance);
    ASSERT_EQ(stored.people.size(), 400 - qsizetype(damaged.size()));
    ASSERT_EQ(stored.templates.size(), stored.people.size());
    qsizetype at = 0;
    for (int i = 0; i < 400; ++i) {
        if (damaged.count(i))
            continue;
        const station::Person& person = stored.people.at(at);
        EXPECT_EQ(person.code, QStringLiteral("U%1").arg(i, 4, 10, QLatin1Char('0')));
        EXPECT_EQ(person.storedPassword.toString(), QStringLiteral("#pw%1").arg(i));
        EXPECT_EQ(person.level, i % 5);
        EXPECT_EQ(mdlUTILS::bytesToHex(stored.templates.at(at).Export()), recordHex(i, 4, 400)) << i;
        ASSERT_NE(stored.templates.at(at).matchTemplate(), nullptr);
        ++at;
    }
}

// A gallery that takes more memory than a small cache would hold (300 records of sixteen views on the largest
// sensor, about 150 MB match-ready, where 10,000 users of four real views take about 170 MB) is imported once: the
// next touch finds every record ready instead of building them all again.
TEST_P(StoredFingersTest, ALargeGalleryIsImportedOnce)
{
    addRows(300, 16, 2000);
    const station::StoredFingers first = station::readStoredFingers(Department::Finance);
    const station::StoredFingers again = station::readStoredFingers(Department::Finance);
    ASSERT_EQ(first.templates.size(), 300);
    ASSERT_EQ(again.templates.size(), 300);
    int rebuilt = 0;
    for (qsizetype i = 0; i < first.templates.size(); ++i)
        rebuilt += first.templates.at(i).matchTemplate() != again.templates.at(i).matchTemplate();
    EXPECT_EQ(rebuilt, 0);
}

QStringList g_warnings;
std::mutex g_warningsMutex;

void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const std::lock_guard lock(g_warningsMutex);
    if (type == QtWarningMsg)
        g_warnings << message;
}

// The preload reads and imports on a login of its own in the background, as a touch would (a damaged row is
// skipped and logged there too); stopping it early leaves nothing running.
TEST_P(StoredFingersTest, ThePreloadImportsOnItsOwnLoginAndStopsWhenAsked)
{
    addRows(300, 4, 400, {{5, QStringLiteral("ZZ")}});
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    {
        station::StoredFingersPreload preload;
        preload.start(Department::Finance);
        preload.wait();
        preload.start(Department::Finance);
        preload.cancel();
        preload.start(Department::Finance); // and its destructor stops it
    }
    qInstallMessageHandler(previous);
    ASSERT_GE(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings.first().contains(QStringLiteral("skipping a template"))) << g_warnings.first().toStdString();
    EXPECT_EQ(station::readStoredFingers(Department::Finance).templates.size(), 299);
}

GP_DATABASE_TEST_SUITE(StoredFingersTest);

} // namespace
