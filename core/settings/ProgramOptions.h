#pragma once
// Program options: fixed values a site may need to change without a new build. They live in the
// same per-user store as the setup values but in section "Options", so clearing the setup ("Setup") keeps them.
// A missing key gives the shipped value.

#include <QString>

namespace gp::settings {

// Key "CipherKey": the password cipher key shared with the finance applications ("lorikan").
QString cipherKey();
// Key "OdbcDriver": ODBC driver used for SQL Server. Unset: "FreeTDS" on Linux; on Windows the newest of
// "ODBC Driver 18 for SQL Server" and "ODBC Driver 17 for SQL Server" that is installed, else "SQL Server".
QString odbcDriverName();
// Key "DefaultPassword": password the setup screen offers when none is stored ("S4ndb0x").
QString defaultSetupPassword();

// Key "MaxFailedTouches": failed identifications in a row after which a station pauses (5).
// Key "FailedTouchPause": seconds the station then ignores touches (30). Either 0 turns the
// pause off; a value that is not a whole number of 0 or more gives the shipped value.
int maxFailedTouches();
int failedTouchPauseSeconds();

// Key "DatabaseTimeout": milliseconds one statement may wait for a lock another connection
// holds, or run, before it fails (5000). A value that is not a whole number above 0 gives the
// shipped value.
int databaseTimeoutMs();

QString option(const QString& key, const QString& fallback);
// Raises SettingsError when the store cannot be written.
void setOption(const QString& key, const QString& value);

} // namespace gp::settings
