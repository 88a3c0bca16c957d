#pragma once
// Recording of an identified person: the day's key for a Finance user (GENERATE) and the visit
// of an AO (DAFTARAO). Every value travels as a bound parameter; the server stamps the times
// itself (db::Dialect::serverStampSql).
//
// Several stations write these tables at once, so each recording is one write transaction that
// holds what it checks (db::runWriteTransaction): the person's rows and the key's rows are read
// locked, and the person and the key are held by name while their rows may not exist yet. Two
// stations recording the same person therefore run one after the other and the second finds
// the first one's row. A recording that cannot be stored raises db::DbError and writes nothing;
// a key is returned only once it is committed.
//
// The three-database edition reuses keyClashes(), recordAoVisit() and the lock spaces; its
// Finance rules differ.

#include "core/db/SharedConnection.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace gp::station {

// Lock spaces of db::holdName for the recordings, shared by both editions.
inline constexpr int kUserNameLock = 1; // GENERATE rows of one user
inline constexpr int kKeyLock = 2;      // GENERATE rows holding one key
inline constexpr int kAoCodeLock = 3;   // DAFTARAO rows of one AO

// True when `key` equals the key of a pending GENERATE row: the first row holding that key has a
// STATUS that is NULL or blank. A key the finance application has taken up (IN, OUT) may be
// handed out again. Inside a write transaction the rows read stay locked.
bool keyClashes(const QString& key, const QSqlDatabase& db = gConn());

class KeyIssuer
{
public:
    using KeySource = std::function<QString()>;
    // Keys come from mdlGENERATE::generateKey unless a test gives its own source.
    explicit KeyIssuer(KeySource keys = {});

    // Issues today's key to `userName` and returns it once it is stored, or returns an empty
    // string when the new key clashes with a pending one (nothing is written; the user scans
    // again). A user who already has a row of today keeps it: its STATUS stays, MYKEY and
    // password are replaced, and its TGL_IN stays the first time of the day. A row of an earlier
    // day is first moved into HISGENERATE as the housekeeping moves it (the key just shown would
    // otherwise be archived with it, or yesterday's key lost); the user then gets a new row with
    // the server's time, as after the housekeeping. A row without TGL_IN is never archived and is
    // reused. `storedPassword` is TBLUSER.password as stored (enciphered), copied unchanged.
    // Raises db::DbError when the key cannot be stored.
    QString issue(const QString& userName, const QVariant& storedPassword, const QSqlDatabase& db = gConn()) const;

private:
    KeySource m_keys;
};

// Records an AO as served today: a new DAFTARAO row with the server's time, or, for an AO
// already on the list, the first row's name refreshed. Raises db::DbError; nothing is written then.
void recordAoVisit(const QString& aoCode, const QString& aoName, const QSqlDatabase& db = gConn());

} // namespace gp::station
