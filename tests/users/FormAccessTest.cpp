/*
 * Drives the access rights screen against a real TBLUSER table: rights are written by SQL, the
 * screen loads them into check boxes, a test clicks boxes and the save button, and the columns are
 * read back. Saving takes two statements, a reset and then a set, and the tests pin down what each
 * may touch and that a failed set also undoes the reset. The sub-rights of Kartu Piutang depend on
 * their main box, both on load and on click.
 */
#include "users/formACCESS.h"

#include "core/db/FinanceSchema.h"
#include "tests/users/UserScreenFixture.h"
#include "users/AccessRights.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using namespace gp;
using namespace gp::users;

namespace {

class FormAccessTest : public test::UserScreenTest
{
protected:
    void setRights(const QString& name, const QMap<QString, int>& values)
    {
        // One UPDATE per right. The column name is put into the text because a placeholder can
        // stand only for a value, so the keys must be real column names.
        for (auto it = values.begin(); it != values.end(); ++it)
            db::execute(QStringLiteral("UPDATE TBLUSER SET %1 = ? WHERE namauser = ?").arg(it.key()),
                        {it.value(), name});
    }
    QMap<QString, int> storedRights(const QString& name)
    {
        QMap<QString, int> out;
        // Reads the columns one at a time; a NULL counts as 0 through toInt().
        for (const QString& col : db::tbluserRightsColumns())
            out[col] = column(name, col).toInt();
        return out;
    }
    // click() runs the save before it returns, so the result and the table can be checked straight
    // afterwards.
    static void save(formACCESS& screen) { screen.findChild<QPushButton*>(QStringLiteral("cmdSAVE"))->click(); }
};

TEST_P(FormAccessTest, LoadStatesAndKartuPiutangFrame)
{
    setRights("USER4", {{"accKP", 1}, {"accKP1", 1}, {"accKP2", 0}, {"accKASIR", 1}, {"accPK", 1}});
    // Sub-rights stored without their main right: the screen must show them unticked and their
    // frame disabled.
    setRights("USER3", {{"accKP", 0}, {"accKP1", 1}, {"accKP2", 1}});
    {
        formACCESS screen(QStringLiteral("USER4"));
        EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("lblNMUSER"))->text(), QStringLiteral("USER4"));
        EXPECT_EQ(screen.windowTitle(), QStringLiteral(" Hak Access Program User"));
        EXPECT_TRUE(screen.chkPROGRAM(14)->isChecked());
        EXPECT_TRUE(screen.chkPROGRAM(3)->isChecked());
        EXPECT_TRUE(screen.chkPROGRAM(23)->isChecked());
        EXPECT_FALSE(screen.chkPROGRAM(0)->isChecked());
        EXPECT_TRUE(screen.chkKP(0)->isChecked());
        EXPECT_FALSE(screen.chkKP(1)->isChecked());
        EXPECT_TRUE(screen.frmACCESS2()->isEnabled());

        // Box 14 is the main right, accKP. Unticking it clears the sub-box and disables the frame;
        // ticking it again enables the frame. The third click leaves it off, so the save stores 0
        // for accKP and both sub-rights.
        screen.chkPROGRAM(14)->click();
        EXPECT_FALSE(screen.chkKP(0)->isChecked());
        EXPECT_FALSE(screen.frmACCESS2()->isEnabled());
        screen.chkPROGRAM(14)->click();
        EXPECT_TRUE(screen.frmACCESS2()->isEnabled());
        screen.chkPROGRAM(14)->click();
        save(screen);
        EXPECT_EQ(screen.result(), QDialog::Accepted);
        const auto stored = storedRights("USER4");
        EXPECT_EQ(stored["accKP"], 0);
        EXPECT_EQ(stored["accKP1"], 0);
        EXPECT_EQ(stored["accKP2"], 0);
        EXPECT_EQ(stored["accKASIR"], 1);
    }
    {
        formACCESS screen(QStringLiteral("USER3"));
        EXPECT_FALSE(screen.chkPROGRAM(14)->isChecked());
        EXPECT_FALSE(screen.frmACCESS2()->isEnabled());
        EXPECT_FALSE(screen.chkKP(0)->isChecked());
        EXPECT_FALSE(screen.chkKP(1)->isChecked());
    }
    {
        // A name with no rights to load gives a screen with all 24 boxes empty, and saving it
        // still ends as accepted without a message.
        formACCESS screen(QStringLiteral("NOBODY"));
        for (int i = 0; i < 24; ++i)
            EXPECT_FALSE(screen.chkPROGRAM(i)->isChecked()) << i;
        save(screen);
        EXPECT_EQ(screen.result(), QDialog::Accepted);
        EXPECT_TRUE(m_boxes.texts().isEmpty());
    }
}

TEST_P(FormAccessTest, SaveSetsEveryBoxedRightAndClearsGlkbOnly)
{
    // Start from the opposite of what the boxes will say, so every column must change.
    QMap<QString, int> before;
    for (const QString& col : db::tbluserRightsColumns())
        before[col] = 1;
    setRights("USER2", before);
    // These two columns and the password share the row with the rights but are not rights, so the
    // save must leave them as they are.
    db::execute(QStringLiteral("UPDATE TBLUSER SET namakomputer = 'PC9', progaccess = '2' WHERE namauser = 'USER2'"));
    const QVariant password = column("USER2", "password");

    formACCESS screen(QStringLiteral("USER2"));
    QMap<QString, int> expected;
    for (size_t i = 0; i < users::kProgramRights.size(); ++i) {
        // Ticks boxes 0, 3, 6 and so on. The Kartu Piutang box is ticked as well, because its
        // sub-boxes are usable only while it is on, and accKP2 is expected to be stored as 1.
        const bool tick = i % 3 == 0 || i == users::kKartuPiutangBox;
        screen.chkPROGRAM(static_cast<int>(i))->setChecked(tick);
        expected[QString::fromLatin1(users::kProgramRights[i].column)] = tick ? 1 : 0;
    }
    screen.chkKP(0)->setChecked(false);
    screen.chkKP(1)->setChecked(true);
    expected["accKP1"] = 0;
    expected["accKP2"] = 1;
    // No box stands for accGLKB, so the 1 stored above falls to 0 through the reset and nothing
    // sets it again.
    expected["accGLKB"] = 0;
    save(screen);

    const auto stored = storedRights("USER2");
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(stored.value(it.key(), -1), it.value()) << it.key().toStdString();
    // 24 program rights, two Kartu Piutang sub-rights and accGLKB.
    EXPECT_EQ(stored.size(), 27);
    EXPECT_EQ(column("USER2", "namakomputer").toString(), QStringLiteral("PC9"));
    EXPECT_EQ(column("USER2", "progaccess").toString(), QStringLiteral("2"));
    EXPECT_EQ(column("USER2", "password"), password);
    // Another user's row is untouched.
    EXPECT_EQ(storedRights("USER1").value("accTABLE"), 0);

    // Saving unchanged rewrites the same values.
    formACCESS again(QStringLiteral("USER2"));
    save(again);
    EXPECT_EQ(storedRights("USER2"), stored);
}

TEST_P(FormAccessTest, FailingSetLeavesTheOldRights)
{
    setRights("USER4", {{"accKASIR", 1}, {"accSALES", 1}, {"accGLKB", 1}});
    // Loaded while all columns still exist, so that the failure falls on the save and not on the
    // load.
    formACCESS screen(QStringLiteral("USER4"));
    screen.chkPROGRAM(0)->setChecked(true);
    // accTABLEVCR is named only by the second statement, so the reset runs and the set fails.
    db::execute(QStringLiteral("ALTER TABLE TBLUSER DROP COLUMN accTABLEVCR"));
    save(screen);
    EXPECT_NE(screen.result(), QDialog::Accepted);
    ASSERT_EQ(m_boxes.shown().size(), 1);
    // Only the fixed first line is compared; the text after the line break is left open.
    EXPECT_TRUE(m_boxes.last().text.startsWith(QStringLiteral("Proses simpan hak akses gagal !\r\n")));
    EXPECT_EQ(m_boxes.last().icon, ui::MessageBox::Icon::Critical);
    // The reset alone would have left 0 here, so the 1s show that both statements were rolled back
    // together. Single columns are read because storedRights() would also ask for the dropped one.
    EXPECT_EQ(column("USER4", "accKASIR").toInt(), 1);
    EXPECT_EQ(column("USER4", "accSALES").toInt(), 1);
    EXPECT_EQ(column("USER4", "accGLKB").toInt(), 1);
    // The tick on box 0 was not stored either.
    EXPECT_EQ(column("USER4", "accTABLE").toInt(), 0);
}

// TEST_P bodies run only once their suite is instantiated with parameters, so a new parameterised
// fixture needs a line like this too.
GP_DATABASE_TEST_SUITE(FormAccessTest);

} // namespace
