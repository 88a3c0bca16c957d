#pragma once
// Where the per-user settings live and how one application name maps to one store.
// Linux: an INI file per application name in <user config>/gatepass/. The name is the
// branch parameter line, which we do not control, so it is encoded into a file name that
// cannot leave the folder and that no other line shares. Windows: the registry key under which
// the stations already hold their per-user settings, so existing stations keep them.

#include <QString>
#include <memory>

class QSettings;

namespace gp::settings {

// Folder of the INI files; <user config folder>/gatepass unless a test set another.
QString settingsFolder();
// Tests point the store (and the password key file) at a temporary folder; "" restores the default.
// On Windows the registry store moves with it, to a key of its own under HKEY_CURRENT_USER\Software\gatepass tests.
void setSettingsFolderForTesting(const QString& folder);

// The registry key that holds the application names' keys on Windows:
// HKEY_CURRENT_USER\Software\VB and VBA Program Settings, unless a test set a folder.
QString registryRoot();

// Injective, path-safe file stem for an application name: "app-" followed by the name with
// every byte outside [A-Za-z0-9_-] percent-encoded; names too long for a file name keep a
// readable prefix and end in "~" + SHA-256 of the full name.
QString encodeAppName(const QString& appName);

enum class StoreAccess { Read, Write };
// The store for one application name (an INI file on Linux, the registry on Windows). The
// folder is created as needed; when it cannot be, Write raises SettingsError and Read gives
// an empty store. Writers should still call checkStore() after their last setValue.
std::unique_ptr<QSettings> openStore(const QString& appName, StoreAccess access = StoreAccess::Read);

// Raises SettingsError when the store could not be written.
void checkStore(QSettings& store);

} // namespace gp::settings
