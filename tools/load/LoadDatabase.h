#pragma once
// The load run's database on its PostgreSQL server: the finance tables with one enrolled user
// per synthetic finger, the station's settings pointing at it, a row audit of GENERATE and
// HISGENERATE, and the rows the driver plants while the stations run (rows of yesterday, rows
// turned a day older). Every write the stations make passes the audit trigger in its own
// transaction, so the audit holds exactly the writes that were committed.

#include "LoadPeople.h"

#include <QSqlDatabase>
#include <QString>

namespace gp::load {

class LoadDatabase
{
public:
    // Opens the database through the station's own connection code. Raises db::DbError.
    LoadDatabase(const QString& server, const QString& database, const QString& user);
    ~LoadDatabase();
    LoadDatabase(const LoadDatabase&) = delete;
    LoadDatabase& operator=(const LoadDatabase&) = delete;

    const QSqlDatabase& db() const { return m_db; }

    // Finance tables, work tables, the people's users with their fingers, and the audit.
    void create(const LoadPeople& people);
    // `rows` GENERATE rows of yesterday for users nobody touches (OLD001, ...), with pending,
    // IN and OUT statuses, for the housekeeping of the stations' load to move.
    void addRowsOfYesterday(int rows);
    // Moves the TGL_IN of every row of the shared users a day back, as if issued yesterday and
    // not yet archived; returns the number of rows. The stations then reuse them.
    int ageSharedRows(const LoadPeople& people);

    // Locks the shared users' GENERATE rows for `seconds` in one transaction, as a finance
    // application holding them would; a station that issues them a key waits meanwhile.
    void holdSharedRows(const LoadPeople& people, int seconds);

    // The settings store (gAppName from the branch parameter file) as the stations read it.
    static void writeStationSettings(const QString& parameterFile, const QString& server, const QString& database,
                                     const QString& user);

private:
    void installAudit();
    QString m_connectionName;
    QSqlDatabase m_db;
};

} // namespace gp::load
