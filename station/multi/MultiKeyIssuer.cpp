#include "station/multi/MultiKeyIssuer.h"

#include "core/db/Query.h"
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
    QSqlQuery rows = db::execute(QStringLiteral("SELECT STATUS FROM GENERATE WHERE MYKEY = ?"), {key}, db);
    return rows.next() && rows.value(0).isNull();
}

MultiKeyIssuer::MultiKeyIssuer(KeySource keys) : m_keys(keys ? std::move(keys) : KeySource(&mdlGENERATE::generateKey))
{
}

MultiKeyIssuer::Result MultiKeyIssuer::issue(const QString& userName, const QSqlDatabase& db) const
{
    const QString key = m_keys();
    if (keyClashesWithUnused(key, db))
        return {Outcome::KeyClash, QString()};

    if (db::execute(QStringLiteral("SELECT USERID FROM GENERATE WHERE ") + kPendingOfUser, {userName}, db).next()) {
        db::execute(station::updateFirstRowSql(db, QStringLiteral("GENERATE"),
                                               QStringLiteral("USERID = ?, MYKEY = ?, TGL_IN = ?"), kPendingOfUser),
                    {userName, key, station::serverStamp(db), userName}, db);
        return {Outcome::Issued, key};
    }
    if (db::execute(QStringLiteral("SELECT USERID FROM GENERATE WHERE USERID = ? AND STATUS = 'IN'"), {userName}, db)
            .next())
        return {Outcome::LoggedIn, QString()};

    db::execute(QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, TGL_IN) VALUES (?, ?, ?)"),
                {userName, key, station::serverStamp(db)}, db);
    return {Outcome::Issued, key};
}

} // namespace gp::multi
