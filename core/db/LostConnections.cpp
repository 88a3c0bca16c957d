#include "core/db/LostConnections.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace gp::db {
namespace {

struct Marks {
    QMutex mutex;
    QSet<QString> names;
};

Marks& marks()
{
    static Marks m;
    return m;
}

} // namespace

void markConnectionLost(const QString& connectionName)
{
    QMutexLocker lock(&marks().mutex);
    marks().names.insert(connectionName);
}

bool connectionMarkedLost(const QString& connectionName)
{
    QMutexLocker lock(&marks().mutex);
    return marks().names.contains(connectionName);
}

void clearConnectionLost(const QString& connectionName)
{
    QMutexLocker lock(&marks().mutex);
    marks().names.remove(connectionName);
}

} // namespace gp::db
