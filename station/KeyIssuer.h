#pragma once
// Recording of an identified person: the day's key for a Finance user (GENERATE) and the visit
// of an AO (DAFTARAO). Every value travels as a bound parameter; times come from the server's
// clock. Raises db::DbError when a statement fails; nothing is written then.
//
// The three-database edition reuses keyClashes() and recordAoVisit(); its Finance rules differ.

#include "core/db/SharedConnection.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace gp::station {

// True when `key` equals the key of a pending GENERATE row: the first row holding that key has a
// STATUS that is NULL or blank. A key the finance application has taken up (IN, OUT) may be
// handed out again.
bool keyClashes(const QString& key, const QSqlDatabase& db = gConn());

// The server's current time to the second, the form TGL_IN and TGL_OUT are written in.
QDateTime serverStamp(const QSqlDatabase& db = gConn());

class KeyIssuer
{
public:
    using KeySource = std::function<QString()>;
    // Keys come from mdlGENERATE::generateKey unless a test gives its own source.
    explicit KeyIssuer(KeySource keys = {});

    // Issues today's key to `userName` and returns it, or returns an empty string when the new
    // key clashes with a pending one (nothing is written; the user scans again). A user who
    // already has a row keeps it: its first TGL_IN and its STATUS stay, MYKEY and password are
    // replaced. `storedPassword` is TBLUSER.password as stored (enciphered), copied unchanged.
    QString issue(const QString& userName, const QVariant& storedPassword, const QSqlDatabase& db = gConn()) const;

private:
    KeySource m_keys;
};

// Records an AO as served today: a new DAFTARAO row with the server's time, or, for an AO
// already on the list, the first row's name refreshed.
void recordAoVisit(const QString& aoCode, const QString& aoName, const QSqlDatabase& db = gConn());

} // namespace gp::station
