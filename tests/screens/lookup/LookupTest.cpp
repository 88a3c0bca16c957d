/*
 * Drives the code lookups mdlUTILS::lookupCabang and lookupKolektor against a seeded database,
 * with the browse dialog answered by test code instead of a person. A test passes a lookup and an
 * action to browse(), which records the rows on offer in m_offers, lets the action click or type,
 * and hands back the text the lookup returned. The tests cover which codes are offered, how keys,
 * sorting and searching pick a row, and what comes back when nothing is picked. Grid row 0 is the
 * header throughout, so data rows count from 1.
 */
#include "screens/lookup/Lookup.h"
#include "core/db/Query.h"
#include "screens/lookup/formBROWSE.h"
#include "tests/support/DatabaseFixture.h"
#include "tests/support/TempSettings.h"
#include "tests/support/UiCapture.h"
#include "ui/FlexGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace gp;
using namespace gp::lookup;

namespace {

// What a browse screen offered while it was open, and how the test answered.
struct Offer {
    // Read before the test acts on the dialog, so the lists below show the rows in their opening
    // order, ahead of any sorting.
    QString title;
    QStringList codes;
    QStringList descriptions;
};

// Each test starts from the ten branches and three collectors inserted in SetUp(); expected row
// numbers and list sizes depend on exactly these rows.
class LookupTest : public test::DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base may skip the test, which only leaves the base's own function; without the check
        // that follows, the inserts below would still run.
        test::DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        createFinanceSchema();
        // The codes are picked to tell rules apart: two start with a digit, and five share the
        // first letter X but differ in a second character that is special in SQL or, for XA1,
        // plain.
        const QList<QStringList> branches = {{"JKT01", "JAKARTA PUSAT"}, {"JKT02", "JAKARTA BARAT"},
                                             {"BDG", "BANDUNG"},         {"0PST", "PUSAT"},
                                             {"1JKT", "POS JAKARTA"},    {"X%1", "PERSEN"},
                                             {"XA1", "HURUF"},           {"X_1", "GARIS"},
                                             {"X[1", "KURUNG"},          {"X'1", "KUTIP"}};
        // Bound parameters let X'1 and X%1 go in as they are, with no escaping.
        for (const QStringList& b : branches)
            db::execute(QStringLiteral("INSERT INTO TBLCABANG (kdcab, keterangan) VALUES (?, ?)"), {b[0], b[1]});
        // M10 is the row that a lookup for K must leave out.
        for (const char* code : {"K01", "K02", "M10"})
            db::execute(QStringLiteral("INSERT INTO TBLKOLEKTOR (kdkolektor, keterangan) VALUES (?, ?)"),
                        {QString::fromLatin1(code), QStringLiteral("AO ") + QString::fromLatin1(code)});
    }

    // Runs `lookup` with a browse screen that records its rows, then does `act` on it and returns its result.
    QString browse(const std::function<QString()>& lookup, const std::function<int(formBROWSE*)>& act)
    {
        // Cleared on each call, so m_offers[0] is from the latest lookup even when a test browses
        // several times.
        m_offers.clear();
        // The callback runs while the lookup is still inside its modal dialog, so the capture has
        // to exist before lookup() is called. It treats the dialog as a formBROWSE, so only
        // lookups that open that form may be passed in.
        test::ModalCapture modals([&](QDialog* d) {
            auto* form = static_cast<formBROWSE*>(d);
            Offer offer;
            offer.title = form->findChild<QWidget*>(QStringLiteral("TITLE"))->property("text").toString();
            for (int r = 1; r < form->grid()->rows(); ++r) {
                offer.codes << form->grid()->textMatrix(r, 0);
                offer.descriptions << form->grid()->textMatrix(r, 1);
            }
            m_offers << offer;
            return act(form);
        });
        return lookup();
    }

    // Picks a row the way a user does, by making it current and pressing OK. The form decides
    // whether the row may become current: asking for row 0 leaves the current row where it was.
    static int chooseRow(formBROWSE* form, int row)
    {
        form->grid()->setCurrentCell(row, 0);
        form->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        return form->result();
    }

    test::TempSettings m_settings;
    test::MessageCapture m_boxes;
    // One entry per dialog opened by the last browse(), so a size of 1 also proves that the lookup
    // did not ask twice.
    QList<Offer> m_offers;
};

TEST_P(LookupTest, KnownCodeReturnedAsPassedWithoutBrowsing)
{
    // No action is given, because a known code must come back before a dialog opens; opened()
    // checks that at the end.
    test::ModalCapture modals;
    EXPECT_EQ(mdlUTILS::lookupCabang(QStringLiteral("BDG")), QStringLiteral("BDG"));
    // The stored code is K01: the surrounding spaces do not stop the match, and they are still
    // there in the result.
    EXPECT_EQ(mdlUTILS::lookupKolektor(QStringLiteral(" K01 ")), QStringLiteral(" K01 "));
    EXPECT_TRUE(modals.opened().isEmpty());
}

TEST_P(LookupTest, PrefixListOffersOnlyMatchingLetterCodes)
{
    // Row 1 is JKT01 and row 2 is JKT02, so choosing row 2 shows that the chosen row is returned
    // and not merely the first.
    const QString chosen = browse([] { return mdlUTILS::lookupCabang(QStringLiteral("JKT")); },
                                  [](formBROWSE* f) { return chooseRow(f, 2); });
    // ASSERT, because the next lines index m_offers[0].
    ASSERT_EQ(m_offers.size(), 1);
    EXPECT_EQ(m_offers[0].title, QStringLiteral("TABLE CABANG"));
    EXPECT_EQ(m_offers[0].codes, (QStringList{"JKT01", "JKT02"}));
    EXPECT_EQ(chosen, QStringLiteral("JKT02"));

    browse([] { return mdlUTILS::lookupKolektor(QStringLiteral("K")); }, [](formBROWSE* f) { return chooseRow(f, 1); });
    EXPECT_EQ(m_offers[0].title, QStringLiteral("TABLE KOLEKTOR"));
    EXPECT_EQ(m_offers[0].codes, (QStringList{"K01", "K02"}));
}

TEST_P(LookupTest, DigitCodesAreNeverOffered)
{
    // "0PST" exists but starts with a digit: the list of all letter codes is shown instead.
    browse([] { return mdlUTILS::lookupCabang(QStringLiteral("0PST")); },
           [](formBROWSE* f) { return chooseRow(f, 1); });
    ASSERT_EQ(m_offers.size(), 1);
    // Without this check an empty list would pass the loop below without testing a single code.
    EXPECT_FALSE(m_offers[0].codes.isEmpty());
    for (const QString& code : m_offers[0].codes)
        EXPECT_FALSE(code.front().isDigit()) << code.toStdString();
    EXPECT_FALSE(m_offers[0].codes.contains(QStringLiteral("1JKT")));
}

TEST_P(LookupTest, TypedWildcardAndQuoteCharactersMatchOnlyThemselves)
{
    struct Case {
        const char* typed;
        QStringList offered;
    };
    // As a live LIKE pattern, X% or X_ would match all five X codes, XA1 among them, and a bare
    // quote would end the SQL text. One exact row per case shows that the character is taken
    // literally.
    const Case cases[] = {{"X%", {"X%1"}}, {"X_", {"X_1"}}, {"X[", {"X[1"}}, {"X'", {"X'1"}}};
    for (const Case& c : cases) {
        browse([&] { return mdlUTILS::lookupCabang(QString::fromLatin1(c.typed)); },
               [](formBROWSE* f) { return chooseRow(f, 1); });
        ASSERT_EQ(m_offers.size(), 1) << c.typed;
        EXPECT_EQ(m_offers[0].codes, c.offered) << c.typed;
    }
    // Text that would end the statement matches no prefix: the full list comes, the table is intact.
    browse([] { return mdlUTILS::lookupCabang(QStringLiteral("X'; DELETE FROM TBLCABANG; --")); },
           [](formBROWSE* f) { return chooseRow(f, 1); });
    // Ten branches less the two digit codes 0PST and 1JKT gives 8; a DELETE that had run would
    // leave fewer.
    EXPECT_EQ(m_offers[0].codes.size(), 8);
}

TEST_P(LookupTest, EmptyListHeaderRowAndCancelGiveEmptyText)
{
    // No collector starts with ZZ. Unlike lookupCabang, which falls back to the full list, this
    // lookup shows a grid with one blank row, and choosing that row gives empty text.
    const QString empty = browse([] { return mdlUTILS::lookupKolektor(QStringLiteral("ZZ")); },
                                 [](formBROWSE* f) { return chooseRow(f, 1); });
    ASSERT_EQ(m_offers.size(), 1);
    EXPECT_EQ(m_offers[0].codes, QStringList{QString()});
    EXPECT_EQ(empty, QString());

    // The header row cannot be made the current row, so it is never what is chosen.
    EXPECT_EQ(browse([] { return mdlUTILS::lookupKolektor(QStringLiteral("K")); },
                     [](formBROWSE* f) { return chooseRow(f, 0); }),
              QStringLiteral("K01"));
    // Cancel and a dialog that never opened would both give empty text; a non-null pointer proves
    // the dialog was there. It is only compared, never followed, since the form may be gone by
    // then.
    formBROWSE* seen = nullptr;
    EXPECT_EQ(browse([] { return mdlUTILS::lookupKolektor(QStringLiteral("K")); },
                     [&](formBROWSE* f) {
                         seen = f;
                         f->reject();
                         return f->result();
                     }),
              QString());
    ASSERT_NE(seen, nullptr);
}

TEST_P(LookupTest, SearchBoxesKeysSortAndEnterChoose)
{
    // Filled inside the callback because the form can be read only while the lookup is running;
    // the checks follow after it returns.
    QString upperTyped;
    QString headerAfterSort;
    const QString chosen =
        browse([] { return mdlUTILS::lookupCabang(QStringLiteral("X")); },
               [&](formBROWSE* f) {
                   // Shown so that the grid is laid out and the header cell has a real position to
                   // click.
                   f->show();
                   auto* target2 = f->findChild<QLineEdit*>(QStringLiteral("txt_TARGET2"));
                   QTest::keyClicks(target2, QStringLiteral("kur"));
                   upperTyped = target2->text();
                   // The second search box looks in the description column: typing kur makes the
                   // KURUNG row current.
                   EXPECT_EQ(f->grid()->textMatrix(f->grid()->currentRow(), 1), QStringLiteral("KURUNG"));
                   // The header row sorts by the column under the pointer; a second click flips the order.
                   const QPoint header = f->grid()->visualItemRect(f->grid()->item(0, 0)).center();
                   // Mouse events of an item view go to its viewport, and visualItemRect() gives
                   // viewport coordinates. The first click sorts ascending and the second
                   // descending, which the "< " before KODE marks.
                   QTest::mouseClick(f->grid()->viewport(), Qt::LeftButton, {}, header);
                   QTest::mouseClick(f->grid()->viewport(), Qt::LeftButton, {}, header);
                   headerAfterSort = f->grid()->textMatrix(0, 0);
                   // Searching and sorting have moved things about, so the row is set again to
                   // give the Down key a known start.
                   f->grid()->setCurrentCell(1, 0);
                   QTest::keyClick(f->grid(), Qt::Key_Down);
                   QTest::keyClick(f->grid(), Qt::Key_Return);
                   return f->result();
               });
    EXPECT_EQ(upperTyped, QStringLiteral("KUR"));
    EXPECT_EQ(headerAfterSort, QStringLiteral("< KODE"));
    // Descending: X_1, X[1, XA1, X'1, X%1 by code points; Down from row 1 lands on row 2.
    EXPECT_EQ(chosen, QStringLiteral("X[1"));
}

TEST_P(LookupTest, EnterInASearchBoxMovesToTheGridOrChoosesTheOneRowLeft)
{
    bool stayedOpen = false;
    bool gridHasFocus = false;
    QString currentDescription;
    const QString chosen = browse([] { return mdlUTILS::lookupCabang(QStringLiteral("X")); },
                                  [&](formBROWSE* f) {
                                      f->show();
                                      // A widget reports hasFocus() only in the active window, so
                                      // the focus check below depends on this.
                                      QApplication::setActiveWindow(f);
                                      EXPECT_TRUE(QTest::qWaitForWindowActive(f));
                                      auto* target2 = f->findChild<QLineEdit*>(QStringLiteral("txt_TARGET2"));
                                      target2->setFocus();
                                      // KUTIP (X'1) and KURUNG (X[1) both start with KU: Enter hands over to the grid
                                      // on the first.
                                      QTest::keyClicks(target2, QStringLiteral("ku"));
                                      QTest::keyClick(target2, Qt::Key_Return);
                                      // Noted at once, because the second Enter further down
                                      // closes the form.
                                      stayedOpen = f->isVisible();
                                      gridHasFocus = f->grid()->hasFocus();
                                      currentDescription = f->grid()->textMatrix(f->grid()->currentRow(), 1);
                                      // One row left: Enter chooses it.
                                      target2->setFocus();
                                      // The R joins the KU already in the box to make KUR, which
                                      // only KURUNG begins with, so the next Enter chooses X[1
                                      // instead of moving to the grid.
                                      QTest::keyClick(target2, Qt::Key_R);
                                      QTest::keyClick(target2, Qt::Key_Return);
                                      return f->result();
                                  });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(gridHasFocus);
    EXPECT_EQ(currentDescription, QStringLiteral("KUTIP"));
    EXPECT_EQ(chosen, QStringLiteral("X[1"));

    // The code box answers Enter the same way.
    EXPECT_EQ(browse([] { return mdlUTILS::lookupCabang(QStringLiteral("JKT")); },
                     [](formBROWSE* f) {
                         auto* target1 = f->findChild<QLineEdit*>(QStringLiteral("txt_TARGET1"));
                         // Typed in lower case on purpose: it still finds JKT02. Key_Enter is the
                         // keypad key, while the case above used Key_Return.
                         QTest::keyClicks(target1, QStringLiteral("jkt02"));
                         QTest::keyClick(target1, Qt::Key_Enter);
                         return f->result();
                     }),
              QStringLiteral("JKT02"));
}

TEST_P(LookupTest, HeaderRowIsNeverChosenBySortingUpOrDoubleClick)
{
    // Each action leaves the form with a choice made; `chosen` is the code the lookup must then
    // return.
    struct Case {
        const char* what;
        std::function<void(formBROWSE*)> act;
        QString chosen;
    };
    // Worked out anew for each click, from the header item that is in the column at that moment.
    const auto headerPoint = [](formBROWSE* f, int column) {
        return f->grid()->visualItemRect(f->grid()->item(0, column)).center();
    };
    const Case cases[] = {
        {"sort then OK",
         [&](formBROWSE* f) {
             QTest::mouseClick(f->grid()->viewport(), Qt::LeftButton, {}, headerPoint(f, 0));
             // Sorting moves the rows but not the current row number: row 1 held K01 and holds K02
             // after the descending sort, so OK returns K02.
             QTest::mouseClick(f->grid()->viewport(), Qt::LeftButton, {}, headerPoint(f, 0)); // descending
             f->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
         },
         "K02"},
        {"Up on the first row, then Enter",
         [](formBROWSE* f) {
             // Neither Up nor Page Up may leave row 1 for the header, so Enter still finds K01.
             QTest::keyClick(f->grid(), Qt::Key_Up);
             QTest::keyClick(f->grid(), Qt::Key_PageUp);
             QTest::keyClick(f->grid(), Qt::Key_Return);
         },
         "K01"},
        {"double click on the header, then OK",
         [&](formBROWSE* f) {
             // Starts on row 2, away from the default row, so the result shows that the header
             // clicks did not move the current row.
             f->grid()->setCurrentCell(2, 0);
             // As the window system delivers it: press, release, double click, release.
             QTest::mouseClick(f->grid()->viewport(), Qt::LeftButton, {}, headerPoint(f, 1));
             QTest::mouseDClick(f->grid()->viewport(), Qt::LeftButton, {}, headerPoint(f, 1));
             QTest::mouseRelease(f->grid()->viewport(), Qt::LeftButton, {}, headerPoint(f, 1));
             EXPECT_FALSE(f->isHidden()) << "a double click on the header chose nothing";
             f->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
         },
         "K01"}, // its two releases sorted the descriptions twice: descending, K01 on row 2
    };
    for (const Case& c : cases) {
        const QString chosen = browse([] { return mdlUTILS::lookupKolektor(QStringLiteral("K")); },
                                      [&](formBROWSE* f) {
                                          f->show();
                                          EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
                                          c.act(f);
                                          return f->result();
                                      });
        EXPECT_EQ(chosen, c.chosen) << c.what;
    }
}

TEST_P(LookupTest, FailingStatementReachesCaller)
{
    // The table goes after SetUp() has filled it, so the lookup's own query fails. The error must
    // reach the caller before a dialog opens, not turn into an empty list.
    db::execute(QStringLiteral("DROP TABLE TBLKOLEKTOR"));
    test::ModalCapture modals;
    EXPECT_THROW(mdlUTILS::lookupKolektor(QStringLiteral("K")), db::DbError);
    EXPECT_TRUE(modals.opened().isEmpty());
}

GP_DATABASE_TEST_SUITE(LookupTest);

} // namespace
