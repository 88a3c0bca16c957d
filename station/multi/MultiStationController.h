#pragma once
// The three-database station's behaviour: gatepass's station (reader handling, sample flow,
// Marketing recording, result line) with a choice of finance database, this edition's Finance
// rules (MultiKeyIssuer), no levels and no administration, and the withdrawal of unused keys
// instead of the history table.

#include "station/StationController.h"
#include "station/multi/IssuedKeys.h"
#include "station/multi/MultiDatabaseSwitch.h"
#include "station/multi/MultiKeyIssuer.h"

namespace gp::multi {

class MultiStationController : public station::StationController
{
    Q_OBJECT
public:
    explicit MultiStationController(DatabaseSwitch databases, QObject* parent = nullptr);
    // The stored settings' databases (DatabaseSwitch::fromSettings).
    explicit MultiStationController(QObject* parent = nullptr);

    // Load of this edition: AR/1 chosen (connected, work tables there), then the station's load
    // (Finance, readers, idle timer). No housekeeping runs at load.
    void loadStation(QWidget* window);
    // The station's unload, then the unused keys this station issued withdrawn in every database
    // it issued them in, ignoring failures.
    void unloadStation();

    int databaseIndex() const { return m_databases.index(); }
    QString dbTag() const { return m_databases.dbTag(); }
    // The databases to choose from and the one chosen last.
    const DatabaseSwitch& databases() const { return m_databases; }

public Q_SLOTS:
    // optAR(index). Choosing the database already in use again only reconnects when the
    // connection is not open (a retry after a failed connection).
    void selectDatabase(int index);

protected:
    void loadHousekeeping() override {}
    void idleHousekeeping() override;
    void departmentHousekeeping(station::Department department) override;
    QString recordFinance(const station::Person& person) override;
    bool usesLevels() const override { return false; }
    // The key on screen still stands in GENERATE of the database in use.
    bool shownKeyStillIssued() override;

private:
    // Withdraws this station's unused keys, through the shared connection in the database in use
    // and through a short-lived connection of its own in the others. Raises db::DbError.
    void withdrawIssuedKeys();

    DatabaseSwitch m_databases;
    MultiKeyIssuer m_issuer;
    IssuedKeys m_issued;
    QWidget* m_window = nullptr;
    bool m_loaded = false;
};

} // namespace gp::multi
