// The duplicate-finger check of both enrolment screens: a finger another person of the same kind
// already holds is refused with their name and nothing is saved; the same person re-enrols; the
// other kind's records and damaged rows take no part.
#include "FingerScreensFixture.h"

#include "fingerprint/formGETFINGERAO.h"
#include "fingerprint/formREGFINGER.h"
#include "fingerprint/formREGFINGERAO.h"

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
        QList<gp::readers::FeatureExtraction> samples;
        for (int i = 1; i <= gp::readers::FPRegisterTemplateX::kSamplesNeeded; ++i) {
            gp::readers::RawSample raw;
            raw.image = finger(fingerNo, i);
            samples << gp::readers::extractFeatures(raw);
        }
        return gp::mdlUTILS::bytesToHex(gp::readers::enrolTemplate(samples).Export());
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
    static void chooseAo(gp::formREGFINGERAO& screen, const QString& code)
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

    gp::formREGFINGER andi("ANDI");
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
    gp::formREGFINGER budi("BUDI");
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

    gp::formREGFINGERAO siti;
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

    gp::formREGFINGERAO budi;
    chooseAo(budi, "AO001");
    click(&budi, "cmdSTART");
    enrolTouches(kHeldFinger);
    EXPECT_EQ(m_boxes.last().text, kSaved);
    EXPECT_TRUE(budi.isHidden());
    EXPECT_EQ(aoTemplate("AO001").toString(), gp::mdlUTILS::bytesToHex(*budi.state().heldTemplate()));
}

GP_DATABASE_TEST_SUITE(DuplicateFinger);

} // namespace
