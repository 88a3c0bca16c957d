#include "station/multi/MultiKeyIssuer.h"

#include "core/db/Dialect.h"
#include "core/db/Query.h"
#include "core/db/WriteTransaction.h"
#include "station/FirstRow.h"
#include "station/KeyGenerator.h"
#include "station/KeyIssuer.h"

namespace gp::multi {
namespace {

// LTRIM(RTRIM()) reads the same on SQL Server, SQLite and PostgreSQL.
const QString kPendingOfUser = QStringLiteral("USERID = ? AND (STATUS IS NULL OR LTRIM(RTRIM(STATUS)) = '')");

} // namespace

bool keyClashesWithUnused(const QString& key, const QSqlDatabase& db)
{
    const QString sql = db::dialectFor(db).lockedSelect(QStringLiteral("STATUS"), QStringLiteral("GENERATE"),
                                                        QStringLiteral("MYKEY = ?"));
    QSqlQuery rows = db::execute(sql, {key}, db);
    return rows.next() && rows.value(0).isNull();
}

MultiKeyIssuer::MultiKeyIssuer(KeySource keys) : m_keys(keys ? std::move(keys) : KeySource(&mdlGENERATE::generateKey))
{
}

MultiKeyIssuer::Result MultiKeyIssuer::issue(const QString& userName, const QSqlDatabase& db) const
{
    const QString key = m_keys();
    const db::Dialect& dialect = db::dialectFor(db);
    Result result;
    db::runWriteTransaction(db, [&] {
        result = {Outcome::KeyClash, QString()};
        db::holdName(db, station::kUserNameLock, userName);
        db::holdName(db, station::kKeyLock, key);
        if (keyClashesWithUnused(key, db))
            return;

        const QString pending =
            dialect.lockedSelect(QStringLiteral("USERID"), QStringLiteral("GENERATE"), kPendingOfUser);
        if (db::execute(pending, {userName}, db).next()) {
            const QSqlQuery update = db::execute(
                station::updateFirstRowSql(
                    db, QStringLiteral("GENERATE"),
                    QStringLiteral("USERID = ?, MYKEY = ?, TGL_IN = ") + dialect.serverStampSql(), kPendingOfUser),
                {userName, key, userName}, db);
            db::requireRowWritten(update);
            result = {Outcome::Issued, key};
            return;
        }
        const QString loggedIn = dialect.lockedSelect(QStringLiteral("USERID"), QStringLiteral("GENERATE"),
                                                      QStringLiteral("USERID = ? AND STATUS = 'IN'"));
        if (db::execute(loggedIn, {userName}, db).next()) {
            result = {Outcome::LoggedIn, QString()};
            return;
        }
        const QSqlQuery insert =
            db::execute(QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, TGL_IN) VALUES (?, ?, ") +
                            dialect.serverStampSql() + QStringLiteral(")"),
                        {userName, key}, db);
        db::requireRowWritten(insert);
        result = {Outcome::Issued, key};
    });
    return result;
}

} // namespace gp::multi
