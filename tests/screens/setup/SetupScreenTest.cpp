// The setup screen: defaults of both programs, typing rules, Update and Clear with their
// questions, and the toolbar.
#include "core/settings/ProgramOptions.h"
#include "core/settings/ProtectedPassword.h"
#include "core/settings/pfiPARM.h"
#include "core/settings/pfiUTILS.h"
#include "screens/setup/formSETUP.h"
#include "tests/support/TempSettings.h"
#include "tests/support/UiCapture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace gp::test {
namespace {

using setup::formSETUP;
using setup::SetupVariant;
using ui::MessageBox;

// Builds real setup forms, works their widgets by object name and reads the outcome from the
// stored settings and the captured message boxes.
class SetupScreenTest : public ::testing::Test
{
protected:
    // Finds a widget by object name and reports a missing one by that name. EXPECT is used because
    // ASSERT cannot appear in a function that returns a value.
    template <typename T> static T* child(QWidget* screen, const char* name)
    {
        T* widget = screen->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QString text(QWidget* screen, const char* box) { return child<QLineEdit>(screen, box)->text(); }
    // The marker text tells a key that is missing from one stored with an empty value, a
    // difference several tests rely on.
    static QString stored(const QString& key) { return pfiPARM::instance().getRParm(key, QStringLiteral("<none>")); }

    TempSettings m_settings;
    // Answers are set before the click that raises a question, since the box is answered while the
    // click is still being handled; what was shown is read afterwards.
    MessageCapture m_boxes;
};

TEST_F(SetupScreenTest, DefaultsOfEachProgram)
{
    // Nothing is stored yet, so the boxes show the defaults of the variant.
    formSETUP gatepass(SetupVariant::gatepass());
    EXPECT_EQ(gatepass.windowTitle(), QStringLiteral("FORM SETUP"));
    EXPECT_EQ(text(&gatepass, "txtSERVER"), QStringLiteral("SQLPUSAT"));
    EXPECT_EQ(text(&gatepass, "txtDBAR1"), QStringLiteral("VANTORA_AR"));
    EXPECT_EQ(text(&gatepass, "txtUserId"), QStringLiteral("sa"));
    // This ties the box to the function and the next line ties the function to a fixed text, so a
    // change in either place fails the test.
    EXPECT_EQ(text(&gatepass, "txtPWD"), settings::defaultSetupPassword());
    EXPECT_EQ(settings::defaultSetupPassword(), QStringLiteral("S4ndb0x")); // the shipped value
    // Looked up directly because child() would report the absence, which is the expected result
    // here, as a failure.
    EXPECT_EQ(gatepass.findChild<QLineEdit*>(QStringLiteral("txtDBAR2")), nullptr);
    EXPECT_EQ(child<QLabel>(&gatepass, "Label4")->text(), QStringLiteral("Nama DataBase AR1 :"));

    formSETUP multi(SetupVariant::multi());
    EXPECT_EQ(text(&multi, "txtDBAR2"), QStringLiteral("VANTORA_AR2"));
    EXPECT_EQ(text(&multi, "txtDBAR3"), QStringLiteral("VANTORA_AR3"));
    EXPECT_EQ(child<QLabel>(&multi, "Label6")->text(), QStringLiteral("Nama DataBase AR3 :"));
    // Only the gatepass variant fills in a default password; this one opens with the box empty.
    EXPECT_EQ(text(&multi, "txtPWD"), QString());
}

TEST_F(SetupScreenTest, ServerBoxShowsAWholeDataSource)
{
    // Both variants are measured because their forms hold different sets of boxes.
    for (const SetupVariant& variant : {SetupVariant::gatepass(), SetupVariant::multi()}) {
        formSETUP screen(variant);
        screen.show();
        // The width of the box is final only once the window has been laid out and shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        auto* server = child<QLineEdit>(&screen, "txtSERVER");
        for (const QString& source : {QStringLiteral("SQLITE:/home/operator/.local/share/gatepass/demo"),
                                      QStringLiteral("BRANCH-SQL-01.FINANCE.LOCAL\\VANTORA,1433")}) {
            server->setText(source);
            server->setCursorPosition(0);
            // The text margins and frame of the box take a few pixels of its width.
            EXPECT_LE(server->fontMetrics().horizontalAdvance(source), server->width() - 12) << source.toStdString();
        }
    }
}

TEST_F(SetupScreenTest, StoredValuesAreShownWithThePasswordUnprotected)
{
    // Stored before the form is built, because the form fills its boxes from the settings when it
    // is constructed.
    pfiPARM::instance().setRParm(QStringLiteral("SERVER"), QStringLiteral("SQLITE:"));
    pfiPARM::instance().setRParm(QStringLiteral("PWD"), settings::protectPassword(QStringLiteral("rahasia")));
    formSETUP screen(SetupVariant::gatepass());
    EXPECT_EQ(text(&screen, "txtSERVER"), QStringLiteral("SQLITE:"));
    EXPECT_EQ(text(&screen, "txtPWD"), QStringLiteral("rahasia"));
    EXPECT_EQ(child<QLineEdit>(&screen, "txtPWD")->echoMode(), QLineEdit::Password);

    // An empty stored password must show as empty and not bring back the default. A second form is
    // needed, since the first has already read its values.
    pfiPARM::instance().setRParm(QStringLiteral("PWD"), QString()); // stored empty is not missing
    formSETUP again(SetupVariant::gatepass());
    EXPECT_EQ(text(&again, "txtPWD"), QString());
}

TEST_F(SetupScreenTest, UpdateAsksThenStoresEverythingWithCompleteLast)
{
    formSETUP screen(SetupVariant::multi());
    screen.show();
    child<QLineEdit>(&screen, "txtUserId")->setText(QString());
    // Has the connection string characters ; and { but no }, and is accepted with the default SQL
    // Server source; the values refused in the next test all contain a }.
    child<QLineEdit>(&screen, "txtPWD")->setText(QStringLiteral("pw;{x"));

    // First pass: Cancel must leave the form open and the settings not set up, so the second pass
    // starts from the same state.
    m_boxes.answer(MessageBox::Answer::Cancel);
    QTest::mouseClick(child<QPushButton>(&screen, "cmdUpdate"), Qt::LeftButton);
    EXPECT_TRUE(screen.isVisible());
    EXPECT_FALSE(pfiUTILS::instance().isSetUp());
    ASSERT_EQ(m_boxes.shown().size(), 1);
    EXPECT_EQ(m_boxes.last().text, formSETUP::kUpdateQuestion);
    EXPECT_EQ(m_boxes.last().title, QStringLiteral("Setup"));
    EXPECT_EQ(m_boxes.last().icon, MessageBox::Icon::Exclamation);
    EXPECT_EQ(m_boxes.last().buttons, MessageBox::Buttons::OkCancel);

    // The same form is asked again, which shows that a cancelled Update can be repeated without
    // typing the values anew.
    m_boxes.answer(MessageBox::Answer::Ok);
    QTest::mouseClick(child<QPushButton>(&screen, "cmdUpdate"), Qt::LeftButton);
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(screen.result(), QDialog::Accepted);
    EXPECT_EQ(stored(QStringLiteral("SERVER")), QStringLiteral("SQLPUSAT"));
    EXPECT_EQ(stored(QStringLiteral("DBAR3")), QStringLiteral("VANTORA_AR3"));
    EXPECT_EQ(stored(QStringLiteral("UID")), QString()); // empty boxes store empty values
    // Two checks on one value: the stored text differs from the typed one, and unprotectPassword()
    // turns it back into exactly what was typed.
    EXPECT_NE(stored(QStringLiteral("PWD")), QStringLiteral("pw;{x"));
    EXPECT_EQ(settings::unprotectPassword(stored(QStringLiteral("PWD"))), QStringLiteral("pw;{x"));
    // isSetUp() goes by this key: the Clear test below stores nothing else and is already reported
    // as set up.
    EXPECT_EQ(stored(QStringLiteral("COMPLETE")), QStringLiteral("1"));
}

// A SQL Server value the ODBC driver would misread is refused before the question, and nothing is
// stored; the embedded database takes the same text, as it needs no connection string.
TEST_F(SetupScreenTest, UpdateRefusesSqlServerValuesTheDriverCannotCarry)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the Windows SQL Server drivers read every braced value whole: nothing to refuse";
#endif
    struct Case {
        const char* box;
        QString value;
        // The setting's name as the message gives it; txtDBAR3 is reported under the general name
        // without its number.
        QString setting;
    };
    const Case cases[] = {
        {"txtPWD", QStringLiteral("a};PORT=1;b"), QStringLiteral("Password")},
        {"txtUserId", QStringLiteral("{s}a"), QStringLiteral("Login ID")},
        {"txtDBAR3", QStringLiteral("AR};X"), QStringLiteral("Nama DataBase")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        formSETUP screen(SetupVariant::multi());
        screen.show();
        child<QLineEdit>(&screen, c.box)->setText(c.value);
        // The capture keeps adding up over the cases, so the check is for one more box than before
        // and not for a fixed count.
        const qsizetype before = m_boxes.shown().size();
        QTest::mouseClick(child<QPushButton>(&screen, "cmdUpdate"), Qt::LeftButton);
        EXPECT_TRUE(screen.isVisible());
        EXPECT_FALSE(pfiUTILS::instance().isSetUp());
        // Not even SERVER, which is acceptable in itself, may be written when another value is
        // refused.
        EXPECT_EQ(stored(QStringLiteral("SERVER")), QStringLiteral("<none>"));
        ASSERT_EQ(m_boxes.shown().size(), before + 1);
        EXPECT_TRUE(m_boxes.last().text.startsWith(c.setting + QStringLiteral(" tidak dapat dipakai untuk SQL Server")))
            << m_boxes.last().text.toStdString();
        // The refused value may be a password, so the message names the setting without repeating
        // its content.
        EXPECT_FALSE(m_boxes.last().text.contains(c.value));
        EXPECT_EQ(m_boxes.last().icon, MessageBox::Icon::Critical);

        // Only the server changes; the refused value stays in its box and is now accepted, which
        // shows that the rule belongs to SQL Server and not to the box.
        child<QLineEdit>(&screen, "txtSERVER")->setText(QStringLiteral("SQLITE:"));
        m_boxes.answer(MessageBox::Answer::Ok);
        QTest::mouseClick(child<QPushButton>(&screen, "cmdUpdate"), Qt::LeftButton);
        EXPECT_EQ(m_boxes.last().text, formSETUP::kUpdateQuestion);
        EXPECT_FALSE(screen.isVisible());
        EXPECT_TRUE(pfiUTILS::instance().isSetUp());
        // The next case expects nothing stored and a form opened on the default SQL Server;
        // settings left from this one would break both.
        pfiPARM::instance().removeRAllParm();
    }
}

TEST_F(SetupScreenTest, ClearAsksWithCancelAsDefaultAndKeepsTheBoxes)
{
    // This single key is enough to count as set up, so there is something for Clear to remove.
    pfiPARM::instance().setRParm(QStringLiteral("COMPLETE"), QStringLiteral("1"));
    formSETUP screen(SetupVariant::gatepass());
    screen.show();

    QTest::mouseClick(child<QPushButton>(&screen, "cmdClear"), Qt::LeftButton); // the default answer: Cancel
    // Cancel left the settings alone.
    EXPECT_TRUE(pfiUTILS::instance().isSetUp());
    EXPECT_EQ(m_boxes.last().text, formSETUP::kClearQuestion);
    EXPECT_EQ(m_boxes.last().icon, MessageBox::Icon::Critical);
    EXPECT_EQ(m_boxes.last().defaultButton, MessageBox::Answer::Cancel);

    m_boxes.answer(MessageBox::Answer::Ok);
    QTest::mouseClick(child<QPushButton>(&screen, "cmdClear"), Qt::LeftButton);
    EXPECT_FALSE(pfiUTILS::instance().isSetUp());
    EXPECT_EQ(stored(QStringLiteral("COMPLETE")), QStringLiteral("<none>"));
    EXPECT_TRUE(screen.isVisible());
    // Clear empties the store, not the screen: the form stays open with its text, ready to be
    // stored again by Update.
    EXPECT_EQ(text(&screen, "txtSERVER"), QStringLiteral("SQLPUSAT"));

    // Leaving through the toolbar closes the form as rejected and does not write the boxes back,
    // so the cleared state stays.
    child<QAction>(&screen, "kCancel")->trigger();
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(screen.result(), QDialog::Rejected);
    EXPECT_FALSE(pfiUTILS::instance().isSetUp());
}

TEST_F(SetupScreenTest, TypingUpperCasesNamesEnterMovesOnAndPressesButtonsFocusSelectsAll)
{
    formSETUP screen(SetupVariant::gatepass());
    screen.show();
    // Focus moves are checked below, and hasFocus() is true only in the active window.
    QApplication::setActiveWindow(&screen);
    auto* server = child<QLineEdit>(&screen, "txtSERVER");
    auto* user = child<QLineEdit>(&screen, "txtUserId");
    auto* pwd = child<QLineEdit>(&screen, "txtPWD");

    server->setFocus();
    // Lets the event loop run once before the selection is checked. The selection matters to the
    // typing that follows, which replaces the old text instead of adding to it.
    QTest::qWait(1);
    EXPECT_EQ(server->selectedText(), QStringLiteral("SQLPUSAT"));
    // Upper case applies up to the SQLITE: prefix and stops there, as a folder name can depend on
    // its case; the SQL Server name typed next is raised in full, instance included.
    QTest::keyClicks(server, QStringLiteral("sqlite:/srv/Branch"));
    EXPECT_EQ(server->text(), QStringLiteral("SQLITE:/srv/Branch")); // the folder keeps its case
    server->selectAll();
    QTest::keyClicks(server, QStringLiteral("sqlpusat\\inst"));
    EXPECT_EQ(server->text(), QStringLiteral("SQLPUSAT\\INST"));
    QTest::keyClick(server, Qt::Key_Return);
    EXPECT_TRUE(child<QLineEdit>(&screen, "txtDBAR1")->hasFocus());

    user->setFocus();
    QTest::qWait(1);
    QTest::keyClicks(user, QStringLiteral("station"));
    EXPECT_EQ(user->text(), QStringLiteral("station")); // the login keeps its case
    pwd->setFocus();
    // From the last box Enter only moves the focus to Update. The checks below make sure that the
    // same key press does not also press the button.
    QTest::keyClick(pwd, Qt::Key_Return);
    auto* update = child<QPushButton>(&screen, "cmdUpdate");
    EXPECT_TRUE(update->hasFocus());
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(m_boxes.shown().isEmpty());

    // Enter on the focused button presses it: Update asks first.
    m_boxes.answer(MessageBox::Answer::Cancel);
    QTest::keyClick(update, Qt::Key_Return);
    EXPECT_EQ(m_boxes.texts(), QStringList{"This will update the windows registry."});
    EXPECT_TRUE(screen.isVisible());
}

// SQL Server compares database names without case; a PostgreSQL database and a SQLite file are found only by
// the name as it is (an unquoted PostgreSQL name is stored in lower case).
TEST_F(SetupScreenTest, DatabaseNamesKeepTheirCaseOnlyOffSqlServer)
{
    struct Case {
        const char* server;
        const char* expected;
    };
    // The lower-case pgsql: row shows that the prefix is recognised in either case.
    const Case cases[] = {
        {"SQLPUSAT", "VANTORA_AR"},
        {"PGSQL:db.cabang01:5432", "vantora_ar"},
        {"pgsql:db.cabang01", "vantora_ar"},
        {"SQLITE:/srv/branch", "vantora_ar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        formSETUP screen(SetupVariant::multi());
        screen.show();
        QApplication::setActiveWindow(&screen);
        child<QLineEdit>(&screen, "txtSERVER")->setText(QString::fromLatin1(c.server));
        for (const char* name : {"txtDBAR1", "txtDBAR2", "txtDBAR3"}) {
            auto* box = child<QLineEdit>(&screen, name);
            box->setFocus();
            // Gives the focus change time to select the default name, so that typing replaces it.
            // The same expected text for all three boxes relies on this: the 2 and 3 that end two
            // of the defaults must be gone.
            QTest::qWait(1);
            QTest::keyClicks(box, QStringLiteral("vantora_ar"));
            EXPECT_EQ(box->text(), QString::fromLatin1(c.expected)) << name;
        }
    }
}

TEST_F(SetupScreenTest, HelpShowsItsText)
{
    formSETUP screen(SetupVariant::gatepass());
    // The action is triggered directly, so the form need not be shown.
    child<QAction>(&screen, "kHelp")->trigger();
    EXPECT_EQ(m_boxes.last().text, formSETUP::kHelpText);
    EXPECT_EQ(m_boxes.last().icon, MessageBox::Icon::Information);
    EXPECT_EQ(child<QAction>(&screen, "kHelp")->text(), QStringLiteral("Help"));
}

} // namespace
} // namespace gp::test
