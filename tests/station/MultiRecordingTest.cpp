// The three-database station's Finance rules and its housekeeping, on one of its databases.
#include "core/db/Dialect.h"
#include "core/db/Query.h"
#include "core/db/ServerDate.h"
#include "station/multi/IssuedKeys.h"
#include "station/multi/MultiHousekeeping.h"
#include "station/multi/MultiKeyIssuer.h"
#include "tests/station/MultiTestDatabases.h"

#include <QDateTime>

namespace {

using gp::multi::MultiKeyIssuer;
using Outcome = MultiKeyIssuer::Outcome;

const QString kKey = QStringLiteral("ab123CDEFG");
const QVariant kNull = QVariant(QMetaType(QMetaType::QString));

struct Row {
    QString user;
    QString key;
    QVariant status;
};

QString text(const Row& r)
{
    return r.user + u'|' + r.key + u'|' + (r.status.isNull() ? QStringLiteral("<null>") : r.status.toString());
}

struct Case {
    const char* name;
    QList<Row> before;
    Outcome outcome;
    QList<Row> after;
};

class MultiRecordingTest : public gp::test::MultiDatabaseTest
{
protected:
    void SetUp() override
    {
        MultiDatabaseTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        createWorkTables(0);
        yesterday = gp::mdlUTILS::serverDate(db(0)).addDays(-1);
        yesterday.setTime(QTime(8, 0));
    }

    void insert(const Row& r) const
    {
        exec(0, QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, STATUS, TGL_IN) VALUES (?, ?, ?, ?)"),
             {r.user, r.key, r.status, yesterday});
    }

    QStringList rows() const
    {
        QSqlQuery q = gp::db::execute(QStringLiteral("SELECT USERID, MYKEY, STATUS FROM GENERATE"), {}, db(0));
        QStringList out;
        while (q.next())
            out << text({q.value(0).toString(), q.value(1).toString(), q.value(2)});
        out.sort();
        return out;
    }

    QDateTime yesterday;
};

TEST_P(MultiRecordingTest, FinanceRulesOfThisEdition)
{
    const QList<Case> cases = {
        {"first key of the day: a new row", {}, Outcome::Issued, {{"BUDI", kKey, kNull}}},
        {"pending (NULL) row gets the new key", {{"BUDI", "old", kNull}}, Outcome::Issued, {{"BUDI", kKey, kNull}}},
        {"pending (blank) row gets the new key", {{"BUDI", "old", "  "}}, Outcome::Issued, {{"BUDI", kKey, "  "}}},
        {"pending (empty) row gets the new key", {{"BUDI", "old", ""}}, Outcome::Issued, {{"BUDI", kKey, ""}}},
        {"logged in without a pending row: refused",
         {{"BUDI", "old", "IN"}},
         Outcome::LoggedIn,
         {{"BUDI", "old", "IN"}}},
        {"logged out: a new row",
         {{"BUDI", "old", "OUT"}},
         Outcome::Issued,
         {{"BUDI", "old", "OUT"}, {"BUDI", kKey, kNull}}},
        {"logged in with a pending row: the pending row",
         {{"BUDI", "k1", "IN"}, {"BUDI", "k2", kNull}},
         Outcome::Issued,
         {{"BUDI", "k1", "IN"}, {"BUDI", kKey, kNull}}},
        {"two pending rows: only the first",
         {{"BUDI", "k1", kNull}, {"BUDI", "k2", kNull}},
         Outcome::Issued,
         {{"BUDI", "k2", kNull}, {"BUDI", kKey, kNull}}},
        {"key of an unused row: refused", {{"SITI", kKey, kNull}}, Outcome::KeyClash, {{"SITI", kKey, kNull}}},
        {"key of a blank-status row: accepted",
         {{"SITI", kKey, " "}},
         Outcome::Issued,
         {{"SITI", kKey, " "}, {"BUDI", kKey, kNull}}},
        {"key of a row in use: accepted",
         {{"SITI", kKey, "IN"}},
         Outcome::Issued,
         {{"SITI", kKey, "IN"}, {"BUDI", kKey, kNull}}},
    };
    const MultiKeyIssuer issuer([] { return kKey; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(0, QStringLiteral("DELETE FROM GENERATE"));
        for (const Row& r : c.before)
            insert(r);

        const MultiKeyIssuer::Result result = issuer.issue(QStringLiteral("BUDI"), db(0));

        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.key, c.outcome == Outcome::Issued ? kKey : QString());
        QStringList expected;
        for (const Row& r : c.after)
            expected << text(r);
        expected.sort();
        EXPECT_EQ(rows(), expected);
        if (c.outcome == Outcome::Issued) {
            // The written row carries a fresh server time and no password.
            QSqlQuery q =
                gp::db::execute(QStringLiteral("SELECT TGL_IN, password FROM GENERATE WHERE USERID = ? AND MYKEY = ?"),
                                {QStringLiteral("BUDI"), kKey}, db(0));
            ASSERT_TRUE(q.next());
            EXPECT_GT(gp::db::dialectFor(db(0)).toDateTime(q.value(0)), yesterday);
            EXPECT_TRUE(q.value(1).isNull());
        }
    }
}

// Of the keys this station issued, the withdrawal takes those still pending with the key it gave,
// in each database; a row it never issued stays whatever its status. A database it cannot reach
// keeps its keys for the next withdrawal, and the others are withdrawn all the same.
TEST_P(MultiRecordingTest, WithdrawalTakesOnlyTheUnusedKeysThisStationIssued)
{
    createWorkTables(1);
    for (const Row& r : QList<Row>{{"A", "k1", kNull},
                                   {"B", "k2", " "},
                                   {"C", "k3", ""},
                                   {"D", "k4", "IN"},
                                   {"E", "k5", "OUT"},
                                   {"F", "k6", kNull},
                                   {"G", "k8", kNull},
                                   {"H", "k9", kNull}})
        insert(r);
    exec(1, QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY) VALUES ('A', 'k1'), ('Z', 'k0')"));
    gp::multi::IssuedKeys issued;
    for (const auto& [user, key] : {std::pair{"A", "k1"}, {"B", "k2"}, {"D", "k4"}, {"F", "k6"}, {"G", "k7"}})
        issued.add(databases().name(0), QLatin1String(user), QLatin1String(key)); // G's row has another key now
    issued.add(databases().name(0), QStringLiteral("H"), QStringLiteral("k8"));
    issued.add(databases().name(0), QStringLiteral("H"), QStringLiteral("k9")); // the same row, given a new key
    issued.add(databases().name(1), QStringLiteral("A"), QStringLiteral("k1"));
    issued.add(QStringLiteral("UNREACHABLE"), QStringLiteral("A"), QStringLiteral("k1"));

    const auto connect = [this](const QString& database) {
        for (int index : {0, 1})
            if (database == databases().name(index))
                return db(index);
        throw gp::db::DbError(QStringLiteral("unreachable"), QString());
    };
    EXPECT_THROW(issued.withdraw(connect), gp::db::DbError);
    EXPECT_EQ(rows(), (QStringList{"B|k2| ", "C|k3|", "D|k4|IN", "E|k5|OUT", "G|k8|<null>"}));
    EXPECT_EQ(count(1, QStringLiteral("GENERATE")), 1) << "Z's key was another station's";
    EXPECT_EQ(issued.count(databases().name(0)), 0);
    EXPECT_EQ(issued.count(QStringLiteral("UNREACHABLE")), 1);
}

TEST_P(MultiRecordingTest, AoListIsKeptOnlyInTheFirstDatabase)
{
    exec(0, QStringLiteral("INSERT INTO DAFTARAO (KODEAO, KETERANGAN, TGL_IN) VALUES (?, ?, ?)"),
         {QStringLiteral("A01"), QStringLiteral("ANI"), yesterday});

    EXPECT_EQ(gp::multi::delFINGERAO(QStringLiteral("AR2"), db(0)), 0);
    EXPECT_EQ(gp::multi::delFINGERAO(QStringLiteral("AR3"), db(0)), 0);
    EXPECT_EQ(count(0, QStringLiteral("DAFTARAO")), 1);
    EXPECT_EQ(gp::multi::delFINGERAO(QStringLiteral("AR"), db(0)), 1);
    EXPECT_EQ(count(0, QStringLiteral("DAFTARAO")), 0);
}

GP_DATABASE_TEST_SUITE(MultiRecordingTest);

} // namespace
