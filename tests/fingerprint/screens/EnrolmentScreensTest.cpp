/*
 * Drives the enrolment screens through a simulated reader and checks both what the operator sees
 * and what the database holds. A stored image switches START on, START begins a series of four
 * touches, and the fourth good one writes the template and closes the screen. The AO screen works
 * by a typed code on FINGERAO, the user screen by a name given at construction on TBLUSER. Touches
 * reach whichever screen is capturing through the shared reader, so the order of clicks and
 * touches in each test matters. Templates are judged by verifying a further impression of the
 * finger, not only by comparing text.
 */
#include "FingerScreensFixture.h"

#include "fingerprint/screens/formGETFINGER.h"
#include "fingerprint/screens/formGETFINGERAO.h"
#include "fingerprint/screens/formREGFINGER.h"
#include "fingerprint/screens/formREGFINGERAO.h"

namespace {

using gp::test::FingerScreensTest;

// Seeds AO codes and one user without image or template, and adds the operator actions the tests
// share. The base class supplies the database, the reader and the message-box log.
class EnrolmentScreens : public FingerScreensTest
{
protected:
    void SetUp() override
    {
        // The base must run first: it creates the tables that the inserts below fill.
        FingerScreensTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before any SQL runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        // AO001 has a different name in TBLKOLEKTOR than in TBLAO, which lets a test tell which
        // table a name came from. AO002 is in TBLKOLEKTOR alone.
        exec("INSERT INTO TBLKOLEKTOR (kdkolektor, keterangan) VALUES (?, ?)", {"AO001", "BUDI SANTOSO"});
        exec("INSERT INTO TBLKOLEKTOR (kdkolektor, keterangan) VALUES (?, ?)", {"AO002", "SITI AMINAH"});
        exec("INSERT INTO TBLAO (kdao, keterangan) VALUES (?, ?)", {"AO001", "BUDI S   "});
        // With imgfinger left NULL this user cannot START until an image is captured or a test
        // stores one.
        exec("INSERT INTO TBLUSER (namauser, level) VALUES (?, ?)", {"ANDI", 4});
    }

    // The image capture screen as an operator uses it: RUN, one touch, Save.
    int captureAndSave(QDialog* screen, int fingerNo)
    {
        // RUN has to come before the touch, as the reader delivers a sample at once and does not
        // keep it for later. Impression 8 is outside the 1 to 4 used for enrolling, so the image
        // and the template come from different scans.
        click(screen, "cmdRUN");
        touch(fingerNo, 8);
        click(screen, "cmdSAVE");
        return QDialog::Accepted;
    }

    // Enters the code by key events, so the field's own key handling takes part: typing ao001
    // leaves AO001 in the field. Return ends the entry and makes the screen look the code up.
    static void typeCode(QWidget* screen, const QString& typed)
    {
        auto* code = child<QLineEdit>(screen, "txtKODE");
        code->setFocus();
        QTest::keyClicks(code, typed);
        QTest::keyClick(code, Qt::Key_Return);
    }

    // Reads the text of a line edit, where the inherited text() reads a label.
    static QString field(QWidget* screen, const char* name) { return child<QLineEdit>(screen, name)->text(); }
};

// Follows one AO from typed code to stored template. The image capture creates the FINGERAO row
// with the TBLAO name, and completing the enrolment then updates that row without touching the
// name.
TEST_P(EnrolmentScreens, aoImageThenEnrolmentFillsTheRowAndTheTemplateVerifiesTheFinger)
{
    gp::fingerprint::formREGFINGERAO screen;
    showActive(&screen);
    EXPECT_FALSE(enabled(&screen, "cmdSTART"));
    EXPECT_FALSE(enabled(&screen, "cmdCANCEL"));

    typeCode(&screen, "ao001");
    EXPECT_EQ(field(&screen, "txtKODE"), "AO001");
    EXPECT_EQ(field(&screen, "txtUSER"), "BUDI SANTOSO");

    // The capture must exist before the click, because the image screen opens inside it and the
    // lambda has to operate that screen while the click is still under way.
    gp::test::ModalCapture modals([&](QDialog* d) { return captureAndSave(d, 1); });
    click(&screen, "chameleonButton1");
    ASSERT_EQ(modals.opened(), QStringList{"formGETFINGERAO"});
    EXPECT_TRUE(enabled(&screen, "cmdSTART"));
    // The screen shows the longer TBLKOLEKTOR name while the row gets the shorter TBLAO one.
    // Trimming drops the blanks that the seeded name ends with.
    EXPECT_EQ(value("SELECT nama FROM FINGERAO WHERE kode = ?", {"AO001"}).toString().trimmed(), "BUDI S");

    click(&screen, "cmdSTART");
    EXPECT_TRUE(enabled(&screen, "cmdCANCEL"));
    touch(1, 1);
    touch(1, 2);
    // The label names the touch it waits for, not the number done: two accepted samples give 3 of
    // 4.
    EXPECT_EQ(text(&screen, "lblProgress"), "Tempelkan jari (3 dari 4)");
    EXPECT_TRUE(showsPicture(&screen));
    touch(1, 3);
    touch(1, 4);

    EXPECT_EQ(m_boxes.last().text, "DATA FINGER BERHASIL DISIMPAN");
    EXPECT_EQ(m_boxes.last().title, "Informasi");
    // The fourth touch alone completes the enrolment; no Save click follows. The screen hides with
    // Accepted and empties its fields.
    EXPECT_TRUE(screen.isHidden());
    EXPECT_EQ(screen.result(), QDialog::Accepted);
    EXPECT_TRUE(field(&screen, "txtKODE").isEmpty());
    EXPECT_TRUE(field(&screen, "txtUSER").isEmpty());

    const QString stored = value("SELECT fingerdata FROM FINGERAO WHERE kode = ?", {"AO001"}).toString();
    // The screen object still holds its template after hiding and clearing its fields, so the
    // database text can be compared with it byte for byte.
    EXPECT_EQ(stored, gp::mdlUTILS::bytesToHex(*screen.state().heldTemplate()));
    // Impression 6 took no part in the enrolment, so this checks recognition of a new scan of
    // finger 1. Finger 2 must fail against the same template.
    EXPECT_TRUE(verifies(stored, 1, 6));
    EXPECT_FALSE(verifies(stored, 2, 1));
    // The row the image capture made keeps its name.
    EXPECT_EQ(value("SELECT nama FROM FINGERAO WHERE kode = ?", {"AO001"}).toString().trimmed(), "BUDI S");
}

// Deletes the row between START and the last touch, so the final write has nothing to update and
// must insert. The new row takes its name from TBLKOLEKTOR, the only table that has AO002, and no
// longer reads OLD.
TEST_P(EnrolmentScreens, aoCompletionInsertsTheRowWhenItIsGone)
{
    // Three bytes are enough for START to be enabled: what counts is that an image is stored, not
    // that it decodes as a picture.
    exec("INSERT INTO FINGERAO (kode, nama, fingerimg) VALUES (?, ?, ?)", {"AO002", "OLD", QByteArray("BMx")});
    gp::fingerprint::formREGFINGERAO screen;
    showActive(&screen);
    typeCode(&screen, "AO002");
    gp::test::ModalCapture modals; // the image screen is closed at once; the stored image counts
    click(&screen, "chameleonButton1");
    ASSERT_TRUE(enabled(&screen, "cmdSTART"));
    click(&screen, "cmdSTART");
    exec("DELETE FROM FINGERAO WHERE kode = ?", {"AO002"});
    enrolTouches(3);

    EXPECT_EQ(m_boxes.last().text, "DATA FINGER BERHASIL DISIMPAN");
    EXPECT_EQ(value("SELECT nama FROM FINGERAO WHERE kode = ?", {"AO002"}).toString().trimmed(), "SITI AMINAH");
    EXPECT_TRUE(verifies(value("SELECT fingerdata FROM FINGERAO WHERE kode = ?", {"AO002"}).toString(), 3, 7));
}

// The code is cleared after START has become available, so the button is still enabled and the
// check has to happen in the click itself.
TEST_P(EnrolmentScreens, startWithAnEmptyCodeSaysSoAndDoesNotEnrol)
{
    exec("INSERT INTO FINGERAO (kode, nama, fingerimg) VALUES (?, ?, ?)", {"AO001", "BUDI", QByteArray("BM1")});
    gp::fingerprint::formREGFINGERAO screen;
    showActive(&screen);
    typeCode(&screen, "AO001");
    gp::test::ModalCapture modals;
    click(&screen, "chameleonButton1");
    ASSERT_TRUE(enabled(&screen, "cmdSTART"));
    child<QLineEdit>(&screen, "txtKODE")->clear();
    click(&screen, "cmdSTART");
    EXPECT_EQ(m_boxes.texts(), QStringList{"Kode AO tidak boleh kosong"});
    EXPECT_EQ(m_boxes.last().title, "Informasi");
    EXPECT_TRUE(child<QLineEdit>(&screen, "txtKODE")->hasFocus());
    EXPECT_FALSE(enabled(&screen, "cmdCANCEL"));
    // Four good touches would complete an enrolment if one had begun. The template column must
    // stay empty; a NULL reads as an empty string through toString().
    enrolTouches(1);
    EXPECT_EQ(value("SELECT fingerdata FROM FINGERAO WHERE kode = ?", {"AO001"}).toString(), "");
}

// The button is enabled for every case, even without a row, so the decision falls when it is
// clicked. Only a row with both an image and a non-blank template opens formPASS.
TEST_P(EnrolmentScreens, passButtonOpensThePasswordScreenOnlyForAnAoWithImageAndTemplate)
{
    struct Case {
        const char* name;
        QVariant image;
        QVariant data;
        bool opens;
    };
    // A default QVariant carries no value and stands for SQL NULL in the cases below.
    const QVariant null;
    // The three-blank template shows that a test for NULL alone would not do: blanks count as no
    // template.
    const Case cases[] = {
        {"no row", null, null, false},
        {"image only", QByteArray("BM1"), null, false},
        {"template only", null, QString("0A0B"), false},
        {"blank template", QByteArray("BM1"), QString("   "), false},
        {"image and template", QByteArray("BM1"), QString("0A0B"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM FINGERAO");
        // Wrapped in std::string because == on two const char pointers compares addresses, not
        // characters.
        if (std::string(c.name) != "no row")
            exec("INSERT INTO FINGERAO (kode, nama, fingerimg, fingerdata) VALUES (?, ?, ?, ?)",
                 {"AO001", "BUDI", c.image, c.data});
        gp::fingerprint::formREGFINGERAO screen;
        showActive(&screen);
        typeCode(&screen, "AO001");
        gp::test::ModalCapture modals;
        ASSERT_TRUE(enabled(&screen, "cmdPASS"));
        click(&screen, "cmdPASS");
        EXPECT_EQ(modals.opened(), c.opens ? QStringList{"formPASS"} : QStringList{});
        // Back in the code field the button waits for the operator to leave it again.
        child<QLineEdit>(&screen, "txtKODE")->setFocus();
        EXPECT_FALSE(enabled(&screen, "cmdPASS"));
    }
}

// The user screen decides about START already in its constructor, from the stored image, and again
// after the image screen closes. Neither check needs the screen to be shown.
TEST_P(EnrolmentScreens, userStartFollowsTheStoredImage)
{
    exec("INSERT INTO TBLUSER (namauser, level, imgfinger) VALUES (?, ?, ?)", {"RINA", 4, QByteArray("BM2")});
    {
        gp::fingerprint::formREGFINGER withImage("RINA");
        EXPECT_TRUE(enabled(&withImage, "cmdSTART"));
    }
    gp::fingerprint::formREGFINGER screen("ANDI");
    EXPECT_EQ(field(&screen, "txtUSER"), "ANDI");
    EXPECT_FALSE(enabled(&screen, "cmdSTART"));
    gp::test::ModalCapture modals([&](QDialog* d) { return captureAndSave(d, 4); });
    click(&screen, "chameleonButton1");
    EXPECT_EQ(modals.opened(), QStringList{"formGETFINGER"});
    EXPECT_TRUE(enabled(&screen, "cmdSTART"));
}

// Enrols finger 2 and then finger 3 for the same user. The second run must succeed despite the
// existing template and replace it, so that only finger 3 verifies afterwards.
TEST_P(EnrolmentScreens, userEnrolmentReplacesTheEarlierTemplate)
{
    exec("UPDATE TBLUSER SET imgfinger = ? WHERE namauser = ?", {QByteArray("BM3"), "ANDI"});
    for (const int fingerNo : {2, 3}) {
        // A new screen for each pass, since a completed enrolment hides the one it ran on.
        gp::fingerprint::formREGFINGER screen("ANDI");
        showActive(&screen);
        click(&screen, "cmdSTART");
        enrolTouches(fingerNo);
        EXPECT_EQ(m_boxes.last().text, "DATA FINGER BERHASIL DISIMPAN");
        EXPECT_TRUE(screen.isHidden());
    }
    const QString stored = value("SELECT kodefinger FROM TBLUSER WHERE namauser = ?", {"ANDI"}).toString();
    EXPECT_TRUE(verifies(stored, 3, 6));
    EXPECT_FALSE(verifies(stored, 2, 6));
}

TEST_P(EnrolmentScreens, aNameStoredWithTrailingBlanksIsEnrolledAsItsOwnRow)
{
    // The grid shows 'JOKO  ' as JOKO and hands that name on; the image, the template and the duplicate check
    // must all find the stored row, and its earlier finger is his own, not another person's.
    exec("INSERT INTO TBLUSER (namauser, level) VALUES (?, ?)", {"JOKO  ", 4});
    // The same finger twice on purpose: in the second pass the stored template already matches it,
    // and the duplicate check must recognise that as the user's own row.
    for (const int fingerNo : {5, 5}) {
        gp::fingerprint::formREGFINGER screen("JOKO");
        showActive(&screen);
        gp::test::ModalCapture modals([&](QDialog* d) { return captureAndSave(d, fingerNo); });
        click(&screen, "chameleonButton1");
        ASSERT_TRUE(enabled(&screen, "cmdSTART"));
        click(&screen, "cmdSTART");
        enrolTouches(fingerNo);
        EXPECT_EQ(m_boxes.last().text, "DATA FINGER BERHASIL DISIMPAN");
    }
    EXPECT_TRUE(verifies(value("SELECT kodefinger FROM TBLUSER WHERE namauser = ?", {"JOKO  "}).toString(), 5, 6));
    // Both passes saved an image, yet one row holds one. The user seeded in SetUp has none, so he
    // does not add to the count.
    EXPECT_EQ(value("SELECT COUNT(*) FROM TBLUSER WHERE imgfinger IS NOT NULL", {}).toInt(), 1);
}

// Covers two ways a write can fail: an update that matches no row, and a statement the database
// rejects. After both, the screen stays open with its name or code in place. Unlike the AO screen,
// which inserts a missing row, the user screen reports it.
TEST_P(EnrolmentScreens, aFailedWriteKeepsTheScreenOpenWithItsTemplate)
{
    exec("UPDATE TBLUSER SET imgfinger = ? WHERE namauser = ?", {QByteArray("BM3"), "ANDI"});
    exec("INSERT INTO FINGERAO (kode, nama, fingerimg) VALUES (?, ?, ?)", {"AO001", "BUDI", QByteArray("BM1")});

    // A user whose row went away: the update finds nothing to change.
    gp::fingerprint::formREGFINGER user("ANDI");
    showActive(&user);
    click(&user, "cmdSTART");
    // Deleted after START, so the loss only shows when the fourth touch triggers the write.
    exec("DELETE FROM TBLUSER WHERE namauser = ?", {"ANDI"});
    enrolTouches(5);
    EXPECT_TRUE(m_boxes.last().text.contains("tidak ada di TBLUSER"));
    EXPECT_TRUE(user.isVisible());
    EXPECT_EQ(text(&user, "lblEvents"), "Data finger belum tersimpan");
    // The template survives the failed write, though the database has no row for it.
    EXPECT_TRUE(user.state().heldTemplate().has_value());
    EXPECT_EQ(child<QLineEdit>(&user, "txtUSER")->text(), "ANDI");

    // A statement that fails: its description in a plain box.
    gp::fingerprint::formREGFINGERAO ao;
    showActive(&ao);
    typeCode(&ao, "AO001");
    gp::test::ModalCapture modals;
    click(&ao, "chameleonButton1");
    click(&ao, "cmdSTART");
    exec("DROP TABLE FINGERAO");
    enrolTouches(6);
    // The wording comes from the database and varies with it, so the test only requires some text
    // that is not the success message, in a box without an icon.
    EXPECT_FALSE(m_boxes.last().text.isEmpty());
    EXPECT_NE(m_boxes.last().text, "DATA FINGER BERHASIL DISIMPAN");
    EXPECT_EQ(m_boxes.last().icon, gp::ui::MessageBox::Icon::None);
    EXPECT_TRUE(ao.isVisible());
    EXPECT_EQ(child<QLineEdit>(&ao, "txtKODE")->text(), "AO001");
}

// Cancel and a reader error end the enrolment; a disconnect only interrupts it. All of this is
// reported in the status line, and no message box may appear.
TEST_P(EnrolmentScreens, statusLineFollowsCancelDisconnectAndError)
{
    exec("UPDATE TBLUSER SET imgfinger = ? WHERE namauser = ?", {QByteArray("BM3"), "ANDI"});
    gp::fingerprint::formREGFINGER screen("ANDI");
    showActive(&screen);
    click(&screen, "cmdSTART");
    touch(1, 1);
    EXPECT_EQ(text(&screen, "lblProgress"), "Tempelkan jari (2 dari 4)");
    click(&screen, "cmdCANCEL");
    EXPECT_EQ(text(&screen, "lblEvents"), "Operation canceled by program");
    EXPECT_FALSE(enabled(&screen, "cmdCANCEL"));
    // A touch after Cancel must not be counted or bring the guidance back.
    touch(1, 2);
    EXPECT_EQ(text(&screen, "lblProgress"), "");

    click(&screen, "cmdSTART");
    // A new START wipes the status text left by the earlier cancel.
    EXPECT_EQ(text(&screen, "lblEvents"), "");
    touch(1, 1);
    sim().disconnectReader();
    EXPECT_EQ(text(&screen, "lblEvents"), "Device disconnected");
    // CANCEL staying enabled shows that the enrolment is still running without a reader.
    EXPECT_TRUE(enabled(&screen, "cmdCANCEL"));
    sim().connectReader();
    EXPECT_EQ(text(&screen, "lblEvents"), "Device connected");
    touch(1, 2);
    // The sample taken before the disconnect still counts: one before and one after it make two,
    // so the third is asked for.
    EXPECT_EQ(text(&screen, "lblProgress"), "Tempelkan jari (3 dari 4)");
    // The status line shows the numeric code, here 1, and not the description passed with it.
    sim().reader()->fail(gp::readers::kErrorGeneral, "sensor failure");
    EXPECT_EQ(text(&screen, "lblEvents"), "Error is 1");
    EXPECT_FALSE(enabled(&screen, "cmdCANCEL"));
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(m_boxes.texts().isEmpty());
}

// Follows the guidance through good and poor touches, and checks that START is disabled from its
// click until the enrolment ends by Cancel or by an error.
TEST_P(EnrolmentScreens, guidanceAsksForEachTouchAndStartStaysOffWhileEnrolling)
{
    exec("UPDATE TBLUSER SET imgfinger = ? WHERE namauser = ?", {QByteArray("BM3"), "ANDI"});
    gp::fingerprint::formREGFINGER screen("ANDI");
    showActive(&screen);
    // Taken once the window is shown, to prove later that longer texts do not resize it.
    const QSize size = screen.size();
    EXPECT_TRUE(enabled(&screen, "cmdSTART"));
    EXPECT_EQ(text(&screen, "lblProgress"), "");

    // Before the first touch and after each one, the screen says which touch it waits for.
    click(&screen, "cmdSTART");
    EXPECT_FALSE(enabled(&screen, "cmdSTART"));
    EXPECT_EQ(text(&screen, "lblProgress"), "Tempelkan jari (1 dari 4)");
    touch(2, 1);
    EXPECT_EQ(text(&screen, "lblProgress"), "Tempelkan jari (2 dari 4)");
    // A poor scan does not count: the screen goes on asking for touch 2 and adds the reason.
    sim().reader()->touchPoor();
    EXPECT_EQ(text(&screen, "lblProgress"), "Tempelkan jari (2 dari 4) - scan kurang baik, ulangi");
    EXPECT_FALSE(enabled(&screen, "cmdSTART"));
    touch(2, 2);
    touch(2, 3);
    EXPECT_EQ(text(&screen, "lblProgress"), "Tempelkan jari (4 dari 4)");
    // The longest guidance and the status texts fit the window it opened with.
    EXPECT_EQ(screen.size(), size);
    // An unchanged window size alone would also hold if the label cut its text off, so the label's
    // width is compared with the width of the longest text.
    auto* guidance = child<QLabel>(&screen, "lblProgress");
    EXPECT_GE(guidance->width(),
              guidance->fontMetrics().horizontalAdvance("Tempelkan jari (2 dari 4) - scan kurang baik, ulangi"));

    // Cancel ends the enrolment: START is offered again.
    click(&screen, "cmdCANCEL");
    EXPECT_TRUE(enabled(&screen, "cmdSTART"));
    EXPECT_EQ(text(&screen, "lblProgress"), "");
    // So does a reader error.
    click(&screen, "cmdSTART");
    EXPECT_FALSE(enabled(&screen, "cmdSTART"));
    sim().reader()->fail(gp::readers::kErrorGeneral, "sensor failure");
    EXPECT_TRUE(enabled(&screen, "cmdSTART"));
    EXPECT_EQ(screen.size(), size);
}

// The user START enrols is the one the template goes to, whatever the name field shows by the end.
TEST_P(EnrolmentScreens, theUserStaysFixedFromStartUntilTheEnrolmentEnds)
{
    exec("UPDATE TBLUSER SET imgfinger = ? WHERE namauser = ?", {QByteArray("BM3"), "ANDI"});
    // The second user has an image too and could be enrolled himself, so a template written to the
    // wrong row would show up.
    exec("INSERT INTO TBLUSER (namauser, level, imgfinger) VALUES (?, ?, ?)", {"BUDI", 4, QByteArray("BM4")});
    gp::fingerprint::formREGFINGER screen("ANDI");
    showActive(&screen);
    click(&screen, "cmdSTART");
    touch(2, 1);
    touch(2, 2);
    auto* name = child<QLineEdit>(&screen, "txtUSER");
    EXPECT_TRUE(name->isReadOnly());
    // Read-only stops typing but not setText(), so the name can be changed here between the second
    // and third touch.
    name->setText("BUDI");
    touch(2, 3);
    touch(2, 4);
    EXPECT_EQ(m_boxes.last().text, "DATA FINGER BERHASIL DISIMPAN");
    EXPECT_TRUE(verifies(value("SELECT kodefinger FROM TBLUSER WHERE namauser = ?", {"ANDI"}).toString(), 2, 6));
    EXPECT_TRUE(value("SELECT kodefinger FROM TBLUSER WHERE namauser = ?", {"BUDI"}).isNull());
}

// Anyone touching during someone else's enrolment is refused: four different fingers never make a record.
TEST_P(EnrolmentScreens, touchesOfOtherFingersAreRefusedAndTheRecordHoldsOneFinger)
{
    exec("UPDATE TBLUSER SET imgfinger = ? WHERE namauser = ?", {QByteArray("BM3"), "ANDI"});
    gp::fingerprint::formREGFINGER screen("ANDI");
    showActive(&screen);
    const QSize size = screen.size();
    click(&screen, "cmdSTART");
    // Once this sample is accepted, later ones have to come from the same finger. The screen now
    // waits for touch 2, and the three foreign touches must leave it there.
    touch(2, 1);
    for (const int other : {3, 4, 5}) {
        touch(other, 1);
        EXPECT_EQ(text(&screen, "lblProgress"), "Tempelkan jari (2 dari 4) - bukan jari yang sama, ulangi") << other;
    }
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    // One accepted and three refused touches make four in all, but nothing may be written yet.
    EXPECT_TRUE(value("SELECT kodefinger FROM TBLUSER WHERE namauser = ?", {"ANDI"}).toString().isEmpty());
    EXPECT_EQ(screen.size(), size);
    auto* guidance = child<QLabel>(&screen, "lblProgress");
    EXPECT_GE(guidance->width(), guidance->fontMetrics().horizontalAdvance(guidance->text()));

    touch(2, 2);
    // A foreign touch between good ones does not discard those already accepted: touches 1 to 4 of
    // finger 2 still complete the record.
    touch(3, 2);
    touch(2, 3);
    touch(2, 4);
    // Comparing the whole list shows that the refusals opened no box and that the success message
    // came once.
    EXPECT_EQ(m_boxes.texts(), QStringList{"DATA FINGER BERHASIL DISIMPAN"});
    const QString stored = value("SELECT kodefinger FROM TBLUSER WHERE namauser = ?", {"ANDI"}).toString();
    EXPECT_TRUE(verifies(stored, 2, 6));
    for (const int other : {3, 4, 5})
        EXPECT_FALSE(verifies(stored, other, 6)) << other;
}

// TEST_P bodies run only for the parameters their suite is instantiated with, so this line has to
// stay with the tests.
GP_DATABASE_TEST_SUITE(EnrolmentScreens);

} // namespace
