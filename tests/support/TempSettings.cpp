#include "tests/support/TempSettings.h"

#include "core/settings/SessionGlobals.h"
#include "core/settings/SettingsStore.h"

namespace gp::test {

TempSettings::TempSettings(const QString& appName) : m_previousAppName(gAppName)
{
    settings::setSettingsFolderForTesting(m_dir.filePath(QStringLiteral("config")));
    gAppName = appName;
}

TempSettings::~TempSettings()
{
    settings::setSettingsFolderForTesting(QString());
    gAppName = m_previousAppName;
}

} // namespace gp::test
