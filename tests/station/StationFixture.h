#pragma once
// A finance database with the work tables, synthetic fingers enrolled as users and AOs, the
// simulated reader and the message-box log, for the station tests.

#include "core/Globals.h"
#include "core/db/Query.h"
#include "core/db/ServerDate.h"
#include "core/db/mdlFIELD.h"
#include "fingerprint/biometrics/Biometrics.h"
#include "fingerprint/readers/Readers.h"
#include "fingerprint/synthetic/SyntheticFinger.h"
#include "station/KeyIssuer.h"
#include "tests/support/DatabaseFixture.h"
#include "tests/support/StoredTime.h"
#include "tests/support/TempSettings.h"
#include "tests/support/UiCapture.h"
#include "util/HexCodec.h"

#include <QImage>

#include <map>
#include <memory>

namespace gp::test {

// Impression `impression` (1-based) of synthetic finger `finger`; fingers are grown once per process.
inline QImage syntheticFinger(int finger, int impression)
{
    static std::map<int, std::unique_ptr<engine::SyntheticFinger>> fingers;
    auto it = fingers.find(finger);
    if (it == fingers.end())
        it = fingers.emplace(finger, std::make_unique<engine::SyntheticFinger>(5005, finger)).first;
    const engine::Image image = it->second->impression(impression);
    const QImage view(image.pixels.data, image.width(), image.height(), static_cast<qsizetype>(image.pixels.step),
                      QImage::Format_Grayscale8);
    return view.copy();
}

// The stored form (hex text) of a template enrolled from impressions 1 to 3 of a finger.
inline QString enrolledHex(int finger)
{
    static std::map<int, QString> cache;
    auto it = cache.find(finger);
    if (it != cache.end())
        return it->second;
    QList<biometrics::FeatureExtraction> samples;
    for (int i = 1; i <= 3; ++i) {
        readers::RawSample raw;
        raw.image = syntheticFinger(finger, i);
        samples << biometrics::extractFeatures(raw);
    }
    const QString hex = mdlUTILS::bytesToHex(biometrics::enrolTemplate(samples).Export());
    cache.emplace(finger, hex);
    return hex;
}

class StationTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        createFinanceSchema();
        mdlFIELD::createWorkTables();
        gLevel = kNoLevel;
    }
    void TearDown() override
    {
        readers::resetReaderBackend();
        gLevel = kNoLevel;
        DatabaseTest::TearDown();
    }

    static void exec(const QString& sql, const QVariantList& params = {}) { db::execute(sql, storedTimes(params)); }
    static QVariant value(const QString& sql, const QVariantList& params = {}) { return db::scalar(sql, params); }
    static int count(const QString& table) { return value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

    // The server's time to the second `daysAgo` days back; exec() stores it as it reads.
    static QDateTime serverStampOf(int daysAgo)
    {
        QDateTime now = mdlUTILS::serverDate();
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        return now.addDays(-daysAgo);
    }

    // A TBLUSER row; `finger` 0 enrols nothing.
    static void addUser(const QString& name, int level, int finger,
                        const QString& storedPassword = QStringLiteral("#pw"))
    {
        exec(QStringLiteral("INSERT INTO TBLUSER (namauser, password, level, kodefinger) VALUES (?, ?, ?, ?)"),
             {name, storedPassword, level, finger ? QVariant(enrolledHex(finger)) : QVariant(QString())});
    }
    static void addAo(const QString& code, const QString& name, int finger)
    {
        exec(QStringLiteral("INSERT INTO FINGERAO (kode, nama, fingerdata) VALUES (?, ?, ?)"),
             {code, name, enrolledHex(finger)});
    }
    // A sample as the reader delivers it: impression 5 of the finger (never used to enrol).
    static readers::RawSample sample(int finger, int impression = 5)
    {
        readers::RawSample raw;
        raw.image = syntheticFinger(finger, impression);
        return raw;
    }

    TempSettings m_settings;
    MessageCapture m_boxes;
};

} // namespace gp::test
