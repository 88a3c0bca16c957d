#pragma once
// The station's connection settings as one value, and the one place that knows their keys in section
// "Setup" of the settings store (pfiPARM): SERVER, DBAR1..DBAR3, UID, PWD and COMPLETE. The setup screen,
// start-up, gatepass-admin and the three-database station read and write them only through here.

#include <QString>
#include <QStringList>

#include <optional>

namespace gp::settings {

// Which databases a program works with: gatepass one (DBAR1), gatepass-multi three (DBAR1..DBAR3).
enum class Databases { One, Three };

struct StationSettings {
    QString server;                   // SERVER: the backend and its host (core/db/ServerTarget.h)
    QString database;                 // DBAR1: the finance database
    std::optional<QString> database2; // DBAR2 and DBAR3: the three-database station's other two; unset when
    std::optional<QString> database3; // not read or not stored
    QString user;                     // UID
    QString password;                 // PWD in clear text; the store keeps it protected (ProtectedPassword.h)

    // {database, database2, database3}, an unset one empty.
    QStringList databases() const;
    // The same settings on another database (the three-database station's choice).
    StationSettings on(const QString& otherDatabase) const;
};

// The name the setup stores database `index` (0..2) under, DBAR1..DBAR3, for reports that name it.
QString databaseSettingName(int index);

// COMPLETE holds any non-empty value: the setup was saved to its end (only its presence counts).
bool isSetUp();

// The stored settings; a missing key reads empty. With Databases::One, DBAR2 and DBAR3 stay unset.
StationSettings readStationSettings(Databases which);
// The same, a missing key taking its value from `fallback` (the setup screen's proposals). A stored empty
// password is not missing.
StationSettings readStationSettings(Databases which, const StationSettings& fallback);

// Writes the settings key by key over what is stored (DBAR2 and DBAR3 only when set), the password
// protected, and COMPLETE last, so an interrupted save leaves the setup incomplete. Raises SettingsError.
void saveStationSettings(const StationSettings& settings);
// Replaces the whole section by the settings (DBAR2 and DBAR3 only when set) and COMPLETE, in one write:
// no earlier key stays, and an interruption leaves the earlier settings or incomplete ones, never both
// mixed under COMPLETE (see pfiPARM::replaceAllRParm). Raises SettingsError.
void replaceStationSettings(const StationSettings& settings);
// Deletes the section; program options stay. Raises SettingsError.
void clearStationSettings();

} // namespace gp::settings
