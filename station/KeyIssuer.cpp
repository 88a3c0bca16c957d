#include "station/KeyIssuer.h"

#include "core/db/Dialect.h"
#include "core/db/Query.h"
#include "core/db/ServerDate.h"
#include "core/db/WriteTransaction.h"
#include "station/FirstRow.h"
#include "station/KeyGenerator.h"

#include <QTime>

namespace gp::station {

bool keyClashes(const QString& key, const QSqlDatabase& db)
{
    const QString sql = db::dialectFor(db).lockedSelect(QStringLiteral("STATUS"), QStringLiteral("GENERATE"),
                                                        QStringLiteral("MYKEY = ?"));
    QSqlQuery rows = db::execute(sql, {key}, db);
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
    const QVariant password = storedPassword.isValid() ? storedPassword : QVariant(QMetaType(QMetaType::QString));
    const db::Dialect& dialect = db::dialectFor(db);
    bool clash = false;
    db::runWriteTransaction(db, [&] {
        db::holdName(db, kUserNameLock, userName);
        db::holdName(db, kKeyLock, key);
        clash = keyClashes(key, db);
        if (clash)
            return;
        const QDateTime now = serverStamp(db);
        const QString users =
            dialect.lockedSelect(QStringLiteral("USERID"), QStringLiteral("GENERATE"), QStringLiteral("USERID = ?"));
        if (db::execute(users, {userName}, db).next()) {
            // The same test as the housekeeping's: what it would archive takes today's time.
            const QString tglIn = QStringLiteral("TGL_IN = CASE WHEN ") +
                                  dialect.dateText103(QStringLiteral("TGL_IN")) +
                                  QStringLiteral(" <> ? THEN ? ELSE TGL_IN END");
            const QSqlQuery update =
                db::execute(updateFirstRowSql(db, QStringLiteral("GENERATE"),
                                              QStringLiteral("USERID = ?, password = ?, MYKEY = ?, ") + tglIn,
                                              QStringLiteral("USERID = ?")),
                            {userName, password, key, now.toString(QStringLiteral("dd/MM/yyyy")), now, userName}, db);
            db::requireRowWritten(update);
        } else {
            const QSqlQuery insert = db::execute(
                QStringLiteral("INSERT INTO GENERATE (USERID, password, MYKEY, TGL_IN) VALUES (?, ?, ?, ?)"),
                {userName, password, key, now}, db);
            db::requireRowWritten(insert);
        }
    });
    return clash ? QString() : key;
}

void recordAoVisit(const QString& aoCode, const QString& aoName, const QSqlDatabase& db)
{
    const QString visits = db::dialectFor(db).lockedSelect(QStringLiteral("KODEAO"), QStringLiteral("DAFTARAO"),
                                                           QStringLiteral("KODEAO = ?"));
    db::runWriteTransaction(db, [&] {
        db::holdName(db, kAoCodeLock, aoCode);
        if (db::execute(visits, {aoCode}, db).next()) {
            const QSqlQuery update =
                db::execute(updateFirstRowSql(db, QStringLiteral("DAFTARAO"), QStringLiteral("KETERANGAN = ?"),
                                              QStringLiteral("KODEAO = ?")),
                            {aoName, aoCode}, db);
            db::requireRowWritten(update);
        } else {
            const QSqlQuery insert =
                db::execute(QStringLiteral("INSERT INTO DAFTARAO (KODEAO, KETERANGAN, TGL_IN) VALUES (?, ?, ?)"),
                            {aoCode, aoName, serverStamp(db)}, db);
            db::requireRowWritten(insert);
        }
    });
}

} // namespace gp::station
