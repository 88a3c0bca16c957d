/*
 * Reads options from the settings store anew on each call and keeps no copy in memory. The getters
 * go through option(), the numeric ones by way of countOption(), which parses and checks the
 * range. setOption() stores text unchecked, so an unusable number is noticed when it is read,
 * where the fallback replaces it.
 */
#include "core/settings/ProgramOptions.h"

#include "core/settings/SessionGlobals.h"
#include "core/settings/SettingsStore.h"

#include <QSettings>

namespace gp::settings {
namespace {

const QString kSection = QStringLiteral("Options");

// A missing key yields empty text, which fails to parse like "abc" does. Both give the fallback,
// as does "-1", while " 12 " gives 12.
int countOption(const QString& key, int fallback)
{
    bool ok = false;
    const int value = option(key, QString()).trimmed().toInt(&ok);
    return ok && value >= 0 ? value : fallback;
}

#ifdef Q_OS_WIN
// Microsoft's current SQL Server drivers, newest first; "SQL Server" is the old one every Windows carries.
QString installedSqlServerDriver()
{
    const QSettings drivers(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers"),
                            QSettings::NativeFormat);
    // The first match is returned, so with both installed version 18 is used.
    for (const QString& name :
         {QStringLiteral("ODBC Driver 18 for SQL Server"), QStringLiteral("ODBC Driver 17 for SQL Server")}) {
        if (drivers.value(name).toString() == QLatin1String("Installed"))
            return name;
    }
    return QStringLiteral("SQL Server");
}
#endif

} // namespace

QString option(const QString& key, const QString& fallback)
{
    auto store = openStore(gAppName);
    store->beginGroup(kSection);
    // contains() separates a missing key from one stored empty: the latter returns empty text, not
    // the fallback.
    return store->contains(key) ? store->value(key).toString() : fallback;
}

void setOption(const QString& key, const QString& value)
{
    auto store = openStore(gAppName, StoreAccess::Write);
    store->beginGroup(kSection);
    store->setValue(key, value);
    store->endGroup();
    // setValue() reports no failure itself, so the store is checked after the write.
    checkStore(*store);
}

QString cipherKey()
{
    return option(QStringLiteral("CipherKey"), QStringLiteral("lorikan"));
}

QString odbcDriverName()
{
#ifdef Q_OS_WIN
    // An empty stored name counts as unset here and leads to the search for an installed driver.
    const QString chosen = option(QStringLiteral("OdbcDriver"), QString());
    return chosen.isEmpty() ? installedSqlServerDriver() : chosen;
#else
    return option(QStringLiteral("OdbcDriver"), QStringLiteral("FreeTDS"));
#endif
}

QString defaultSetupPassword()
{
    return option(QStringLiteral("DefaultPassword"), QStringLiteral("S4ndb0x"));
}

int maxFailedTouches()
{
    return countOption(QStringLiteral("MaxFailedTouches"), 5);
}

int failedTouchPauseSeconds()
{
    return countOption(QStringLiteral("FailedTouchPause"), 30);
}

int databaseTimeoutMs()
{
    // countOption() lets 0 through, hence the second test: "250" gives 250, "0" gives 5000.
    const int value = countOption(QStringLiteral("DatabaseTimeout"), 5000);
    return value > 0 ? value : 5000;
}

} // namespace gp::settings
