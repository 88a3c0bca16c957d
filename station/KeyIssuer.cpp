#include "station/KeyIssuer.h"

#include "core/db/Query.h"
#include "core/db/ServerDate.h"
#include "station/FirstRow.h"
#include "station/KeyGenerator.h"

#include <QTime>

namespace gp::station {

bool keyClashes(const QString& key, const QSqlDatabase& db)
{
    QSqlQuery rows = db::execute(QStringLiteral("SELECT STATUS FROM GENERATE WHERE MYKEY = ?"), {key}, db);
    if (!rows.next())
        return false;
    const QVariant status = rows.value(0);
    return status.isNull() || status.toString().trimmed().isEmpty();
}

QDateTime serverStamp(const QSqlDatabase& db)
{
    QDateTime now = mdlUTILS::serverDate(db);
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}

KeyIssuer::KeyIssuer(KeySource keys) : m_keys(keys ? std::move(keys) : KeySource(&mdlGENERATE::generateKey))
{
}

QString KeyIssuer::issue(const QString& userName, const QVariant& storedPassword, const QSqlDatabase& db) const
{
    const QString key = m_keys();
    if (keyClashes(key, db))
        return QString();

    const QVariant password = storedPassword.isValid() ? storedPassword : QVariant(QMetaType(QMetaType::QString));
    if (db::execute(QStringLiteral("SELECT USERID FROM GENERATE WHERE USERID = ?"), {userName}, db).next()) {
        db::execute(updateFirstRowSql(db, QStringLiteral("GENERATE"),
                                      QStringLiteral("USERID = ?, password = ?, MYKEY = ?"),
                                      QStringLiteral("USERID = ?")),
                    {userName, password, key, userName}, db);
    } else {
        db::execute(QStringLiteral("INSERT INTO GENERATE (USERID, password, MYKEY, TGL_IN) VALUES (?, ?, ?, ?)"),
                    {userName, password, key, serverStamp(db)}, db);
    }
    return key;
}

void recordAoVisit(const QString& aoCode, const QString& aoName, const QSqlDatabase& db)
{
    if (db::execute(QStringLiteral("SELECT KODEAO FROM DAFTARAO WHERE KODEAO = ?"), {aoCode}, db).next()) {
        db::execute(updateFirstRowSql(db, QStringLiteral("DAFTARAO"), QStringLiteral("KETERANGAN = ?"),
                                      QStringLiteral("KODEAO = ?")),
                    {aoName, aoCode}, db);
    } else {
        db::execute(QStringLiteral("INSERT INTO DAFTARAO (KODEAO, KETERANGAN, TGL_IN) VALUES (?, ?, ?)"),
                    {aoCode, aoName, serverStamp(db)}, db);
    }
}

} // namespace gp::station
