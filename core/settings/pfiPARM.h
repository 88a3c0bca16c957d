#pragma once
// Settings of the station under application name gAppName, section "Setup" (SERVER,
// DBAR1..DBAR3, UID, PWD, COMPLETE). All values are strings. One shared instance.

#include <QString>

namespace gp {

class pfiPARM
{
public:
    static pfiPARM& instance();

    // Value of `key`, or `fallback` when the key (or the whole section) is missing.
    QString getRParm(const QString& key, const QString& fallback = QString()) const;
    // Raises settings::SettingsError when the store cannot be written.
    void setRParm(const QString& key, const QString& value);
    // Deletes section "Setup" with all its keys (program options elsewhere stay).
    void removeRAllParm();

private:
    pfiPARM() = default;
};

} // namespace gp
