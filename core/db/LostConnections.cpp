#include "core/db/LostConnections.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace gp::db {
namespace {

struct Marks {
    QMutex mutex;
    QSet<QString> names;
    QSet<QString> opened;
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

void noteConnectionOpened(const QString& connectionName)
{
    QMutexLocker lock(&marks().mutex);
    marks().opened.insert(connectionName);
}

bool connectionWasOpened(const QString& connectionName)
{
    QMutexLocker lock(&marks().mutex);
    return marks().opened.contains(connectionName);
}

void forgetConnection(const QString& connectionName)
{
    QMutexLocker lock(&marks().mutex);
    marks().names.remove(connectionName);
    marks().opened.remove(connectionName);
}

} // namespace gp::db
