/*
 * Stores the outcome of an identification, as a key row in GENERATE or a visit row in DAFTARAO.
 * Both recordings follow one path inside a write transaction: hold the names, read the rows
 * locked, update the first existing row or insert a new one, and require that a row was written.
 * Issuing a key also checks it for a clash and moves the user's older rows to the history before
 * choosing between update and insert.
 */
#include "station/KeyIssuer.h"

#include "core/db/Dialect.h"
#include "core/db/Query.h"
#include "core/db/ServerDate.h"
#include "core/db/WriteTransaction.h"
#include "station/FirstRow.h"
#include "station/Housekeeping.h"
#include "station/KeyGenerator.h"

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

// An empty std::function tests false, so the default argument selects the real generator.
KeyIssuer::KeyIssuer(KeySource keys) : m_keys(keys ? std::move(keys) : KeySource(&mdlGENERATE::generateKey))
{
}

QString KeyIssuer::issue(const QString& userName, const QVariant& storedPassword, const QSqlDatabase& db) const
{
    const QString key = m_keys();
    // A default-constructed QVariant carries no type; the replacement is a null that is still a
    // string.
    const QVariant password = storedPassword.isValid() ? storedPassword : QVariant(QMetaType(QMetaType::QString));
    const db::Dialect& dialect = db::dialectFor(db);
    bool clash = false;
    db::runWriteTransaction(db, [&] {
        // Each call takes the user before the key, so two calls cannot each hold the name the
        // other waits for.
        db::holdName(db, kUserNameLock, userName);
        db::holdName(db, kKeyLock, key);
        clash = keyClashes(key, db);
        // This leaves only the lambda: nothing has been written yet, and the flag makes issue
        // return an empty string.
        if (clash)
            return;
        // A row of an earlier day is the housekeeping's to archive, with the STATUS and TGL_OUT the
        // finance application gave its key: it goes to the history first, as the housekeeping
        // would move it, and today's key takes a row of its own as after the housekeeping.
        const QString today = mdlUTILS::serverDay(db);
        const QString users = dialect.lockedSelect(dialect.dateText103(QStringLiteral("TGL_IN")),
                                                   QStringLiteral("GENERATE"), QStringLiteral("USERID = ?"));
        bool hasRow = false;
        bool hasOldRow = false;
        for (QSqlQuery rows = db::execute(users, {userName}, db); rows.next();) {
            hasRow = true;
            // One older row among several is enough; a NULL date sets hasRow but not hasOldRow.
            hasOldRow = hasOldRow || (!rows.value(0).isNull() && rows.value(0).toString() != today);
        }
        if (hasOldRow) {
            moveToHistory(QStringLiteral("USERID = ? AND ") + notOfDay(db), {userName, today}, db);
            // The move may take all of the user's rows or only some, so they are read again. With
            // rows of yesterday and today, today's remains and is updated; with yesterday's alone,
            // none remains and a new one is inserted.
            hasRow = db::execute(users, {userName}, db).next();
        }
        if (hasRow) {
            const QSqlQuery update = db::execute(
                updateFirstRowSql(db, QStringLiteral("GENERATE"), QStringLiteral("USERID = ?, password = ?, MYKEY = ?"),
                                  QStringLiteral("USERID = ?")),
                {userName, password, key, userName}, db);
            db::requireRowWritten(update);
        } else {
            const QSqlQuery insert =
                db::execute(QStringLiteral("INSERT INTO GENERATE (USERID, password, MYKEY, TGL_IN) "
                                           "VALUES (?, ?, ?, ") +
                                dialect.serverStampSql() + QStringLiteral(")"),
                            {userName, password, key}, db);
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
            // TGL_IN is not in the list, so a repeat visit keeps the time stamped by the insert.
            const QSqlQuery update =
                db::execute(updateFirstRowSql(db, QStringLiteral("DAFTARAO"), QStringLiteral("KETERANGAN = ?"),
                                              QStringLiteral("KODEAO = ?")),
                            {aoName, aoCode}, db);
            db::requireRowWritten(update);
        } else {
            const QSqlQuery insert =
                db::execute(QStringLiteral("INSERT INTO DAFTARAO (KODEAO, KETERANGAN, TGL_IN) VALUES (?, ?, ") +
                                db::dialectFor(db).serverStampSql() + QStringLiteral(")"),
                            {aoCode, aoName}, db);
            db::requireRowWritten(insert);
        }
    });
}

} // namespace gp::station
