/*
 * Drives the user maintenance screen with key, mouse and button events and compares what follows
 * in the grid, the message boxes and the TBLUSER row. The starting data is five users, USER0 to
 * USER4, one for each level, so a fresh grid has six rows with its header. The operator's level is
 * the global gLevel, where a lower number is more senior, and tests that depend on it set it
 * before they build the screen. The answer to a confirmation is likewise scripted before the key
 * that raises it. Many tests build the screen without showing it, and those that depend on focus
 * call showActive first. The cases are parameterised by database backend, so SQL that differs
 * between SQLite and PostgreSQL branches on backend().
 */
#include "users/formUSER.h"

#include "screens/lookup/formBROWSE.h"
#include "tests/users/UserScreenFixture.h"
#include "users/AccessStore.h"
#include "users/UserPanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <string_view>

using namespace gp;
using namespace gp::users;
using Answer = ui::MessageBox::Answer;

namespace {

class FormUserTest : public test::UserScreenTest
{
protected:
    // Leaves `from` for `to` as a Tab would, then lets a refused field take the focus back.
    static void leave(QWidget* from, QWidget* to)
    {
        // The field has to hold the focus first: without that, focusing the next widget would send
        // it no focus-out and its check would not run.
        from->setFocus(Qt::TabFocusReason);
        to->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    // Opens the panel with Insert and fills it without moving the focus, so the fields are not
    // checked one by one on the way and the save meets them as they are. A negative level leaves
    // the options unclicked. The name goes in as key strokes, the password and branch by setText.
    void fillNew(formUSER& screen, const QString& name, const QString& password, int level, const QString& branch)
    {
        users::UserPanel* p = screen.panel();
        QTest::keyClick(screen.grid(), Qt::Key_Insert);
        QTest::keyClicks(p->txtNMUSER, name);
        p->txtPASSWORD->setText(password);
        if (level >= 0)
            p->optLEVEL[static_cast<size_t>(level)]->click();
        p->txtKODECAB->setText(branch);
    }
};

// Return, F1 and F2 work on users of the operator's own level and below; Delete works only
// strictly below. For operator 2 that means rows 0 and 1 refuse everything, row 2 can be opened
// but not deleted, and rows 3 and 4 allow both.
TEST_P(FormUserTest, GridKeysFollowSeniority)
{
    for (int op : {0, 2, 4}) {
        for (int row = 0; row < 5; ++row) {
            gLevel = op;
            const QString name = levelUser(row);
            const std::string where = "operator " + std::to_string(op) + " row " + std::to_string(row);
            {
                // A new screen for each key keeps an open panel or a deleted row from influencing
                // the next check.
                formUSER screen;
                pressOn(screen.grid(), name, Qt::Key_Return);
                EXPECT_EQ(screen.state().isEdit, row >= op) << where;
                EXPECT_EQ(screen.panel()->isVisibleTo(&screen), row >= op) << where;
            }
            for (int key : {int(Qt::Key_F1), int(Qt::Key_F2)}) {
                test::ModalCapture modals;
                formUSER screen;
                pressOn(screen.grid(), name, key);
                const QStringList expected =
                    row >= op ? QStringList{key == Qt::Key_F1 ? "formACCESS" : "formREGFINGER"} : QStringList{};
                EXPECT_EQ(modals.opened(), expected) << where << " key " << key;
            }
            {
                formUSER screen;
                // Yes is scripted even where deletion is forbidden, so a user who survives was
                // protected by the level rule and not by the answer.
                m_boxes.answer(Answer::Yes);
                pressOn(screen.grid(), name, Qt::Key_Delete);
                EXPECT_EQ(userExists(name), row <= op) << where;
                // A deletion takes the grid from six rows to five; any refusal has to leave it at
                // six.
                EXPECT_EQ(screen.grid()->rows() == 5, row > op) << where;
                // The database is shared by the whole loop, so a deleted user is put back before
                // the next key or operator counts rows again.
                if (!userExists(name))
                    addUser(name, row, QStringLiteral("JKT"));
            }
        }
    }
}

// Row 0 holds the column titles. If the cursor could reach it, the keys would act on a user called
// NAMA USER, so both ways up are tried and the cursor must stay on row 1, which is USER0.
TEST_P(FormUserTest, HeaderRowIsNeverAUser)
{
    gLevel = 0;
    for (int key : {int(Qt::Key_Return), int(Qt::Key_F1), int(Qt::Key_F2), int(Qt::Key_Delete)}) {
        QStringList shownNames; // what the rights and enrolment screens were opened for
        // Texts are gathered from all line edits and labels of the dialog, so the check does not
        // depend on which widget shows the name.
        test::ModalCapture modals([&](QDialog* d) {
            for (const QLineEdit* edit : d->findChildren<QLineEdit*>())
                shownNames << edit->text();
            for (const QLabel* label : d->findChildren<QLabel*>())
                shownNames << label->text();
            return QDialog::Rejected;
        });
        formUSER screen;
        showActive(&screen);
        screen.grid()->setFocus();
        QTest::keyClick(screen.grid(), Qt::Key_Up); // on row 1 already
        QTest::keyClick(screen.grid(), Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(screen.grid()->currentRow(), 1);
        m_boxes.answer(Answer::Yes);
        QTest::keyClick(screen.grid(), static_cast<Qt::Key>(key));
        EXPECT_EQ(modals.opened().size(), key == Qt::Key_F1 || key == Qt::Key_F2 ? 1 : 0) << key;
        EXPECT_FALSE(shownNames.join(u'|').contains(QStringLiteral("NAMA USER"))) << key;
        // This is the counter-check to the line above: USER0 must turn up in the gathered texts,
        // otherwise the missing header title would prove nothing.
        EXPECT_EQ(shownNames.join(u'|').contains(levelUser(0)), key == Qt::Key_F1 || key == Qt::Key_F2) << key;
        EXPECT_EQ(screen.state().isEdit, key == Qt::Key_Return) << key;
        if (key == Qt::Key_Return) {
            EXPECT_EQ(screen.panel()->txtNMUSER->text(), levelUser(0));
        }
        EXPECT_NE(screen.panel()->txtNMUSER->text(), QStringLiteral("NAMA USER"));
        for (const ui::MessageBox::Shown& box : m_boxes.shown())
            EXPECT_FALSE(box.text.contains(QStringLiteral("NAMA USER"))) << box.text.toStdString();
    }
}

// An operator may only hand out levels below his own. Operator 2 gets options 3 and 4 for a new
// user; for a colleague of level 2 the whole group is locked, with the stored level still checked.
TEST_P(FormUserTest, LevelOptionsForNewAndSameLevelUsers)
{
    gLevel = 2;
    formUSER screen;
    QTest::keyClick(screen.grid(), Qt::Key_Insert);
    const auto& opt = screen.panel()->optLEVEL;
    EXPECT_FALSE(opt[0]->isEnabled() || opt[1]->isEnabled() || opt[2]->isEnabled());
    EXPECT_TRUE(opt[3]->isEnabled() && opt[4]->isEnabled());
    EXPECT_FALSE(screen.findChild<QWidget*>(QStringLiteral("frmGRID"))->isEnabled());
    // The grid's frame is disabled while the panel for a new user is open, so the panel has to
    // close before the grid can take keys again.
    screen.panel()->cmdCANCEL->click();

    addUser(QStringLiteral("MGR2"), 2, QStringLiteral("JKT"));
    // MGR2 was inserted directly in the table, so the grid must be reloaded before his row can be
    // found.
    screen.SHOWTBLGRID();
    pressOn(screen.grid(), QStringLiteral("MGR2"), Qt::Key_Return);
    for (QRadioButton* option : opt)
        EXPECT_FALSE(option->isEnabled());
    EXPECT_TRUE(opt[2]->isChecked());
}

// Follows one user through an insert, a reopening and an update, comparing the stored columns with
// what the panel and the grid show.
TEST_P(FormUserTest, NewUserStoredWithCipherAndShownAgain)
{
    gLevel = 0;
    formUSER screen;
    users::UserPanel* p = screen.panel();
    fillNew(screen, QStringLiteral("budi"), QStringLiteral("Abc123"), 3, QStringLiteral("JKT"));
    QTest::keyClicks(p->txtSHARE, QStringLiteral("y"));
    QTest::keyClicks(p->txtNMKOMPUTER, QStringLiteral("pc-01"));
    p->optPROGRAM[3]->click();
    p->cmdSAVE->click();
    ASSERT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join(" | ").toStdString();

    // The stored text must equal the cipher's own output, since reading it back depends on the
    // same cipher and key. The next check rules out a cipher that returns its input unchanged.
    EXPECT_EQ(column("BUDI", "password").toString(), mdlUTILS::encryptText("Abc123", "lorikan"));
    EXPECT_NE(column("BUDI", "password").toString(), QStringLiteral("Abc123"));
    EXPECT_EQ(column("BUDI", "level").toInt(), 3);
    EXPECT_TRUE(column("BUDI", "share").toBool());
    // The program choice is stored as the index of the chosen button, written as text:
    // optPROGRAM[3] becomes "3".
    EXPECT_EQ(column("BUDI", "progaccess").toString(), QStringLiteral("3"));
    EXPECT_FALSE(column("BUDI", "tanggal").isNull());
    // A computer name was typed above, yet the column is expected to stay NULL while the share
    // flag is set.
    EXPECT_TRUE(column("BUDI", "namakomputer").isNull());
    EXPECT_FALSE(p->isVisibleTo(&screen));
    // The new user is expected on the last grid row, with level 3 shown as SUPERVISOR and branch
    // JKT as JAKARTA.
    const int row = screen.grid()->rows() - 1;
    EXPECT_EQ(screen.grid()->textMatrix(row, 0), QStringLiteral("BUDI"));
    EXPECT_EQ(screen.grid()->textMatrix(row, 1), QStringLiteral("SUPERVISOR"));
    EXPECT_EQ(screen.grid()->textMatrix(row, 2), QStringLiteral("JAKARTA"));

    // Reopening shows the password in plain text again, which takes a decryption, and locks the
    // name, so the save that follows changes this row and cannot rename it.
    pressOn(screen.grid(), QStringLiteral("BUDI"), Qt::Key_Return);
    EXPECT_EQ(p->txtPASSWORD->text(), QStringLiteral("Abc123"));
    EXPECT_TRUE(p->txtNMUSER->isReadOnly());
    EXPECT_TRUE(p->optPROGRAM[3]->isChecked());
    EXPECT_TRUE(p->optLEVEL[3]->isChecked());
    EXPECT_EQ(p->txtSHARE->text(), QStringLiteral("Y"));
    p->txtPASSWORD->setText(QStringLiteral("Baru2026"));
    p->optLEVEL[4]->click();
    p->cmdSAVE->click();
    EXPECT_EQ(mdlUTILS::decryptText(column("BUDI", "password").toString(), "lorikan"), QStringLiteral("Baru2026"));
    EXPECT_EQ(column("BUDI", "level").toInt(), 4);
}

// Each case spoils one field and leaves the others valid, so the message shows which check stopped
// the save. Exactly one box is allowed, and the focus must go to the field at fault.
TEST_P(FormUserTest, SaveChecksShowTheirMessageAndKeepThePanel)
{
    gLevel = 0;
    struct Case {
        QString name;
        QString password;
        // With -1 no level option is clicked.
        int level;
        QString branch;
        QString message;
        // Object name of the widget that must hold the focus after the refusal; for a missing
        // level this is the last option of the group.
        QString focus;
    };
    const Case cases[] = {
        {"", "abcd", 3, "JKT", "Nama user tidak boleh kosong ....!", "txtNMUSER"},
        {"BARU", "", 3, "JKT", "Password tidak boleh kosong ....!", "txtPASSWORD"},
        {"BARU", "ab cd", 3, "JKT", "Invalid character in password!", "txtPASSWORD"},
        {"BARU", "ab-cd", 3, "JKT", "Invalid character in password!", "txtPASSWORD"},
        {"BARU", "abcd", -1, "JKT", "Level tidak boleh kosong ....!", "optLEVEL(4)"},
        {"BARU", "abcd", 3, "", "Kode Cab/Posko tidak boleh kosong ....!", "txtKODECAB"},
    };
    for (const Case& c : cases) {
        formUSER screen;
        showActive(&screen);
        fillNew(screen, c.name, c.password, c.level, c.branch);
        screen.panel()->cmdSAVE->setFocus();
        m_boxes.shown(); // log cleared below
        // Moving the focus to the button already counts as leaving the name field and may have
        // shown a box. Clearing the log here leaves only what the click itself reports.
        ui::MessageBox::reset();
        screen.panel()->cmdSAVE->click();
        // Focus changes may still be queued when click returns, so they are processed before the
        // focused widget is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(m_boxes.texts(), QStringList{c.message});
        EXPECT_EQ(m_boxes.last().title, QStringLiteral("Info"));
        EXPECT_EQ(screen.focusWidget()->objectName(), c.focus) << c.message.toStdString();
        EXPECT_TRUE(screen.panel()->isVisible());
        EXPECT_FALSE(userExists("BARU"));
    }
}

// Runs the checks that fire when a field loses the focus. A refused value empties the field, shows
// one message and brings the focus back; an accepted one may be rewritten, as lower case to upper,
// and lets the focus go.
TEST_P(FormUserTest, FieldChecksOnLeaving)
{
    gLevel = 0;
    formUSER screen;
    showActive(&screen);
    users::UserPanel* p = screen.panel();
    QTest::keyClick(screen.grid(), Qt::Key_Insert);

    struct Case {
        QLineEdit* field;
        QString typed;
        // What the field must contain after it was left: empty when refused, otherwise the value
        // as the screen rewrites it.
        QString left;
        QString message;
    };
    // The lengths lie on both sides of each limit: 2 and 3 letters for the shortest name, 30 and
    // 31 for the longest, 3 and 4 for the password. The 31st letter has the name refused, not cut.
    // In the share field anything but y becomes T without a message.
    const Case cases[] = {
        {p->txtNMUSER, "user1", "", "Error, Nama User : USER1 ...sudah ada !!!"},
        {p->txtNMUSER, "ab", "", "Minimum 3 character ...!"},
        {p->txtNMUSER, "abc", "ABC", ""},
        {p->txtNMUSER, "abcdefghijabcdefghijabcdefghij", "ABCDEFGHIJABCDEFGHIJABCDEFGHIJ", ""},
        {p->txtNMUSER, "abcdefghijabcdefghijabcdefghijk", "", "Nama user terlalu panjang (maksimal 30 karakter)"},
        {p->txtPASSWORD, "abc", "", "Minimun 4 character ....!"},
        {p->txtPASSWORD, "abcd", "abcd", ""},
        {p->txtSHARE, "y", "Y", ""},
        {p->txtSHARE, "", "T", ""},
        {p->txtSHARE, "x", "T", ""},
        {p->txtKODECAB, "jkt", "JKT", ""},
        {p->txtKODECAB, "bdg", "", "Kode cabang : BDG tidak ada di Register Cabang....!"},
    };
    for (const Case& c : cases) {
        ui::MessageBox::reset();
        c.field->setFocus();
        c.field->clear();
        QTest::keyClicks(c.field, c.typed);
        leave(c.field, p->cmdSAVE);
        EXPECT_EQ(c.field->text(), c.left) << c.typed.toStdString();
        EXPECT_EQ(m_boxes.texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message})
            << c.typed.toStdString();
        // Both sides are compared as booleans: the field has the focus again exactly when a
        // message was expected.
        EXPECT_EQ(QApplication::focusWidget() == c.field, !c.message.isEmpty()) << c.typed.toStdString();
    }
    EXPECT_EQ(m_boxes.last().title, QStringLiteral("Vantora"));
    // The last case left the branch empty, so a registered code is entered to show that leaving
    // the field also fills in the branch name.
    p->txtKODECAB->setText(QStringLiteral("JKT"));
    leave(p->txtKODECAB, p->cmdSAVE);
    EXPECT_EQ(p->lblCABANG->text(), QStringLiteral("JAKARTA"));
}

// Blanks around a name must not get past the duplicate check. BUDI exists, so each spelling of him
// has to be refused, both on leaving the field and on a save with the focus still in it.
TEST_P(FormUserTest, NamesAreTrimmedBeforeEveryCheckAndBeforeSaving)
{
    gLevel = 0;
    addUser(QStringLiteral("BUDI"), 4, QStringLiteral("JKT"));
    // The cipher text is kept to show at the end that none of the six attempts replaced the
    // password of the existing user.
    const QString budiPassword = column("BUDI", "password").toString();
    // Leaving the name field, and saving by the button without leaving it first.
    for (const bool leaveFirst : {true, false}) {
        for (const char* typed : {"budi ", " budi", "  budi  "}) {
            const std::string where = std::string(typed) + (leaveFirst ? " left" : " saved");
            ui::MessageBox::reset();
            formUSER screen;
            showActive(&screen);
            users::UserPanel* p = screen.panel();
            QTest::keyClick(screen.grid(), Qt::Key_Insert);
            QTest::keyClicks(p->txtNMUSER, QString::fromLatin1(typed));
            p->txtPASSWORD->setText(QStringLiteral("Ganti123"));
            p->optLEVEL[4]->click();
            p->txtKODECAB->setText(QStringLiteral("JKT"));
            if (leaveFirst)
                leave(p->txtNMUSER, p->txtPASSWORD);
            p->cmdSAVE->click();
            QCoreApplication::processEvents();
            ASSERT_FALSE(m_boxes.texts().isEmpty()) << where;
            // Only the first message is compared. After a refusal on leaving, the name field is
            // empty, and the save may then add a message of its own.
            EXPECT_EQ(m_boxes.texts().front(), QStringLiteral("Error, Nama User : BUDI ...sudah ada !!!")) << where;
        }
    }
    // The LIKE pattern also finds names stored with blanks around them, which a plain comparison
    // could miss. One hit means that only the original row exists.
    EXPECT_EQ(db::scalar(QStringLiteral("SELECT COUNT(*) FROM TBLUSER WHERE namauser LIKE '%BUDI%'")).toInt(), 1);
    EXPECT_EQ(column("BUDI", "password").toString(), budiPassword);

    // A new name is stored without its blanks, and the grid shows it so.
    formUSER screen;
    showActive(&screen);
    fillNew(screen, QStringLiteral("  siti "), QStringLiteral("Abc123"), 4, QStringLiteral("JKT"));
    screen.panel()->cmdSAVE->click();
    EXPECT_TRUE(userExists(QStringLiteral("SITI")));
    EXPECT_EQ(db::scalar(QStringLiteral("SELECT COUNT(*) FROM TBLUSER WHERE namauser LIKE '%SITI%'")).toInt(), 1);
    EXPECT_GT(gridRowOf(screen.grid(), QStringLiteral("SITI")), 0);
}

TEST_P(FormUserTest, RefusedFieldKeepsTheFocusAndShortcutSaveChecksItFirst)
{
    gLevel = 0;
    formUSER screen;
    showActive(&screen);
    users::UserPanel* p = screen.panel();
    QTest::keyClick(screen.grid(), Qt::Key_Insert);
    // This password is too short as well. When the focus is pulled back from the password to the
    // name, the password's own check must not add a second message, and the single text expected
    // below depends on that.
    p->txtPASSWORD->setText(QStringLiteral("ab"));
    QTest::keyClicks(p->txtNMUSER, QStringLiteral("ab"));
    QTest::keyClick(p->txtNMUSER, Qt::Key_Return); // Enter moves on, to the password
    QCoreApplication::processEvents();
    EXPECT_EQ(m_boxes.texts(), QStringList{"Minimum 3 character ...!"});
    EXPECT_EQ(QApplication::focusWidget(), p->txtNMUSER);

    // Save by its shortcut leaves the focus in the name field: its check still comes before the save.
    ui::MessageBox::reset();
    const QString before = column(levelUser(4), "password").toString();
    // The refusal has emptied the name field, so these letters are not appended to the earlier
    // "ab".
    QTest::keyClicks(p->txtNMUSER, QStringLiteral("user4"));
    p->txtPASSWORD->setText(QStringLiteral("Ganti123"));
    p->optLEVEL[4]->setChecked(true);
    p->txtKODECAB->setText(QStringLiteral("JKT"));
    // Guards the premise of this part: with the focus elsewhere, the name would have been checked
    // on leaving and not by the save.
    ASSERT_EQ(QApplication::focusWidget(), p->txtNMUSER);
    p->cmdSAVE->click(); // as its Alt+S shortcut does: the focus does not move

    EXPECT_EQ(m_boxes.texts(), QStringList{"Error, Nama User : USER4 ...sudah ada !!!"});
    // USER4 exists, so a save that skipped the name check could have replaced his password.
    EXPECT_EQ(column(levelUser(4), "password").toString(), before);
}

// The code "jk" is incomplete and fits both JKB and JKT, so Enter opens the browse list instead of
// accepting it. The pick must fill both the code and the branch name and let the focus move on.
TEST_P(FormUserTest, BranchEnterPicksFromTheLookup)
{
    gLevel = 0;
    test::ModalCapture modals([](QDialog* d) {
        auto* grid = d->findChild<ui::FlexGrid*>(QStringLiteral("FLEXI"));
        grid->setCurrentCell(2, 0); // JKT after JKB
        QTest::keyClick(grid, Qt::Key_Return);
        // The handler stands in for the modal run: Enter in the grid sets the dialog's result, and
        // returning it tells the screen that a row was picked.
        return d->result();
    });
    formUSER screen;
    showActive(&screen);
    QTest::keyClick(screen.grid(), Qt::Key_Insert);
    QLineEdit* code = screen.panel()->txtKODECAB;
    code->setFocus();
    QTest::keyClicks(code, QStringLiteral("jk"));
    QTest::keyClick(code, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(modals.opened(), QStringList{"formBROWSE"});
    EXPECT_EQ(code->text(), QStringLiteral("JKT"));
    EXPECT_EQ(screen.panel()->lblCABANG->text(), QStringLiteral("JAKARTA"));
    EXPECT_NE(QApplication::focusWidget(), code);
}

// One screen is used for the whole test on purpose. Each round reveals the password and then
// cancels, so the next opening starts from the revealed state and has to mask it again by itself.
TEST_P(FormUserTest, EveryPanelOpensWithThePasswordMasked)
{
    gLevel = 0;
    formUSER screen;
    users::UserPanel* p = screen.panel();
    // Either a caption or an icon is enough; only a button with neither fails.
    EXPECT_FALSE(p->cmdA->text().isEmpty() && p->cmdA->icon().isNull()) << "the reveal button says what it does";
    const std::function<void()> openings[] = {
        [&] { QTest::keyClick(screen.grid(), Qt::Key_Insert); },
        [&] { pressOn(screen.grid(), levelUser(3), Qt::Key_Return); },
        [&] { pressOn(screen.grid(), levelUser(4), Qt::Key_Return); },
    };
    for (const auto& open : openings) {
        open();
        ASSERT_TRUE(p->isVisibleTo(&screen));
        EXPECT_EQ(p->txtPASSWORD->echoMode(), QLineEdit::Password);
        p->cmdA->click();
        EXPECT_EQ(p->txtPASSWORD->echoMode(), QLineEdit::Normal);
        EXPECT_TRUE(p->cmdA->isChecked());
        p->cmdCANCEL->click();
    }
    pressOn(screen.grid(), levelUser(2), Qt::Key_Return);
    EXPECT_EQ(p->txtPASSWORD->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(p->cmdA->isChecked());
    // The first click reveals and the second hides again, so the button works as a toggle within
    // one opening too.
    p->cmdA->click();
    p->cmdA->click();
    EXPECT_EQ(p->txtPASSWORD->echoMode(), QLineEdit::Password);
}

// Every way the operator can pick a branch from the browse list, with the list really running modally.
struct BranchPick {
    const char* how;
    // Receives the running list and the grid row to choose, and has to end with the list closed on
    // that row.
    std::function<void(lookup::formBROWSE*, int row)> pick;
};
// The three ways must lead to the same result, so the test below applies the same expectations to
// each of them.
const BranchPick kBranchPicks[] = {
    {"Enter in the list",
     [](lookup::formBROWSE* f, int row) {
         f->grid()->setCurrentCell(row, 0);
         QTest::keyClick(f->grid(), Qt::Key_Return);
     }},
    {"OK",
     [](lookup::formBROWSE* f, int row) {
         f->grid()->setCurrentCell(row, 0);
         f->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
     }},
    {"double click",
     [](lookup::formBROWSE* f, int row) {
         // As the window system delivers it: press, release, double click, release.
         const QPoint at = f->grid()->visualItemRect(f->grid()->item(row, 0)).center();
         QTest::mouseClick(f->grid()->viewport(), Qt::LeftButton, {}, at);
         QTest::mouseDClick(f->grid()->viewport(), Qt::LeftButton, {}, at);
         QTest::mouseRelease(f->grid()->viewport(), Qt::LeftButton, {}, at);
     }},
};

// Combines three ways of leaving the field, three ways of picking and two branches, 18 rounds on
// one database. Picking from the list must not spare a code the register check that a typed one
// gets.
TEST_P(FormUserTest, BranchPickedFromTheListIsCheckedLikeATypedOne)
{
    gLevel = 0;
    // MDN goes into the branch table but not into the register, so the list offers it and the
    // check still has to refuse it. JKB passes both.
    db::execute(QStringLiteral("INSERT INTO TBLCABANG (kdcab, keterangan) VALUES ('MDN', 'MEDAN')"));
    // How the code reaches the field: Enter (then the list), or leaving the field by Tab or by a click on Save.
    enum class Arrives { Enter, Tab, ClickSave };
    for (const Arrives arrives : {Arrives::Enter, Arrives::Tab, Arrives::ClickSave}) {
        for (const BranchPick& how : kBranchPicks) {
            for (const char* picked : {"MDN", "JKB"}) {
                const std::string where =
                    std::string(how.how) + " " + picked + " arrives " + std::to_string(static_cast<int>(arrives));
                ui::MessageBox::reset();
                test::ModalCapture modals([&](QDialog* d) {
                    // The dialog is really run here, and the callback acts on it while it is open,
                    // so the closing and the focus changes happen in the order an operator would
                    // cause.
                    return test::execActive(d, [&](QDialog* dialog) {
                        auto* browse = static_cast<lookup::formBROWSE*>(dialog);
                        int row = -1;
                        // The search starts at 1 because row 0 is the header.
                        for (int r = 1; r < browse->grid()->rows(); ++r)
                            if (browse->grid()->textMatrix(r, 0) == QLatin1String(picked))
                                row = r;
                        // A failed assertion leaves only this lambda, not the test, so the message
                        // carries the round's description.
                        ASSERT_GT(row, 0) << where;
                        how.pick(browse, row);
                    });
                });
                formUSER screen;
                showActive(&screen);
                users::UserPanel* p = screen.panel();
                pressOn(screen.grid(), levelUser(4), Qt::Key_Return);
                p->txtKODECAB->setFocus();
                p->txtKODECAB->clear();
                QTest::keyClicks(p->txtKODECAB, QStringLiteral("zz")); // no such branch: the list of all comes
                if (arrives == Arrives::Enter)
                    QTest::keyClick(p->txtKODECAB, Qt::Key_Return);
                else if (arrives == Arrives::Tab)
                    QTest::keyClick(p->txtKODECAB, Qt::Key_Tab);
                // Gives queued and briefly delayed work from the pick time to finish before the
                // label and boxes are read.
                QTest::qWait(20);
                QCoreApplication::processEvents();
                // In the ClickSave rounds the field has not been left yet, so there is nothing to
                // check until the mouse press below.
                if (arrives != Arrives::ClickSave) {
                    EXPECT_EQ(modals.opened(), QStringList{"formBROWSE"}) << where;
                    EXPECT_EQ(p->lblCABANG->text(),
                              QLatin1String(picked) == QLatin1String("MDN") ? "" : "JAKARTA BARAT")
                        << where;
                }
                // A real mouse click is needed: its press moves the focus and so leaves the branch
                // field, which click() on the button would not do.
                QTest::mouseClick(p->cmdSAVE, Qt::LeftButton);
                QTest::qWait(20);
                QCoreApplication::processEvents();
                if (QLatin1String(picked) == QLatin1String("MDN")) {
                    // value(0) gives an empty string when no box was shown, so a missing message
                    // fails the comparison instead of reading past the list.
                    EXPECT_EQ(m_boxes.texts().value(0),
                              QStringLiteral("Kode cabang : MDN tidak ada di Register Cabang....!"))
                        << where;
                    EXPECT_EQ(column(levelUser(4), "kodecab").toString(), QStringLiteral("JKT")) << where;
                    EXPECT_TRUE(p->lblCABANG->text().isEmpty()) << where;
                } else {
                    EXPECT_TRUE(m_boxes.texts().isEmpty()) << where << m_boxes.texts().join(" | ").toStdString();
                    EXPECT_EQ(column(levelUser(4), "kodecab").toString(), QStringLiteral("JKB")) << where;
                    // A JKB round really stores the new branch. Putting JKT back matters because
                    // the MDN rounds expect to find it unchanged.
                    db::execute(QStringLiteral("UPDATE TBLUSER SET kodecab = 'JKT' WHERE namauser = 'USER4'"));
                }
                // The grid must agree with the table: still JAKARTA after the refused MDN, JAKARTA
                // BARAT after the saved JKB.
                EXPECT_EQ(screen.grid()->textMatrix(gridRowOf(screen.grid(), levelUser(4)), 2),
                          QLatin1String(picked) == QLatin1String("MDN") ? "JAKARTA" : "JAKARTA BARAT")
                    << where;
            }
        }
    }
}

TEST_P(FormUserTest, SaveRunsTheCheckOfAFieldChangedWithoutBeingLeft)
{
    gLevel = 0;
    db::execute(QStringLiteral("INSERT INTO TBLCABANG (kdcab, keterangan) VALUES ('MDN', 'MEDAN')"));
    formUSER screen;
    showActive(&screen);
    users::UserPanel* p = screen.panel();
    pressOn(screen.grid(), levelUser(4), Qt::Key_Return);
    QCoreApplication::processEvents();
    // Shows that the branch field does not have the focus, so it cannot lose it and its check on
    // leaving cannot run.
    ASSERT_EQ(QApplication::focusWidget(), p->txtPASSWORD);
    // The code changes while the focus stays in the password field (as a paste by the mouse would).
    p->txtKODECAB->setText(QStringLiteral("MDN"));
    // The save has to notice by itself that the branch was changed and run the missed check before
    // it stores anything.
    p->cmdSAVE->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_boxes.texts().value(0), QStringLiteral("Kode cabang : MDN tidak ada di Register Cabang....!"));
    EXPECT_EQ(column(levelUser(4), "kodecab").toString(), QStringLiteral("JKT"));
    EXPECT_TRUE(p->isVisible());

    // A stored value that is not changed is not checked again: the save goes through.
    ui::MessageBox::reset();
    p->cmdCANCEL->click();
    // Opening a user fills the same fields that the operator types in, and this filling must not
    // count as a change.
    pressOn(screen.grid(), levelUser(3), Qt::Key_Return);
    p->cmdSAVE->click();
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join(" | ").toStdString();
    EXPECT_FALSE(p->isVisible());
}

// USER3 is below operator 2, who could edit him from the grid, so the refusal is about the name
// and not about seniority. The screen is not shown, so no focus change checks the name and the
// save itself must do it.
TEST_P(FormUserTest, SaveNeverOverwritesAnExistingUserFromTheNewPanel)
{
    gLevel = 2;
    const QString before = column(levelUser(3), "password").toString();
    formUSER screen;
    fillNew(screen, levelUser(3), QStringLiteral("Ganti123"), 4, QStringLiteral("JKT"));
    screen.panel()->cmdSAVE->click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"Error, Nama User : USER3 ...sudah ada !!!"});
    EXPECT_EQ(column(levelUser(3), "password").toString(), before);
}

TEST_P(FormUserTest, FailedInsertKeepsPanelAndTypedValues)
{
    gLevel = 0;
    // The save fills this column, so dropping it makes the insert fail in the database after the
    // form's own checks have passed.
    db::execute(QStringLiteral("ALTER TABLE TBLUSER DROP COLUMN tanggal"));
    formUSER screen;
    fillNew(screen, QStringLiteral("GAGAL"), QStringLiteral("abcd1"), 4, QStringLiteral("JKT"));
    screen.panel()->cmdSAVE->click();
    ASSERT_EQ(m_boxes.shown().size(), 1);
    EXPECT_EQ(m_boxes.last().title, QStringLiteral("Error"));
    EXPECT_EQ(m_boxes.last().icon, ui::MessageBox::Icon::Critical);
    // Only the beginning is compared, because the rest is the database's own error text and
    // differs between backends.
    EXPECT_TRUE(m_boxes.last().text.startsWith(QStringLiteral("Proses simpan data gagal !\r\n")));
    EXPECT_TRUE(screen.panel()->isVisibleTo(&screen));
    EXPECT_EQ(screen.panel()->txtNMUSER->text(), QStringLiteral("GAGAL"));
    EXPECT_EQ(screen.panel()->txtPASSWORD->text(), QStringLiteral("abcd1"));
    EXPECT_FALSE(userExists("GAGAL"));
}

// Covers three endings of Delete: the operator says no, the database refuses, and the last
// remaining row goes.
TEST_P(FormUserTest, DeleteConfirmFailureAndLastUser)
{
    gLevel = 0;
    {
        formUSER screen;
        m_boxes.answer(Answer::No);
        pressOn(screen.grid(), levelUser(4), Qt::Key_Delete);
        EXPECT_EQ(m_boxes.last().text, QStringLiteral("Hapus data user : USER4?"));
        EXPECT_EQ(m_boxes.last().title, QStringLiteral("Hapus"));
        EXPECT_EQ(m_boxes.last().buttons, ui::MessageBox::Buttons::YesNo);
        EXPECT_TRUE(userExists(levelUser(4)));
    }
    // The trigger makes the database reject a confirmed deletion. SQLite can raise the error in
    // the trigger body, while PostgreSQL needs a function for the trigger to call.
    if (backend() == test::Backend::Sqlite) {
        db::execute("CREATE TRIGGER keep_users BEFORE DELETE ON TBLUSER BEGIN SELECT RAISE(ABORT, 'ditolak'); END");
    } else {
        db::execute("CREATE FUNCTION keep_users() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'ditolak'; END $$ "
                    "LANGUAGE plpgsql");
        db::execute("CREATE TRIGGER keep_users BEFORE DELETE ON TBLUSER FOR EACH ROW EXECUTE FUNCTION keep_users()");
    }
    {
        formUSER screen;
        m_boxes.answer(Answer::Yes);
        pressOn(screen.grid(), levelUser(4), Qt::Key_Delete);
        EXPECT_TRUE(m_boxes.last().text.startsWith(QStringLiteral("Proses hapus data gagal !\r\n")));
        EXPECT_TRUE(m_boxes.last().text.contains(QStringLiteral("ditolak")));
        EXPECT_EQ(m_boxes.last().title, QStringLiteral("Error"));
        // Still the header and five users: the row may leave the grid only once the database has
        // deleted it.
        EXPECT_EQ(screen.grid()->rows(), 6);
        EXPECT_TRUE(userExists(levelUser(4)));
    }
    // The trigger must go first, as it would reject the two deletions below as well. PostgreSQL
    // wants the table named when a trigger is dropped; SQLite does not take it.
    db::execute("DROP TRIGGER keep_users" + QString(backend() == test::Backend::Sqlite ? "" : " ON TBLUSER"));
    db::execute(QStringLiteral("DELETE FROM TBLUSER WHERE level > 1"));
    // Together with the line above this leaves only USER1. He is the one to keep, because operator
    // 0 may not delete a user of his own level 0.
    db::execute(QStringLiteral("DELETE FROM TBLUSER WHERE level = 0"));
    formUSER screen;
    m_boxes.answer(Answer::Yes);
    pressOn(screen.grid(), levelUser(1), Qt::Key_Delete);
    // An emptied grid keeps one blank row under the header, so the count is two and not one.
    EXPECT_EQ(screen.grid()->rows(), 2);
    EXPECT_EQ(screen.grid()->textMatrix(1, 0), QString());
    EXPECT_EQ(screen.grid()->textMatrix(0, 0), QStringLiteral("NAMA USER"));
}

// While a user is open for editing, the grid stays usable and its cursor can move to someone else.
// The save must go to the user who was opened, not to the one the cursor is on.
TEST_P(FormUserTest, GridKeysNeverChangeWhomTheOpenPanelSaves)
{
    gLevel = 0;
    // The accented letter and the blank make the save, the grid search and the deletion carry a
    // name that is not plain ASCII.
    const QString desa = QString::fromUtf8("D\u00c9SA PUTRI");
    addUser(desa, 4, QStringLiteral("JKB"), QStringLiteral("desa1234"));
    // BUDI differs from the other user in level, branch and password, so a save that lands on the
    // wrong row shows in at least one column.
    addUser(QStringLiteral("BUDI"), 3, QStringLiteral("JKT"), QStringLiteral("budi1234"));
    const QString budiPassword = column("BUDI", "password").toString();
    formUSER screen;
    showActive(&screen);
    users::UserPanel* p = screen.panel();
    const auto openDesa = [&] {
        pressOn(screen.grid(), desa, Qt::Key_Return);
        ASSERT_EQ(p->txtNMUSER->text(), desa);
        p->txtPASSWORD->setText(QStringLiteral("ganti999"));
    };
    // BUDI's row chosen as the operator does it, with the mouse, while DESA's panel is open.
    const auto clickBudiAndDelete = [&](Answer answer) {
        const int budi = gridRowOf(screen.grid(), QStringLiteral("BUDI"));
        ASSERT_GT(budi, 0);
        const QPoint at = screen.grid()->visualItemRect(screen.grid()->item(budi, 0)).center();
        QTest::mouseClick(screen.grid()->viewport(), Qt::LeftButton, {}, at);
        // The premise of the test: the grid now points at BUDI while the panel still shows the
        // other user.
        ASSERT_EQ(screen.grid()->currentRow(), budi);
        m_boxes.answer(answer);
        QTest::keyClick(screen.grid(), Qt::Key_Delete);
        ASSERT_EQ(m_boxes.last().text, QStringLiteral("Hapus data user : BUDI?"));
    };
    const auto expectDesaSaved = [&] {
        EXPECT_EQ(mdlUTILS::decryptText(column(desa, "password").toString(), "lorikan"), QStringLiteral("ganti999"));
        EXPECT_EQ(column(desa, "kodecab").toString(), QStringLiteral("JKB"));
        // The row is searched by name each time, since its number changes once BUDI is deleted.
        const int row = gridRowOf(screen.grid(), desa);
        ASSERT_GT(row, 0);
        EXPECT_EQ(screen.grid()->textMatrix(row, 2), QStringLiteral("JAKARTA BARAT"));
    };

    openDesa();
    clickBudiAndDelete(Answer::No);
    EXPECT_EQ(p->txtNMUSER->text(), desa);
    p->cmdSAVE->click();
    expectDesaSaved();
    // After the refused deletion and the save, BUDI must have his old password, level and branch:
    // nothing from the open panel may have reached him.
    EXPECT_EQ(column("BUDI", "password").toString(), budiPassword);
    EXPECT_EQ(column("BUDI", "level").toInt(), 3);
    EXPECT_EQ(column("BUDI", "kodecab").toString(), QStringLiteral("JKT"));

    // BUDI sorts above DESA, so DESA's grid row moves up when BUDI's goes.
    openDesa();
    clickBudiAndDelete(Answer::Yes);
    EXPECT_FALSE(userExists("BUDI"));
    EXPECT_EQ(p->txtNMUSER->text(), desa);
    // Counted after the deletion and before the save, so an equal count afterwards means that the
    // save updated a row and did not add one.
    const int rows = screen.grid()->rows();
    p->cmdSAVE->click();
    // The log is not cleared in this test, so the deletion question as its last entry proves that
    // the save showed no message after it.
    EXPECT_TRUE(m_boxes.texts().endsWith(QStringLiteral("Hapus data user : BUDI?")));
    expectDesaSaved();
    EXPECT_FALSE(userExists("BUDI"));
    EXPECT_EQ(screen.grid()->rows(), rows);
    EXPECT_EQ(gridRowOf(screen.grid(), QStringLiteral("BUDI")), -1);

    // The panel's own user deleted: the panel closes, so no save can bring him back.
    openDesa();
    m_boxes.answer(Answer::Yes);
    // No mouse click this time: opening the panel has left the cursor on this user's own row.
    QTest::keyClick(screen.grid(), Qt::Key_Delete);
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("Hapus data user : ") + desa + u'?');
    EXPECT_FALSE(userExists(desa));
    EXPECT_FALSE(p->isVisibleTo(&screen));
    EXPECT_EQ(gridRowOf(screen.grid(), desa), -1);
}

// A name already stored with blanks at its end must open, save and delete the row it belongs to,
// although new names are trimmed. Looking for the trimmed name alone would miss that row or create
// a second user.
TEST_P(FormUserTest, NameStoredWithTrailingBlanksOpensItsOwnRow)
{
    gLevel = 0;
    const QString stored = QStringLiteral("JOKO  ");
    addUser(stored, 4, QStringLiteral("JKB"), QStringLiteral("joko1234"));
    // Gives the row values of its own, so the panel and the rights can be told apart from those of
    // a user who was not found.
    db::execute(QStringLiteral("UPDATE TBLUSER SET progaccess = '2', accKASIR = 1 WHERE namauser = ?"), {stored});
    formUSER screen;
    users::UserPanel* p = screen.panel();
    ASSERT_GT(gridRowOf(screen.grid(), stored), 0);
    EXPECT_EQ(screen.grid()->textMatrix(gridRowOf(screen.grid(), stored), 1), QStringLiteral("STAFF"));

    pressOn(screen.grid(), stored, Qt::Key_Return);
    ASSERT_TRUE(screen.state().isEdit);
    EXPECT_EQ(p->txtPASSWORD->text(), QStringLiteral("joko1234"));
    EXPECT_EQ(p->checkedLevel(), 4);
    EXPECT_EQ(p->txtKODECAB->text(), QStringLiteral("JKB"));
    EXPECT_EQ(p->checkedProgram(), 2);
    EXPECT_FALSE(p->optLEVEL[0]->isChecked());
    p->txtPASSWORD->setText(QStringLiteral("baru5678"));
    p->cmdSAVE->click();
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join(" | ").toStdString();
    EXPECT_EQ(mdlUTILS::decryptText(column(stored, "password").toString(), "lorikan"), QStringLiteral("baru5678"));
    EXPECT_EQ(column(stored, "level").toInt(), 4);
    // The save must have updated the row "JOKO  " and not stored a separate "JOKO" beside it.
    EXPECT_FALSE(userExists(QStringLiteral("JOKO")));

    // The rights screen of F1 finds the same row.
    constexpr size_t kKasir = 3;
    // Ties index 3 to its column at compile time: if the table of rights is reordered, the build
    // stops instead of the test silently reading another right.
    static_assert(std::string_view(users::kProgramRights[kKasir].column) == "accKASIR");
    // The name is passed without its two blanks and must still lead to the stored row, where
    // accKASIR was set to 1.
    EXPECT_TRUE(users::readRights(QStringLiteral("JOKO")).program[kKasir]);

    // The grid shows the name as saved.
    m_boxes.answer(Answer::Yes);
    // The row is now addressed without the blanks, and deleting it must still reach the stored
    // name that has them.
    pressOn(screen.grid(), QStringLiteral("JOKO"), Qt::Key_Delete);
    EXPECT_FALSE(userExists(stored));
}

// A branch that is NULL or only blanks counts as head office and shows PUSAT. A code that is
// filled but unknown, such as ZZZ, shows an empty cell, so a broken reference is not mistaken for
// head office.
TEST_P(FormUserTest, HeadOfficeShownAsPusat)
{
    addUser(QStringLiteral("PUSAT1"), 4, QVariant());
    addUser(QStringLiteral("PUSAT2"), 4, QStringLiteral("  "));
    addUser(QStringLiteral("HILANG"), 4, QStringLiteral("ZZZ"));
    formUSER screen;
    const auto branchOf = [&](const char* name) {
        return screen.grid()->textMatrix(gridRowOf(screen.grid(), name), 2);
    };
    EXPECT_EQ(branchOf("PUSAT1"), QStringLiteral("PUSAT"));
    EXPECT_EQ(branchOf("PUSAT2"), QStringLiteral("PUSAT"));
    EXPECT_EQ(branchOf("HILANG"), QString());
    EXPECT_EQ(branchOf("USER0"), QStringLiteral("JAKARTA"));
    EXPECT_EQ(screen.grid()->textMatrix(gridRowOf(screen.grid(), "USER2"), 1), QStringLiteral("MANAGER"));
}

// A NULL level turns into 0 when it is read as a number, and 0 is the Admin. The screen has to
// keep the two apart in the grid, in the panel and on saving.
TEST_P(FormUserTest, UserWithoutALevelShowsAnEmptyLevel)
{
    addUser(QStringLiteral("TANPA"), 4, QStringLiteral("JKT"));
    db::execute(QStringLiteral("UPDATE TBLUSER SET level = NULL WHERE namauser = 'TANPA'"));
    gLevel = 0;
    formUSER screen;
    const int row = gridRowOf(screen.grid(), "TANPA");
    ASSERT_GT(row, 0);
    EXPECT_EQ(screen.grid()->textMatrix(row, 1), QString());
    EXPECT_EQ(screen.grid()->textMatrix(row, 2), QStringLiteral("JAKARTA"));
    // The contrast to the empty cell above: a level really stored as 0 still shows ADMIN.
    EXPECT_EQ(screen.grid()->textMatrix(gridRowOf(screen.grid(), "USER0"), 1), QStringLiteral("ADMIN"));

    // Opened for editing, no level is chosen for him, so a save asks for one instead of storing Admin; the Admin
    // may give him any level below his own.
    showActive(&screen);
    users::UserPanel* p = screen.panel();
    pressOn(screen.grid(), QStringLiteral("TANPA"), Qt::Key_Return);
    ASSERT_TRUE(screen.state().isEdit);
    // checkedLevel gives -1 when no option is chosen, which is the state that makes the save ask
    // for a level.
    EXPECT_EQ(p->checkedLevel(), -1);
    EXPECT_FALSE(p->optLEVEL[0]->isEnabled());
    for (int level = 1; level < 5; ++level)
        EXPECT_TRUE(p->optLEVEL[static_cast<size_t>(level)]->isEnabled()) << level;
    p->cmdSAVE->click();
    EXPECT_EQ(m_boxes.texts(), QStringList{"Level tidak boleh kosong ....!"});
    // isNull is tested and not toInt, which would give 0 for NULL as well as for a stored Admin.
    EXPECT_TRUE(column("TANPA", "level").isNull());
    EXPECT_EQ(screen.focusWidget(), p->optLEVEL[4]);
    p->optLEVEL[3]->click();
    p->cmdSAVE->click();
    EXPECT_EQ(column("TANPA", "level").toInt(), 3);
    // The row number from the start is used again, so the save has to refresh the line in place.
    EXPECT_EQ(screen.grid()->textMatrix(row, 1), QStringLiteral("SUPERVISOR"));

    // Or remove him.
    db::execute(QStringLiteral("UPDATE TBLUSER SET level = NULL WHERE namauser = 'TANPA'"));
    m_boxes.answer(Answer::Yes);
    pressOn(screen.grid(), QStringLiteral("TANPA"), Qt::Key_Delete);
    EXPECT_FALSE(userExists(QStringLiteral("TANPA")));
}

// Supplies the parameters for the TEST_P bodies above, which do not run without an instantiation.
GP_DATABASE_TEST_SUITE(FormUserTest);

} // namespace
