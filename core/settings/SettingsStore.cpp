#include "core/settings/SettingsStore.h"

#include "core/settings/SettingsError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace gp::settings {
namespace {

QString& folderOverride()
{
    static QString folder;
    return folder;
}

bool isPlain(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// ext4 and most file systems allow 255 bytes per name; leave room for ".ini" and lock files.
constexpr qsizetype kMaxStem = 200;
constexpr qsizetype kLongPrefix = 120;

} // namespace

QString settingsFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/gatepass");
}

void setSettingsFolderForTesting(const QString& folder)
{
    folderOverride() = folder;
}

QString registryRoot()
{
    if (folderOverride().isEmpty())
        return QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings");
    // One key per test folder, so test programs running side by side never share settings.
    const QByteArray digest = QCryptographicHash::hash(folderOverride().toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\gatepass tests\\") + QString::fromLatin1(digest.left(16));
}

QString encodeAppName(const QString& appName)
{
    const QByteArray utf8 = appName.toUtf8();
    QString stem = QStringLiteral("app-");
    for (const char c : utf8) {
        if (isPlain(c))
            stem += QLatin1Char(c);
        else
            stem += QStringLiteral("%%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    if (stem.size() <= kMaxStem)
        return stem;
    // "~" is always percent-encoded above, so a hashed stem never equals a plain one.
    const QByteArray digest = QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex();
    return stem.left(kLongPrefix) + QLatin1Char('~') + QString::fromLatin1(digest);
}

std::unique_ptr<QSettings> openStore(const QString& appName, StoreAccess access)
{
#ifdef Q_OS_WIN
    Q_UNUSED(access);
    return std::make_unique<QSettings>(registryRoot() + QLatin1Char('\\') + appName, QSettings::NativeFormat);
#else
    const QString folder = settingsFolder();
    // A reader only gets an empty store when the folder cannot be made; a writer must know.
    if (!QDir().mkpath(folder) && access == StoreAccess::Write)
        throw SettingsError(QStringLiteral("Folder setting tidak dapat dibuat: ") + folder);
    return std::make_unique<QSettings>(folder + QLatin1Char('/') + encodeAppName(appName) + QStringLiteral(".ini"),
                                       QSettings::IniFormat);
#endif
}

void checkStore(QSettings& store)
{
    store.sync();
    if (store.status() != QSettings::NoError)
        throw SettingsError(QStringLiteral("Setting tidak dapat disimpan: ") + store.fileName());
}

} // namespace gp::settings
