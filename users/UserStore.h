#pragma once
// TBLUSER as the user maintenance screen reads and writes it, on the shared connection. Every value is bound;
// failures raise db::DbError. A name finds its row as SQL Server compares names: trailing blanks do not count.

#include <QDateTime>
#include <QString>
#include <vector>

namespace gp::users {

struct UserGridRow {
    QString name;
    QString levelName;
    QString branch; // "PUSAT" for head office, else the branch's description
};

struct UserRecord {
    QString name;
    QString storedPassword; // still enciphered
    int level = -1;         // -1 when there is no row or the stored level is NULL: no level option is selected
    bool share = false;
    QString kodecab;
    QString progaccess;
    QString namakomputer;
    QString ipkomputer;
};

// What a save writes. Computer name and address are never written by this screen.
struct UserWrite {
    QString name;
    QString storedPassword;
    int level = 0;
    bool share = false;
    QString kodecab;
    QString progaccess;
};

// Condition with one parameter, a user name: that user's row of TBLUSER.
QString byName();

// All users ordered by name. A row that cannot be read is skipped; the others still come.
std::vector<UserGridRow> readUserGrid();

bool userExists(const QString& name);
// The stored level of the user. A user without one (NULL), or no such user, has kNoLevel, the level of no rights,
// junior to every real one: never Admin, and an operator may give such a user a level or delete it.
int storedLevel(const QString& name);
// The row's values; empty values when there is no such user.
UserRecord readUser(const QString& name);

// keterangan of the branch with that code, "" when there is none.
QString branchName(const QString& code);
// Whether the code stands in the register of branches (TBLREGCABANG).
bool branchRegistered(const QString& code);

void insertUser(const UserWrite& user, const QDateTime& created);
void updateUser(const UserWrite& user);
// Deletes inside a transaction; on failure the transaction is rolled back and the error raised.
void deleteUser(const QString& name);

} // namespace gp::users
