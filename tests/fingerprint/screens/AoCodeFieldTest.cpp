// The AO code field of AO enrolment: however a code arrives, the name shown and the row written are that code's.
#include "FingerScreensFixture.h"

#include "fingerprint/screens/formREGFINGERAO.h"
#include "screens/lookup/formBROWSE.h"
#include "ui/FlexGrid.h"

#include <functional>

namespace {

using gp::test::FingerScreensTest;

// Fixture with two known AOs, A0001 and A0002, and helpers that work the screen's widgets by
// object name. Tests type a code, leave the field, call settle() and then read the name; most go
// on through chameleonButton1, cmdSTART and simulated touches to the stored row.
class AoCodeField : public FingerScreensTest
{
protected:
    void SetUp() override
    {
        FingerScreensTest::SetUp();
        // The base SetUp may skip or fail, and its return does not stop this function, so the
        // inserts need their own guard.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("INSERT INTO TBLKOLEKTOR (kdkolektor, keterangan) VALUES (?, ?)", {"A0001", "RINA WIJAYA"});
        exec("INSERT INTO TBLKOLEKTOR (kdkolektor, keterangan) VALUES (?, ?)", {"A0002", "DEWI LESTARI"});
        // These names differ from those in TBLKOLEKTOR (A0001 IMG against RINA WIJAYA), so a test
        // can tell which table a name came from. The rows have an image but no template yet.
        for (const char* code : {"A0001", "A0002"})
            exec("INSERT INTO FINGERAO (kode, nama, fingerimg) VALUES (?, ?, ?)",
                 {code, QString::fromLatin1(code) + " IMG", QByteArray("BM1")});
    }

    static QLineEdit* code(QWidget* screen) { return child<QLineEdit>(screen, "txtKODE"); }
    static QString name(QWidget* screen) { return child<QLineEdit>(screen, "txtUSER")->text(); }
    // Replaces the text through key events: with the old text selected, the first key overwrites
    // it. The field is not left here, so the caller sends Enter or Tab itself.
    static void retype(QWidget* screen, const QString& typed)
    {
        code(screen)->setFocus();
        code(screen)->selectAll();
        QTest::keyClicks(code(screen), typed);
    }
    // Runs the event loop for 20 ms and then drains what is still queued, so that work posted when
    // the field is left has run before a test reads the screen.
    static void settle()
    {
        QTest::qWait(20);
        QCoreApplication::processEvents();
    }
};

struct Pick {
    const char* how;
    std::function<void(gp::lookup::formBROWSE*, int row)> pick;
};
const Pick kPicks[] = {
    {"Enter in the list",
     [](gp::lookup::formBROWSE* f, int row) {
         f->grid()->setCurrentCell(row, 0);
         QTest::keyClick(f->grid(), Qt::Key_Return);
     }},
    {"OK",
     [](gp::lookup::formBROWSE* f, int row) {
         // The click passes no row, so the cell must be made current first; the double click below
         // selects by position instead.
         f->grid()->setCurrentCell(row, 0);
         f->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
     }},
    {"double click",
     [](gp::lookup::formBROWSE* f, int row) {
         // As the window system delivers it: press, release, double click, release.
         const QPoint at = f->grid()->visualItemRect(f->grid()->item(row, 0)).center();
         QTest::mouseClick(f->grid()->viewport(), Qt::LeftButton, {}, at);
         QTest::mouseDClick(f->grid()->viewport(), Qt::LeftButton, {}, at);
         QTest::mouseRelease(f->grid()->viewport(), Qt::LeftButton, {}, at);
     }},
};

// Runs six rounds: three ways of picking times two ways of leaving the field. A round first
// settles on A0001 and then types a000, which is no full code, so the list opens and A0002 is
// picked. The name and the saved template must then follow A0002, not the earlier AO.
TEST_P(AoCodeField, aCodePickedFromTheListShowsItsOwnNameAndEnrolsItsOwnRow)
{
    for (const bool byEnter : {true, false}) {
        for (const Pick& how : kPicks) {
            const std::string where = std::string(how.how) + (byEnter ? ", code field left by Enter" : ", by Tab");
            // Without this, the template saved for A0002 in one round could satisfy the check at
            // the end of the next.
            exec("UPDATE FINGERAO SET fingerdata = NULL");
            gp::test::ModalCapture modals([&](QDialog* d) {
                if (d->objectName() != QLatin1String("formBROWSE"))
                    return int(QDialog::Rejected); // the image capture screen: the stored image counts
                return gp::test::execActive(d, [&](QDialog* dialog) {
                    auto* browse = static_cast<gp::lookup::formBROWSE*>(dialog);
                    // Confirms which code row 2 holds before it is picked. A failed ASSERT returns
                    // from this lambda, not from the test.
                    ASSERT_EQ(browse->grid()->textMatrix(2, 0), QStringLiteral("A0002")) << where;
                    how.pick(browse, 2);
                });
            });
            gp::fingerprint::formREGFINGERAO screen;
            showActive(&screen);
            retype(&screen, "a0001");
            QTest::keyClick(code(&screen), Qt::Key_Return);
            settle();
            ASSERT_EQ(name(&screen), "RINA WIJAYA") << where;

            retype(&screen, "a000");
            QTest::keyClick(code(&screen), byEnter ? Qt::Key_Return : Qt::Key_Tab);
            settle();
            // The list must have opened exactly once: A0001 was found without it, and leaving the
            // field must not bring it up twice. This has to be checked before chameleonButton1,
            // which opens another dialog.
            EXPECT_EQ(modals.opened(), QStringList{"formBROWSE"}) << where;
            EXPECT_EQ(code(&screen)->text(), "A0002") << where;
            EXPECT_EQ(name(&screen), "DEWI LESTARI") << where;

            click(&screen, "chameleonButton1");
            ASSERT_TRUE(enabled(&screen, "cmdSTART")) << where;
            click(&screen, "cmdSTART");
            enrolTouches(2);
            EXPECT_EQ(m_boxes.last().text, "DATA FINGER BERHASIL DISIMPAN") << where;
            EXPECT_TRUE(value("SELECT fingerdata FROM FINGERAO WHERE kode = ?", {"A0001"}).toString().isEmpty())
                << where;
            // Finger 2 was enrolled, and its impression 6 must verify against what was stored.
            EXPECT_TRUE(verifies(value("SELECT fingerdata FROM FINGERAO WHERE kode = ?", {"A0002"}).toString(), 2, 6))
                << where;
        }
    }
}

TEST_P(AoCodeField, aChangedCodeIsCheckedBeforeStartEvenWhenTheFieldWasNeverLeft)
{
    gp::fingerprint::formREGFINGERAO screen;
    showActive(&screen);
    retype(&screen, "a0001");
    QTest::keyClick(code(&screen), Qt::Key_Return);
    settle();
    gp::test::ModalCapture modals;
    click(&screen, "chameleonButton1");
    ASSERT_TRUE(enabled(&screen, "cmdSTART"));
    // The code changes without the field being left (as a paste with the mouse on START would).
    code(&screen)->setText("A0002");
    EXPECT_TRUE(name(&screen).isEmpty()) << "a name never stays beside another AO's code";
    // setText sends no key and moves no focus, so the new name can't come from leaving the field;
    // it has to be looked up when START is pressed.
    click(&screen, "cmdSTART");
    EXPECT_EQ(name(&screen), "DEWI LESTARI");
    enrolTouches(2);
    EXPECT_TRUE(value("SELECT fingerdata FROM FINGERAO WHERE kode = ?", {"A0001"}).toString().isEmpty());
    EXPECT_FALSE(value("SELECT fingerdata FROM FINGERAO WHERE kode = ?", {"A0002"}).toString().isEmpty());
}

// The limit is 25 characters and this name has 31. It is shown uncut, but START answers with one
// message and begins no enrolment, so the template and the short name in FINGERAO stay as seeded.
TEST_P(AoCodeField, aNameLongerThanItsColumnIsShownWholeAndRefusedAtStart)
{
    const QString longName = QStringLiteral("SRI RAHAYU KUSUMAWARDHANI PUTRI"); // 31 characters
    exec("INSERT INTO TBLKOLEKTOR (kdkolektor, keterangan) VALUES (?, ?)", {"A0003", longName});
    exec("INSERT INTO FINGERAO (kode, nama, fingerimg) VALUES (?, ?, ?)", {"A0003", "SRI", QByteArray("BM1")});
    gp::fingerprint::formREGFINGERAO screen;
    showActive(&screen);
    retype(&screen, "a0003");
    QTest::keyClick(code(&screen), Qt::Key_Return);
    settle();
    EXPECT_EQ(name(&screen), longName);
    gp::test::ModalCapture modals;
    click(&screen, "chameleonButton1");
    ASSERT_TRUE(enabled(&screen, "cmdSTART"));
    click(&screen, "cmdSTART");
    EXPECT_EQ(m_boxes.texts(), QStringList{"Nama AO terlalu panjang (maksimal 25 karakter)"});
    EXPECT_EQ(m_boxes.last().title, "Informasi");
    EXPECT_FALSE(enabled(&screen, "cmdCANCEL")) << "no enrolment started";
    enrolTouches(1);
    EXPECT_TRUE(value("SELECT fingerdata FROM FINGERAO WHERE kode = ?", {"A0003"}).toString().isEmpty());
    EXPECT_EQ(value("SELECT nama FROM FINGERAO WHERE kode = ?", {"A0003"}).toString(), "SRI");
}

// Once START is pressed the code and the AO are those of the enrolment until it ends or is cancelled: a code typed
// meanwhile (and left by Tab or Enter) neither shows another AO nor sends the template to another row.
TEST_P(AoCodeField, theCodeStaysFixedFromStartUntilTheEnrolmentEnds)
{
    gp::fingerprint::formREGFINGERAO screen;
    showActive(&screen);
    retype(&screen, "a0001");
    QTest::keyClick(code(&screen), Qt::Key_Return);
    settle();
    gp::test::ModalCapture modals;
    click(&screen, "chameleonButton1");
    ASSERT_TRUE(enabled(&screen, "cmdSTART"));

    // Cancelled: the field takes another code again.
    click(&screen, "cmdSTART");
    touch(1, 1);
    click(&screen, "cmdCANCEL");
    retype(&screen, "a0002");
    QTest::keyClick(code(&screen), Qt::Key_Tab);
    settle();
    EXPECT_EQ(code(&screen)->text(), "A0002");
    EXPECT_EQ(name(&screen), "DEWI LESTARI");
    retype(&screen, "a0001");
    QTest::keyClick(code(&screen), Qt::Key_Tab);
    settle();
    ASSERT_EQ(name(&screen), "RINA WIJAYA");

    click(&screen, "cmdSTART");
    touch(1, 1);
    touch(1, 2);
    // Both ways of leaving the field are tried halfway, after two of the four samples. The typed
    // a0002 must not stick.
    for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
        retype(&screen, "a0002");
        QTest::keyClick(code(&screen), leave);
        settle();
        EXPECT_EQ(code(&screen)->text(), "A0001");
        EXPECT_EQ(name(&screen), "RINA WIJAYA");
    }
    // The third and fourth touches complete the enrolment, which shows that the typing in between
    // lost none of the earlier samples.
    touch(1, 3);
    touch(1, 4);
    EXPECT_EQ(m_boxes.last().text, "DATA FINGER BERHASIL DISIMPAN");
    EXPECT_TRUE(verifies(value("SELECT fingerdata FROM FINGERAO WHERE kode = ?", {"A0001"}).toString(), 1, 6));
    EXPECT_TRUE(value("SELECT fingerdata FROM FINGERAO WHERE kode = ?", {"A0002"}).isNull());
    EXPECT_EQ(value("SELECT nama FROM FINGERAO WHERE kode = ?", {"A0002"}).toString(), "A0002 IMG");
}

GP_DATABASE_TEST_SUITE(AoCodeField);

} // namespace
