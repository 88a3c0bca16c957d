#include "station/multi/MultiStationController.h"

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
    : MultiStationController(DatabaseSwitch::fromGlobals(), parent)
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
        withdrawUnusedKeys();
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
    withdrawUnusedKeys();
    multi::delFINGERAO(dbTag());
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
    return m_issuer.issue(person.code).key;
}

} // namespace gp::multi
