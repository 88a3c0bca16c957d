/*
 * Translates between a StationSettings value and the string keys of the store, in both directions.
 * Reads fetch one key at a time through pfiPARM and undo the password protection. Both ways of
 * saving use one ordered key list, so they write the same keys in the same order.
 */
#include "core/settings/StationSettings.h"

#include "core/settings/ProtectedPassword.h"
#include "core/settings/pfiPARM.h"

#include <QList>

#include <utility>

namespace gp::settings {
namespace {

const QString kServer = QStringLiteral("SERVER");
const QString kDatabase1 = QStringLiteral("DBAR1");
const QString kDatabase2 = QStringLiteral("DBAR2");
const QString kDatabase3 = QStringLiteral("DBAR3");
const QString kUser = QStringLiteral("UID");
const QString kPassword = QStringLiteral("PWD");
const QString kComplete = QStringLiteral("COMPLETE");

// The order matters: COMPLETE comes last, so its presence means the keys before it were written
// too. An unset database2 or database3 gives no entry, while one set to an empty string is stored
// as an empty value.
QList<std::pair<QString, QString>> storedForm(const StationSettings& s)
{
    QList<std::pair<QString, QString>> values{{kServer, s.server}, {kDatabase1, s.database}};
    if (s.database2)
        values.append({kDatabase2, *s.database2});
    if (s.database3)
        values.append({kDatabase3, *s.database3});
    values.append({kUser, s.user});
    values.append({kPassword, protectPassword(s.password)});
    values.append({kComplete, QStringLiteral("1")});
    return values;
}

} // namespace

QStringList StationSettings::databases() const
{
    return {database, database2.value_or(QString()), database3.value_or(QString())};
}

StationSettings StationSettings::on(const QString& otherDatabase) const
{
    StationSettings s = *this;
    s.database = otherDatabase;
    return s;
}

QString databaseSettingName(int index)
{
    // value() gives an empty string for an index outside 0..2 instead of failing.
    return QStringList{kDatabase1, kDatabase2, kDatabase3}.value(index);
}

bool isSetUp()
{
    return !pfiPARM::instance().getRParm(kComplete, QString()).isEmpty();
}

StationSettings readStationSettings(Databases which)
{
    StationSettings none;
    if (which == Databases::Three) {
        none.database2 = QString();
        none.database3 = QString();
    }
    return readStationSettings(which, none);
}

StationSettings readStationSettings(Databases which, const StationSettings& fallback)
{
    const pfiPARM& parm = pfiPARM::instance();
    StationSettings s;
    s.server = parm.getRParm(kServer, fallback.server);
    s.database = parm.getRParm(kDatabase1, fallback.database);
    // With Three, both optionals end up set even when their keys are missing, so a later save
    // writes DBAR2 and DBAR3. With One they stay unset, and saveStationSettings leaves any stored
    // ones alone.
    if (which == Databases::Three) {
        s.database2 = parm.getRParm(kDatabase2, fallback.database2.value_or(QString()));
        s.database3 = parm.getRParm(kDatabase3, fallback.database3.value_or(QString()));
    }
    s.user = parm.getRParm(kUser, fallback.user);
    // A missing key is told apart from a stored empty password by a fallback no stored value can equal.
    const QString missing = QStringLiteral("\x01missing");
    const QString stored = parm.getRParm(kPassword, missing);
    // The fallback is already clear text, so only a stored value goes through unprotectPassword.
    s.password = stored == missing ? fallback.password : unprotectPassword(stored);
    return s;
}

void saveStationSettings(const StationSettings& settings)
{
    pfiPARM& parm = pfiPARM::instance();
    for (const auto& [key, value] : storedForm(settings))
        parm.setRParm(key, value);
}

void replaceStationSettings(const StationSettings& settings)
{
    pfiPARM::instance().replaceAllRParm(storedForm(settings));
}

void clearStationSettings()
{
    pfiPARM::instance().removeRAllParm();
}

} // namespace gp::settings
