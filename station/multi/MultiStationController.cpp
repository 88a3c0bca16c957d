#include "station/multi/MultiStationController.h"

#include "core/db/Connection.h"
#include "core/db/DbError.h"
#include "core/db/Query.h"
#include "core/db/SharedConnection.h"
#include "station/multi/MultiHousekeeping.h"

#include <QDebug>
#include <QWidget>

namespace gp::multi {

MultiStationController::MultiStationController(DatabaseSwitch databases, QObject* parent)
    : StationController(parent), m_databases(std::move(databases))
{
}

MultiStationController::MultiStationController(QObject* parent)
    : MultiStationController(DatabaseSwitch::fromSettings(), parent)
{
}

void MultiStationController::loadStation(QWidget* window)
{
    m_window = window;
    selectDatabase(0);
    load(window);
    m_loaded = true;
}

void MultiStationController::unloadStation()
{
    unload();
    m_loaded = false;
    try {
        withdrawIssuedKeys();
    } catch (const std::exception& e) {
        qWarning().noquote() << "gatepass-multi: withdrawing unused keys at close failed:" << e.what();
    }
}

void MultiStationController::selectDatabase(int index)
{
    if (index == m_databases.index() && gConn().isOpen())
        return;
    // The result on screen belongs to the database left behind; under another database's choice it would read as
    // a key of that one.
    if (index != m_databases.index())
        clear();
    const DatabaseSwitch::Result result = m_databases.switchTo(index, m_window);
    // Keys are checked and written in the database now chosen, so the department's list follows
    // it too (the AO list of AR/1 is cleared of earlier days as when Marketing is chosen there).
    if (m_loaded && result == DatabaseSwitch::Result::Connected)
        selectDepartment(department());
    Q_EMIT changed();
}

void MultiStationController::idleHousekeeping()
{
    withdrawIssuedKeys();
    multi::delFINGERAO(dbTag());
}

void MultiStationController::withdrawIssuedKeys()
{
    if (m_issued.isEmpty())
        return;
    const QString own = QStringLiteral("gatepass-withdrawal");
    try {
        m_issued.withdraw([this, &own](const QString& database) {
            if (database == m_databases.current() && gConn().isOpen())
                return gConn();
            const settings::StationSettings s = m_databases.settingsOn(database);
            const QString& name = s.database;
            try {
                return db::openDatabase(own, s.server, name, s.user, s.password);
            } catch (const db::DbError& e) {
                // Not the shared connection: nothing for the station to reconnect.
                throw db::DbError(name + QStringLiteral(": ") + e.description(), e.statement());
            }
        });
    } catch (...) {
        QSqlDatabase::removeDatabase(own);
        throw;
    }
    QSqlDatabase::removeDatabase(own);
}

void MultiStationController::departmentHousekeeping(station::Department department)
{
    if (department == station::Department::Marketing)
        multi::delFINGERAO(dbTag());
}

bool MultiStationController::shownKeyStillIssued()
{
    return db::scalar(QStringLiteral("SELECT COUNT(*) FROM GENERATE WHERE USERID = ? AND MYKEY = ?"),
                      {userText(), keyText()})
               .toInt() > 0;
}

QString MultiStationController::recordFinance(const station::Person& person)
{
    const MultiKeyIssuer::Result result = m_issuer.issue(person.code);
    if (result.issued())
        m_issued.add(m_databases.current(), person.code, result.key);
    return result.key;
}

} // namespace gp::multi
