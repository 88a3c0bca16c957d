// The duplicate-finger check of both enrolment screens: a finger another person of the same kind
// already holds is refused with their name and nothing is saved; the same person re-enrols; the
// other kind's records and damaged rows take no part.
#include "FingerScreensFixture.h"

#include "fingerprint/engine/Template.h"
#include "fingerprint/readers/FingerImageFile.h"
#include "fingerprint/screens/DuplicateFinger.h"

#include "fingerprint/screens/formGETFINGERAO.h"
#include "fingerprint/screens/formREGFINGER.h"
#include "fingerprint/screens/formREGFINGERAO.h"

#include <QDir>

#include <cstdlib>
#include <thread>

namespace {

using gp::test::FingerScreensTest;

constexpr int kHeldFinger = 2;
constexpr int kOtherKindsFinger = 3;
const char* const kSaved = "DATA FINGER BERHASIL DISIMPAN";

class DuplicateFinger : public FingerScreensTest
{
protected:
    void SetUp() override
    {
        FingerScreensTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("INSERT INTO TBLKOLEKTOR (kdkolektor, keterangan) VALUES (?, ?)", {"AO001", "BUDI SANTOSO"});
        exec("INSERT INTO TBLKOLEKTOR (kdkolektor, keterangan) VALUES (?, ?)", {"AO002", "SITI AMINAH"});
    }

    // The stored form of a template enrolled from the four enrolment impressions of a finger.
    QString enrolledHex(int fingerNo)
    {
        QList<gp::biometrics::FeatureExtraction> samples;
        for (int i = 1; i <= gp::biometrics::FPRegisterTemplateX::kSamplesNeeded; ++i) {
            gp::readers::RawSample raw;
            raw.image = finger(fingerNo, i);
            samples << gp::biometrics::extractFeatures(raw);
        }
        return gp::mdlUTILS::bytesToHex(gp::biometrics::enrolTemplate(samples).Export());
    }
    static QVariant userTemplate(const char* name)
    {
        return value("SELECT kodefinger FROM TBLUSER WHERE namauser = ?", {QString::fromLatin1(name)});
    }
    static QVariant aoTemplate(const char* code)
    {
        return value("SELECT fingerdata FROM FINGERAO WHERE kode = ?", {QString::fromLatin1(code)});
    }
    // The AO screen with a code typed and its stored image taken into account, as the operator has it.
    static void chooseAo(gp::fingerprint::formREGFINGERAO& screen, const QString& code)
    {
        showActive(&screen);
        auto* field = child<QLineEdit>(&screen, "txtKODE");
        field->setFocus();
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
        gp::test::ModalCapture modals; // the image screen closes at once; START follows the stored image
        click(&screen, "chameleonButton1");
    }
};

TEST_P(DuplicateFinger, userFingerHeldByAnotherUserIsRefusedAndTheSameUserReEnrols)
{
    const QByteArray image("BM1");
    exec("INSERT INTO TBLUSER (namauser, level, imgfinger) VALUES (?, ?, ?)", {"ANDI", 4, image});
    exec("INSERT INTO TBLUSER (namauser, level, imgfinger) VALUES (?, ?, ?)", {"BROKEN", 4, image});
    exec("UPDATE TBLUSER SET kodefinger = 'ZZ' WHERE namauser = 'BROKEN'"); // damaged row, skipped
    exec("INSERT INTO TBLUSER (namauser, level, imgfinger, kodefinger) VALUES (?, ?, ?, ?)",
         {"BUDI", 4, image, enrolledHex(kHeldFinger)});
    exec("INSERT INTO FINGERAO (kode, nama, fingerdata) VALUES (?, ?, ?)",
         {"AO001", "BUDI SANTOSO", enrolledHex(kOtherKindsFinger)});

    gp::fingerprint::formREGFINGER andi("ANDI");
    showActive(&andi);
    click(&andi, "cmdSTART");
    enrolTouches(kHeldFinger);
    EXPECT_EQ(m_boxes.last().text, "Sidik jari ini sudah terdaftar atas nama BUDI");
    EXPECT_EQ(m_boxes.last().title, "Informasi");
    EXPECT_TRUE(userTemplate("ANDI").toString().isEmpty());
    EXPECT_TRUE(andi.isVisible());
    EXPECT_EQ(text(&andi, "lblEvents"), "Data finger belum tersimpan");

    // An AO's finger is no user's: the same screen saves it.
    click(&andi, "cmdSTART");
    enrolTouches(kOtherKindsFinger);
    EXPECT_EQ(m_boxes.last().text, kSaved);
    EXPECT_TRUE(verifies(userTemplate("ANDI").toString(), kOtherKindsFinger, 6));

    // BUDI's own record is left out of the search: he enrols his finger again.
    gp::fingerprint::formREGFINGER budi("BUDI");
    showActive(&budi);
    click(&budi, "cmdSTART");
    enrolTouches(kHeldFinger);
    EXPECT_EQ(m_boxes.last().text, kSaved);
    EXPECT_TRUE(budi.isHidden());
    EXPECT_EQ(userTemplate("BUDI").toString(), gp::mdlUTILS::bytesToHex(*budi.state().heldTemplate()));
}

TEST_P(DuplicateFinger, aoFingerHeldByAnotherAoIsRefusedAndTheSameAoReEnrols)
{
    const QByteArray image("BM1");
    exec("INSERT INTO FINGERAO (kode, nama, fingerimg, fingerdata) VALUES (?, ?, ?, ?)",
         {"AO001", "BUDI S   ", image, enrolledHex(kHeldFinger)});
    exec("INSERT INTO FINGERAO (kode, nama, fingerimg) VALUES (?, ?, ?)", {"AO002", "SITI", image});
    exec("INSERT INTO FINGERAO (kode, nama, fingerdata) VALUES (?, ?, ?)", {"AO009", "RUSAK", "ZZ"});
    exec("INSERT INTO TBLUSER (namauser, level, kodefinger) VALUES (?, ?, ?)",
         {"ANDI", 4, enrolledHex(kOtherKindsFinger)});

    gp::fingerprint::formREGFINGERAO siti;
    chooseAo(siti, "AO002");
    ASSERT_TRUE(enabled(&siti, "cmdSTART"));
    click(&siti, "cmdSTART");
    enrolTouches(kHeldFinger);
    EXPECT_EQ(m_boxes.last().text, "Sidik jari ini sudah terdaftar atas nama BUDI S (AO001)");
    EXPECT_TRUE(aoTemplate("AO002").isNull());
    EXPECT_TRUE(siti.isVisible());
    EXPECT_EQ(child<QLineEdit>(&siti, "txtKODE")->text(), "AO002");

    // A user's finger is no AO's.
    click(&siti, "cmdSTART");
    enrolTouches(kOtherKindsFinger);
    EXPECT_EQ(m_boxes.last().text, kSaved);
    EXPECT_TRUE(verifies(aoTemplate("AO002").toString(), kOtherKindsFinger, 6));

    gp::fingerprint::formREGFINGERAO budi;
    chooseAo(budi, "AO001");
    click(&budi, "cmdSTART");
    enrolTouches(kHeldFinger);
    EXPECT_EQ(m_boxes.last().text, kSaved);
    EXPECT_TRUE(budi.isHidden());
    EXPECT_EQ(aoTemplate("AO001").toString(), gp::mdlUTILS::bytesToHex(*budi.state().heldTemplate()));
}

// The station decides per touch, at the threshold for one touch against its gallery: a new record is refused when
// any one of its samples would be given to someone else, even though its four samples searched as one probe (four
// times the comparisons, a higher threshold) would pass. The touch here is the lower part of a later impression of
// BUDI's finger: it scores between those two thresholds against his record, with seven records of four views.
TEST_P(DuplicateFinger, aFingerTheStationWouldGiveToAnotherUserForOneTouchIsRefused)
{
    const QByteArray image("BM1");
    exec("INSERT INTO TBLUSER (namauser, level, imgfinger, kodefinger) VALUES (?, ?, ?, ?)",
         {"BUDI", 4, image, enrolledHex(kHeldFinger)});
    for (int other = 10; other <= 15; ++other)
        exec("INSERT INTO TBLUSER (namauser, level, kodefinger) VALUES (?, ?, ?)",
             {QStringLiteral("USER%1").arg(other), 4, enrolledHex(other)});
    exec("INSERT INTO TBLUSER (namauser, level, imgfinger) VALUES (?, ?, ?)", {"ANDI", 4, image});

    const QImage later = finger(kHeldFinger, 6);
    constexpr int kRows = 192;
    const QImage part = later.copy(0, later.height() - kRows, later.width(), kRows);
    gp::fingerprint::formREGFINGER andi("ANDI");
    showActive(&andi);
    click(&andi, "cmdSTART");
    for (int i = 0; i < gp::biometrics::FPRegisterTemplateX::kSamplesNeeded; ++i)
        sim().reader()->touch(part);
    ASSERT_TRUE(andi.state().heldTemplate().has_value());
    EXPECT_EQ(m_boxes.last().text, "Sidik jari ini sudah terdaftar atas nama BUDI");
    EXPECT_TRUE(userTemplate("ANDI").toString().isEmpty());

    // As the station would have it: that touch, against every stored record, is BUDI's.
    QList<gp::biometrics::Template> station;
    for (const char* name : {"BUDI", "USER10", "USER11", "USER12", "USER13", "USER14", "USER15"})
        station << gp::biometrics::importTemplate(gp::mdlUTILS::hexToBytes(userTemplate(name).toString()));
    gp::readers::RawSample raw;
    raw.image = part;
    const gp::biometrics::Identification touch =
        gp::biometrics::identifyTemplate(station, gp::biometrics::extractFeatures(raw).featureSet);
    EXPECT_EQ(touch.identified, 0) << touch.bestScore << " against " << touch.threshold;
}

// Real prints of the twelve FVC sets (GATEPASS_FINGERPRINTS): every finger enrolled for a user of its own from
// impressions 1-4. Someone else enrolling fvc2000 DB3 finger 109 from impressions 5-8 is refused as its holder's,
// because the station gives one of those touches to the holder.
struct FvcSet {
    const char* folder;
    int dpi;
};
constexpr FvcSet kFvcSets[] = {{"fvc2000/DB1_B", 500}, {"fvc2000/DB2_B", 500}, {"fvc2000/DB3_B", 500},
                               {"fvc2000/DB4_B", 500}, {"fvc2002/DB1_B", 500}, {"fvc2002/DB2_B", 569},
                               {"fvc2002/DB3_B", 500}, {"fvc2002/DB4_B", 500}, {"fvc2004/DB1_B", 500},
                               {"fvc2004/DB2_B", 500}, {"fvc2004/DB3_B", 512}, {"fvc2004/DB4_B", 500}};

struct RealFinger {
    QString user;                                          // e.g. FVC2000_DB3_109
    QList<gp::biometrics::FeatureExtraction> first, later; // impressions 1-4 and 5-8
};

// The extractions of every finger of every set, once per test program (on a few threads).
const QList<RealFinger>& realFingers(const QString& root)
{
    static QList<RealFinger> fingers;
    if (!fingers.isEmpty())
        return fingers;
    struct Job {
        QString path;
        int dpi, finger, impression;
    };
    QList<Job> jobs;
    for (const FvcSet& set : kFvcSets)
        for (int id = 101; id <= 110; ++id) {
            fingers.append({QString::fromLatin1(set.folder)
                                    .toUpper()
                                    .replace(QLatin1String("/"), QLatin1String("_"))
                                    .remove(QLatin1String("_B")) +
                                QStringLiteral("_%1").arg(id),
                            {},
                            {}});
            for (int k = 1; k <= 8; ++k)
                jobs.append(
                    {QDir(root).filePath(QStringLiteral("%1/%2_%3.tif").arg(QLatin1String(set.folder)).arg(id).arg(k)),
                     set.dpi, int(fingers.size() - 1), k});
        }
    QList<gp::biometrics::FeatureExtraction> extracted(jobs.size());
    std::vector<std::thread> threads;
    const unsigned count = 4;
    for (unsigned t = 0; t < count; ++t)
        threads.emplace_back([&, t] {
            for (qsizetype i = t; i < jobs.size(); i += count) {
                gp::readers::RawSample raw;
                raw.image = gp::readers::readFingerImage(jobs[i].path);
                raw.dpi = jobs[i].dpi;
                extracted[i] = gp::biometrics::extractFeatures(raw);
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (qsizetype i = 0; i < jobs.size(); ++i)
        (jobs[i].impression <= 4 ? fingers[jobs[i].finger].first : fingers[jobs[i].finger].later) << extracted[i];
    return fingers;
}

// A template of the good samples as the enrolment control takes them in turn.
gp::biometrics::Template enrolledInTurn(const QList<gp::biometrics::FeatureExtraction>& samples)
{
    QList<gp::biometrics::FeatureExtraction> taken;
    for (const gp::biometrics::FeatureExtraction& sample : samples)
        if (!sample.poor && gp::biometrics::matchesEarlierSamples(taken, sample))
            taken << sample;
    return gp::biometrics::enrolTemplate(taken);
}

// A record with every good sample as a view, as records enrolled before samples had to match each other are.
gp::biometrics::Template everySample(const QList<gp::biometrics::FeatureExtraction>& samples)
{
    gp::engine::Template record;
    for (const gp::biometrics::FeatureExtraction& sample : samples) {
        if (sample.poor)
            continue;
        gp::engine::Template single = gp::engine::templateFromFeatures(*sample.featureSet.engineFeatures());
        if (record.views.empty()) {
            record = single;
        } else {
            record.width = std::max(record.width, single.width);
            record.height = std::max(record.height, single.height);
            record.views.push_back(single.views.front());
        }
        record.views.back().viewNumber = std::uint8_t(record.views.size() - 1);
    }
    const std::vector<std::uint8_t> bytes = gp::engine::exportTemplate(record);
    return gp::biometrics::importTemplate(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

TEST_P(DuplicateFinger, realPrintsTheStationGivesToTheHolderAreRefused)
{
    const char* root = std::getenv("GATEPASS_FINGERPRINTS");
    if (root == nullptr || !QDir(QString::fromLocal8Bit(root)).exists(QStringLiteral("fvc2000/DB3_B")))
        GTEST_SKIP() << "GATEPASS_FINGERPRINTS not set";
    const QList<RealFinger>& fingers = realFingers(QString::fromLocal8Bit(root));
    QList<gp::biometrics::Template> station;
    for (const RealFinger& f : fingers) {
        station << everySample(f.first);
        exec("INSERT INTO TBLUSER (namauser, level, kodefinger) VALUES (?, ?, ?)",
             {f.user, 4, gp::mdlUTILS::bytesToHex(station.last().Export())});
    }
    exec("INSERT INTO TBLUSER (namauser, level) VALUES (?, ?)", {"BARU", 4});
    const qsizetype holder =
        std::find_if(fingers.begin(), fingers.end(),
                     [](const RealFinger& f) { return f.user == QLatin1String("FVC2000_DB3_109"); }) -
        fingers.begin();
    ASSERT_LT(holder, fingers.size());

    // At the station, a touch of impressions 5-8 goes to the holder.
    QList<gp::biometrics::FeatureExtraction> givenFirst;
    for (const gp::biometrics::FeatureExtraction& touch : fingers[holder].later)
        if (!touch.poor && gp::biometrics::identifyTemplate(station, touch.featureSet).identified == holder)
            givenFirst.prepend(touch);
        else
            givenFirst.append(touch);
    ASSERT_TRUE(!givenFirst.front().poor &&
                gp::biometrics::identifyTemplate(station, givenFirst.front().featureSet).identified == holder);

    // So a record of them is refused for anyone else, whether it holds all four (as enrolment once made it) or
    // those the enrolment control takes when such a touch comes first; the holder may enrol them.
    for (const gp::biometrics::Template& again : {everySample(fingers[holder].later), enrolledInTurn(givenFirst)}) {
        const QString hex = gp::mdlUTILS::bytesToHex(again.Export());
        EXPECT_EQ(gp::duplicatefinger::otherHolder(gp::duplicatefinger::Enrolee::User, "BARU", hex),
                  std::optional<QString>(QStringLiteral("FVC2000_DB3_109")));
        EXPECT_EQ(gp::duplicatefinger::otherHolder(gp::duplicatefinger::Enrolee::User, "FVC2000_DB3_109", hex),
                  std::nullopt);
    }
}

GP_DATABASE_TEST_SUITE(DuplicateFinger);

} // namespace
