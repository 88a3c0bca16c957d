/*
 * Gives each test a freshly filled set of branches and users on top of the database the base class
 * provides. Tests then drive the grid by key press and read the stored rows back through SQL, so a
 * screen is judged by what it wrote.
 */
#pragma once
// A finance database with one user per level and a few branches, gLevel set per test, the settings in a
// temporary folder and message boxes captured.

#include "core/Globals.h"
#include "core/db/Query.h"
#include "tests/support/DatabaseFixture.h"
#include "tests/support/TempSettings.h"
#include "tests/support/UiCapture.h"
#include "ui/FlexGrid.h"
#include "util/Cipher.h"

#include <QApplication>
#include <QTest>

namespace gp::test {

class UserScreenTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip in the base SetUp only returns from that function; without this check the inserts
        // below would still run.
        if (IsSkipped())
            return;
        createFinanceSchema();
        db::execute(QStringLiteral("INSERT INTO TBLCABANG (kdcab, keterangan) VALUES ('JKT', 'JAKARTA')"));
        db::execute(QStringLiteral("INSERT INTO TBLCABANG (kdcab, keterangan) VALUES ('JKB', 'JAKARTA BARAT')"));
        db::execute(QStringLiteral("INSERT INTO TBLCABANG (kdcab, keterangan) VALUES ('BDG', 'BANDUNG')"));
        // BDG is left out of this table, so tests have a branch that exists but is not listed
        // here.
        db::execute(QStringLiteral("INSERT INTO TBLREGCABANG (kodescab) VALUES ('JKT')"));
        db::execute(QStringLiteral("INSERT INTO TBLREGCABANG (kodescab) VALUES ('JKB')"));
        for (int level = 0; level < 5; ++level)
            addUser(levelUser(level), level, QStringLiteral("JKT"));
    }
    void TearDown() override
    {
        // gLevel is global and would otherwise carry over into the next test.
        gLevel = kNoLevel;
        DatabaseTest::TearDown();
    }

    static QString levelUser(int level) { return QStringLiteral("USER%1").arg(level); }

    // The branch is a QVariant so that a test can also store a null one.
    void addUser(const QString& name, int level, const QVariant& kodecab, const QString& password = "rahasia1")
    {
        db::execute(QStringLiteral("INSERT INTO TBLUSER (namauser, password, level, share, kodecab, progaccess) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {name, mdlUTILS::encryptText(password, QStringLiteral("lorikan")), level, false, kodecab,
                     QStringLiteral("A")});
    }
    bool userExists(const QString& name)
    {
        return db::scalar(QStringLiteral("SELECT COUNT(*) FROM TBLUSER WHERE namauser = ?"), {name}).toInt() == 1;
    }
    QVariant column(const QString& name, const QString& col)
    {
        // A placeholder can bind a value but not a column name, so col is pasted into the
        // statement and must be a plain column name.
        return db::scalar(QStringLiteral("SELECT %1 FROM TBLUSER WHERE namauser = ?").arg(col), {name});
    }

    static int gridRowOf(ui::FlexGrid* grid, const QString& name)
    {
        // Row 0 is not searched; a name that is not found gives -1.
        for (int r = 1; r < grid->rows(); ++r)
            if (grid->textMatrix(r, 0) == name)
                return r;
        return -1;
    }
    static void pressOn(ui::FlexGrid* grid, const QString& name, int key)
    {
        // The name must be in the grid, as the -1 of gridRowOf would be passed on as the row.
        grid->setCurrentCell(gridRowOf(grid, name), 0);
        QTest::keyClick(grid, static_cast<Qt::Key>(key));
    }
    static void showActive(QWidget* w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        // Qt gives keyboard focus only within an active window, so tests that depend on focus wait
        // here.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }

    TempSettings m_settings;
    MessageCapture m_boxes;
};

} // namespace gp::test
