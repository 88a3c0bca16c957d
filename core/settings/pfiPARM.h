#pragma once
// Settings of the station under application name gAppName, section "Setup" (SERVER,
// DBAR1..DBAR3, UID, PWD, COMPLETE). All values are strings. One shared instance.

#include <QList>
#include <QString>

#include <utility>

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
    // Replaces section "Setup" by `values`, written in the order given: no key of the earlier
    // section stays. The old section (COMPLETE with it) goes first and the store is written
    // once, so an interruption leaves the earlier settings or incomplete ones, never earlier
    // and new values mixed under COMPLETE; where the store takes each change at once (the
    // registry), COMPLETE given last is written last. Raises settings::SettingsError.
    void replaceAllRParm(const QList<std::pair<QString, QString>>& values);

private:
    pfiPARM() = default;
};

} // namespace gp
