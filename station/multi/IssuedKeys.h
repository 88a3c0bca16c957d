#pragma once
// The keys this station issued that may still wait to be taken up, by finance database. The
// withdrawal removes exactly these, in every database they were issued in, and only while their
// row is still pending (STATUS NULL) and still holds the key this station gave. Every other row of
// GENERATE stays: a key another station has just shown, gatepass's keys, a key the finance
// application took up, and a row whose key another station has since replaced.

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace gp::multi {

class IssuedKeys
{
public:
    // The connection to finance database `database`, open; raises db::DbError when it cannot be.
    using Connect = std::function<QSqlDatabase(const QString& database)>;

    // A key this station stored for `userName` in `database`. It replaces an earlier one of the
    // same user there, since the user's pending row now holds this one.
    void add(const QString& database, const QString& userName, const QString& key);
    bool isEmpty() const { return m_keys.isEmpty(); }
    // Keys still to withdraw in `database`.
    int count(const QString& database) const { return int(m_keys.value(database).size()); }

    // Deletes, in each database, the rows of the keys kept for it that are still pending with that
    // key, and forgets those keys. The keys of a database that cannot be reached are kept for the
    // next withdrawal; the first such failure is raised (db::DbError) once every database was
    // tried. Returns the rows deleted.
    int withdraw(const Connect& connect);

private:
    struct Issued {
        QString userName;
        QString key;
    };
    QMap<QString, QList<Issued>> m_keys;
};

} // namespace gp::multi
