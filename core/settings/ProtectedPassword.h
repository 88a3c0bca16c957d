#pragma once
// The database password (settings key PWD) is kept protected for the current user.
// Linux: libsodium secretbox with a random key in a per-user key file (mode 0600, created on
// first use), stored as "gpsb1:" + base64(nonce + box). Windows: DPAPI, "gpdp1:" + base64.
// A stored value that cannot be unprotected is a clear password from an earlier installation
// and is used as it stands.

#include <QString>

namespace gp::settings {

// Raises SettingsError when the key file cannot be created or read.
QString protectPassword(const QString& clear);
// Never raises: anything that does not unprotect is returned unchanged.
QString unprotectPassword(const QString& stored);

// Path of the per-user key file (inside settingsFolder()).
QString passwordKeyFile();

} // namespace gp::settings
