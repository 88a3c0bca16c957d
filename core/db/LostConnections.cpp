/*
 * Keeps process-wide marks by connection name, shared by all threads under one mutex. A lost mark
 * lasts until it is cleared, a silent one also runs out by time, and the opened mark outlives a
 * reconnect.
 */
#include "core/db/LostConnections.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace gp::db {
namespace {

struct Marks {
    QMutex mutex;
    QSet<QString> names;
    QSet<QString> opened;
    QHash<QString, QDeadlineTimer> silentUntil;
};

Marks& marks()
{
    // Built on first use; C++ makes that initialisation thread-safe, so the mutex exists before
    // anyone locks it.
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
    marks().silentUntil.remove(connectionName);
}

void markConnectionSilent(const QString& connectionName, int holdMs)
{
    QMutexLocker lock(&marks().mutex);
    marks().names.insert(connectionName);
    // A repeated call replaces the deadline, even with an earlier one; 0 expires at once, -1
    // never.
    marks().silentUntil.insert(connectionName, QDeadlineTimer(holdMs));
}

bool connectionSilent(const QString& connectionName)
{
    QMutexLocker lock(&marks().mutex);
    const auto it = marks().silentUntil.constFind(connectionName);
    // An expired entry counts as not silent, but the lost mark stays, so the next statement tries
    // to reopen.
    return it != marks().silentUntil.cend() && !it->hasExpired();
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
    marks().silentUntil.remove(connectionName);
}

} // namespace gp::db
