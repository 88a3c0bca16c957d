/*
 * Tests the list behind a lookup screen and the wildcard patterns it searches with. Row 0 is the
 * header and data starts at row 1, so find() results can go straight to choose(). Searches
 * upper-case the cells but not the search text, and match from the start of a cell unless the text
 * begins with a wildcard.
 */
#include "screens/lookup/BrowseList.h"
#include "screens/lookup/LikePattern.h"

#include <gtest/gtest.h>

using gp::lookup::BrowseList;
using gp::lookup::LikePattern;

TEST(LikePattern, WildcardTable)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    // A question mark takes exactly one character, so A?C* refuses AC. An exclamation mark negates
    // a bracket set, a leading hyphen in one is literal, and empty brackets match no character at
    // all. The SQL wildcards % and _ are ordinary characters here.
    const Case cases[] = {
        {"AB*", "ABC", true},     {"AB*", "AB", true},      {"AB*", "XAB", false},
        {"A?C*", "ABC", true},    {"A?C*", "AC", false},    {"#*", "1A", true},
        {"#*", "A1", false},      {"[A-C]X*", "BX1", true}, {"[!A-C]X*", "BX", false},
        {"[!A-C]X*", "DX", true}, {"[*]*", "*A", true},     {"[*]*", "A", false},
        {"%*", "%AB", true},      {"%*", "ABC", false},     {"_*", "A", false},
        {"'*", "'X", true},       {"*B*C", "ABXC", true},   {"*B*C", "ABX", false},
        {"A[]B*", "AB", true},    {"[-A]*", "-", true},     {"", "", true},
        {"", "A", false},         {"*", "", true},          {"A**B", "AXXB", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LikePattern(QString::fromUtf8(c.pattern)).matches(QString::fromUtf8(c.text)), c.match)
            << c.pattern << " ~ " << c.text;
}

// An unclosed bracket or a range running backwards, such as Z-A, makes the whole pattern invalid.
// It then matches nothing, not even an empty text.
TEST(LikePattern, UnreadablePatternMatchesNothing)
{
    for (const char* bad : {"[AB", "[", "A[Z-A]*"}) {
        const LikePattern p{QString::fromUtf8(bad)};
        EXPECT_FALSE(p.isValid()) << bad;
        EXPECT_FALSE(p.matches(QStringLiteral("A"))) << bad;
        EXPECT_FALSE(p.matches(QString())) << bad;
    }
}

TEST(BrowseList, EmptyListHasOneEmptyRowAndHeaderChoiceIsEmpty)
{
    BrowseList list;
    list.setRows({});
    // Header plus one blank row make two even without data; choosing either gives an empty code.
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.choose(1), QString());
    EXPECT_EQ(list.choose(0), QString());
    EXPECT_EQ(list.cell(0, 0), QStringLiteral("KODE"));
    EXPECT_EQ(list.cell(0, 1), QStringLiteral("KETERANGAN"));
}

// The first sort of a column is ascending and marked >, a repeat turns it round and shows <.
// Another column starts ascending again and takes the marker away from the first.
TEST(BrowseList, SortTogglesAndMovesMarker)
{
    BrowseList list;
    list.setRows({{"B2", "ZETA"}, {"A1", "BETA"}, {"C3", "ALFA"}});
    list.sortBy(0);
    EXPECT_EQ(list.header(0), QStringLiteral("> KODE"));
    EXPECT_EQ(list.cell(1, 0), QStringLiteral("A1"));
    list.sortBy(0);
    EXPECT_EQ(list.header(0), QStringLiteral("< KODE"));
    EXPECT_EQ(list.cell(1, 0), QStringLiteral("C3"));
    list.sortBy(1);
    EXPECT_EQ(list.header(0), QStringLiteral("KODE"));
    EXPECT_EQ(list.header(1), QStringLiteral("> KETERANGAN"));
    EXPECT_EQ(list.cell(1, 1), QStringLiteral("ALFA"));
    // Rows move as a whole: ALFA in the first row brings its code C3 along.
    EXPECT_EQ(list.choose(1), QStringLiteral("C3"));
}

// Two codes start with JKT and the upper one wins. An unreadable pattern such as [J gives -1, just
// like a text that is not found.
TEST(BrowseList, FindUsesUpperCasedCellsAndFirstMatch)
{
    BrowseList list;
    list.setRows({{"JKT01", "Jakarta Pusat"}, {"JKT02", "jakarta barat"}, {"BDG", "Bandung"}, {"X%1", "persen"}});
    EXPECT_EQ(list.find(0, QStringLiteral("JKT")), 1);
    EXPECT_EQ(list.find(1, QStringLiteral("JAKARTA B")), 2);
    EXPECT_EQ(list.find(0, QStringLiteral("B")), 3);
    EXPECT_EQ(list.find(0, QStringLiteral("X%")), 4);
    EXPECT_EQ(list.find(0, QStringLiteral("Q")), -1);
    EXPECT_EQ(list.find(0, QStringLiteral("[J")), -1);
    EXPECT_EQ(list.find(1, QStringLiteral("*BARAT")), 2);
}

// An empty search text matches all three rows, but the blank row of an empty list is not counted,
// so the result there is 0 although rowCount() is 2.
TEST(BrowseList, MatchCountCountsOnlyRowsOfData)
{
    BrowseList list;
    list.setRows({{"JKT01", "JAKARTA PUSAT"}, {"JKT02", "JAKARTA BARAT"}, {"BDG", "BANDUNG"}});
    EXPECT_EQ(list.matchCount(0, QStringLiteral("JKT")), 2);
    EXPECT_EQ(list.matchCount(1, QStringLiteral("BAN")), 1);
    EXPECT_EQ(list.matchCount(0, QString()), 3);
    EXPECT_EQ(list.matchCount(0, QStringLiteral("Q")), 0);
    list.setRows({});
    EXPECT_EQ(list.matchCount(0, QString()), 0);
}
