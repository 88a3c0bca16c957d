#pragma once
// TBLUSER as the user maintenance screen reads and writes it, on the shared connection. Every value is bound;
// failures raise db::DbError.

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
    int level = 0;          // -1 when the stored level is NULL: no level option is then selected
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

// All users ordered by name. A row that cannot be read is skipped; the others still come.
std::vector<UserGridRow> readUserGrid();

bool userExists(const QString& name);
// The stored level of the user, 0 when there is no such user (the column's empty value).
int storedLevel(const QString& name);
// The row's values; empty values when there is no such user.
UserRecord readUser(const QString& name);

// keterangan of the branch with that code, "" when there is none.
QString branchName(const QString& code);
// Whether the code stands in the register of branches (TBLREGCABANG).
bool branchRegistered(const QString& code);

// A new user; tanggal is the server's time, stamped by the server.
void insertUser(const UserWrite& user);
void updateUser(const UserWrite& user);
// Deletes inside a transaction; on failure the transaction is rolled back and the error raised.
void deleteUser(const QString& name);

} // namespace gp::users
