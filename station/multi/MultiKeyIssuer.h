#pragma once
// The day's key for a Finance user on the three-database station. The rules differ from gatepass
// because this station withdraws its own unused keys (status NULL) instead of archiving them:
//   - a key clashes only with a row whose STATUS is NULL (a blank status counts as taken up);
//   - the user's pending row (STATUS NULL or blank) gets the new key and a fresh TGL_IN;
//   - a user logged in to the finance application (a row with STATUS 'IN' and no pending row)
//     gets no second key;
//   - no password column is written, and no level is read.
// Every value travels as a bound parameter; times come from the server's clock. Like gatepass,
// each issue is one write transaction that holds what it checks (see station/KeyIssuer.h), so
// stations issuing to one user at once leave one pending row. Raises db::DbError when the key
// cannot be stored; nothing is written then, and no key is returned that is not stored.

#include "core/db/SharedConnection.h"

#include <QString>

#include <functional>

namespace gp::multi {

// True when the first GENERATE row holding `key` has a NULL status. Inside a write transaction
// the rows read stay locked.
bool keyClashesWithUnused(const QString& key, const QSqlDatabase& db = gConn());

class MultiKeyIssuer
{
public:
    enum class Outcome { Issued, KeyClash, LoggedIn };
    struct Result {
        Outcome outcome = Outcome::KeyClash;
        QString key; // set only when Issued
        bool issued() const { return outcome == Outcome::Issued; }
    };
    using KeySource = std::function<QString()>;

    // Keys come from mdlGENERATE::generateKey unless a test gives its own source.
    explicit MultiKeyIssuer(KeySource keys = {});

    Result issue(const QString& userName, const QSqlDatabase& db = gConn()) const;

private:
    KeySource m_keys;
};

} // namespace gp::multi
