/*
 * Redirects the settings folder and swaps gAppName, keeping the old name for the destructor. On
 * Windows the destructor also empties the registry branch, before the folder override is lifted.
 */
#include "tests/support/TempSettings.h"

#include "core/settings/SessionGlobals.h"
#include "core/settings/SettingsStore.h"

#include <QSettings>

namespace gp::test {

TempSettings::TempSettings(const QString& appName) : m_previousAppName(gAppName)
{
    settings::setSettingsFolderForTesting(m_dir.filePath(QStringLiteral("config")));
    gAppName = appName;
}

TempSettings::~TempSettings()
{
#ifdef Q_OS_WIN
    QSettings(settings::registryRoot(), QSettings::NativeFormat).remove(QString());
#endif
    settings::setSettingsFolderForTesting(QString());
    gAppName = m_previousAppName;
}

} // namespace gp::test
