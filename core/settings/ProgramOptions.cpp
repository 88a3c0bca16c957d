#include "core/settings/ProgramOptions.h"

#include "core/settings/SessionGlobals.h"
#include "core/settings/SettingsStore.h"

#include <QSettings>

namespace gp::settings {
namespace {

const QString kSection = QStringLiteral("Options");

} // namespace

QString option(const QString& key, const QString& fallback)
{
    auto store = openStore(gAppName);
    store->beginGroup(kSection);
    return store->contains(key) ? store->value(key).toString() : fallback;
}

void setOption(const QString& key, const QString& value)
{
    auto store = openStore(gAppName, StoreAccess::Write);
    store->beginGroup(kSection);
    store->setValue(key, value);
    store->endGroup();
    checkStore(*store);
}

QString cipherKey()
{
    return option(QStringLiteral("CipherKey"), QStringLiteral("lorikan"));
}

QString odbcDriverName()
{
#ifdef Q_OS_WIN
    return option(QStringLiteral("OdbcDriver"), QStringLiteral("SQL Server"));
#else
    return option(QStringLiteral("OdbcDriver"), QStringLiteral("FreeTDS"));
#endif
}

QString defaultSetupPassword()
{
    return option(QStringLiteral("DefaultPassword"), QStringLiteral("S4ndb0x"));
}

} // namespace gp::settings
