#pragma once
// The finance database the three-database station works in: one of DBAR1, DBAR2, DBAR3, chosen
// on screen. A switch reopens the shared connection on the chosen database through openConnection,
// with the station's settings otherwise, and creates the station's work tables when they are missing, since a
// finance database the station has never worked in may lack them.

#include "core/settings/StationSettings.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace gp::multi {

inline constexpr int kDatabaseCount = 3;

// dbTag of a choice: "AR", "AR2", "AR3".
QString databaseTag(int index);

class DatabaseSwitch
{
public:
    enum class Result { Connected, ConnectionFailed, TablesFailed };

    // The settings start-up connected with; their three databases are the choices.
    explicit DatabaseSwitch(const settings::StationSettings& settings);
    // The stored settings, read as start-up reads them.
    static DatabaseSwitch fromSettings();

    // -1 before the first switch.
    int index() const { return m_index; }
    QString dbTag() const { return m_index < 0 ? QString() : databaseTag(m_index); }
    QString database(int index) const { return m_databases.value(index); }
    // The database chosen last; empty before the first switch.
    QString current() const { return m_databases.value(m_index); }
    // The settings on database `name`, for a connection of its own.
    settings::StationSettings settingsOn(const QString& name) const { return m_settings.on(name); }

    // current() and dbTag follow `index` whatever happens next. The previous connection is always
    // closed first, so nothing keeps reading or writing the database left behind. A failed
    // connection is reported here with openConnection's message, and so is a test for the work
    // tables that the server did not answer (a table held locked); a failure to create a work
    // table is reported too (title "Error"). None ends the station.
    Result switchTo(int index, QWidget* parent);

private:
    settings::StationSettings m_settings;
    QStringList m_databases;
    int m_index = -1;
};

} // namespace gp::multi
