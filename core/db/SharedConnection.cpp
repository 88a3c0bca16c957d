/*
 * Keeps one process-wide connection name that gConn() looks up afresh on each call, passing false
 * so that the lookup itself never opens the connection.
 */
#include "core/db/SharedConnection.h"

namespace gp::db {
namespace {

QString& currentName()
{
    static QString name = kSharedConnectionName;
    return name;
}

} // namespace

void setSharedConnection(const QString& connectionName)
{
    currentName() = connectionName;
}

QString sharedConnectionName()
{
    return currentName();
}

} // namespace gp::db

namespace gp {

QSqlDatabase gConn()
{
    return QSqlDatabase::database(db::sharedConnectionName(), false);
}

} // namespace gp
