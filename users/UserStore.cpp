#include "users/UserStore.h"

#include "core/db/Dialect.h"
#include "core/db/Query.h"
#include "core/db/mdlFIELD.h"
#include "core/settings/SessionGlobals.h"
#include "util/TextHelpers.h"

#include <QHash>
#include <QSqlQuery>

namespace gp::users {

namespace {

const QString kUserTable = QStringLiteral("TBLUSER");

} // namespace

// The finance applications' server ignores trailing blanks when it compares, so a name stored as 'JOKO  ' is the
// user the grid shows as JOKO.
QString byName()
{
    return db::dialect().equalsIgnoringTrailingBlanks(QStringLiteral("namauser"));
}

std::vector<UserGridRow> readUserGrid()
{
    // Only the columns the grid shows: the rows also carry finger images, which a branch may have hundreds of.
    QSqlQuery query = db::execute(QStringLiteral("SELECT namauser, level, kodecab FROM TBLUSER ORDER BY namauser"));
    struct Stored {
        QString name;
        QString levelName;
        QString code;
    };
    // Read to the end first: on PostgreSQL a forward-only result is lost when another statement runs meanwhile.
    std::vector<Stored> stored;
    while (query.next()) {
        // A user without a level shows none; reading NULL as 0 would show him as ADMIN.
        const QVariant level = query.value(1);
        stored.push_back({query.value(0).toString(), level.isNull() ? QString() : mdlUTILS::levelName(level.toInt()),
                          query.value(2).toString()});
    }
    query.finish();

    QHash<QString, QString> branches;
    std::vector<UserGridRow> rows;
    for (const Stored& user : stored) {
        try {
            UserGridRow row{user.name, user.levelName, QStringLiteral("PUSAT")};
            if (!user.code.trimmed().isEmpty()) {
                auto it = branches.find(user.code);
                if (it == branches.end())
                    it = branches.insert(user.code, branchName(user.code));
                row.branch = *it;
            }
            rows.push_back(row);
        } catch (const db::DbError&) {
            // One unreadable row must not hide the other users.
        }
    }
    return rows;
}

bool userExists(const QString& name)
{
    return mdlFIELD::recordExists(gConn(), kUserTable, byName(), {name});
}

int storedLevel(const QString& name)
{
    const QVariant level = db::scalar(QStringLiteral("SELECT level FROM TBLUSER WHERE ") + byName(), {name});
    return level.isNull() ? kNoLevel : level.toInt();
}

UserRecord readUser(const QString& name)
{
    UserRecord user;
    user.name = name;
    QSqlQuery query = db::execute(QStringLiteral("SELECT password, level, share, kodecab, progaccess, namakomputer, "
                                                 "ipkomputer FROM TBLUSER WHERE ") +
                                      byName(),
                                  {name});
    if (!query.next())
        return user;
    user.storedPassword = query.value(0).toString();
    user.level = query.value(1).isNull() ? -1 : query.value(1).toInt();
    user.share = query.value(2).toBool();
    user.kodecab = query.value(3).toString();
    user.progaccess = query.value(4).toString();
    user.namakomputer = query.value(5).toString();
    user.ipkomputer = query.value(6).toString();
    return user;
}

QString branchName(const QString& code)
{
    return db::scalar(QStringLiteral("SELECT keterangan FROM TBLCABANG WHERE kdcab = ?"), {code}).toString();
}

bool branchRegistered(const QString& code)
{
    return mdlFIELD::recordExists(gConn(), QStringLiteral("TBLREGCABANG"), QStringLiteral("kodescab = ?"), {code});
}

void insertUser(const UserWrite& user, const QDateTime& created)
{
    db::execute(QStringLiteral("INSERT INTO TBLUSER (namauser, password, level, share, kodecab, progaccess, tanggal) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {user.name, user.storedPassword, user.level, user.share, user.kodecab, user.progaccess,
                 created.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
}

void updateUser(const UserWrite& user)
{
    db::execute(QStringLiteral("UPDATE TBLUSER SET password = ?, level = ?, share = ?, kodecab = ?, progaccess = ? "
                               "WHERE ") +
                    byName(),
                {user.storedPassword, user.level, user.share, user.kodecab, user.progaccess, user.name});
}

void deleteUser(const QString& name)
{
    db::Transaction transaction;
    db::execute(QStringLiteral("DELETE FROM TBLUSER WHERE ") + byName(), {name});
    transaction.commit();
}

} // namespace gp::users
