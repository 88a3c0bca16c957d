#pragma once
// Small text helpers shared by the screens: level names, SQL Server string literals,
// Null handling and the date mask the screens show for a missing date.

#include <QString>
#include <QVariant>
#include <optional>

namespace gp::mdlUTILS {

// "ADMIN", "REGIONAL", "MANAGER", "SUPERVISOR", "STAFF" for 0..4, "" otherwise.
QString levelName(int level);

// A complete SQL Server string expression, surrounding spaces included, whose value is
// `text`; apostrophes become CHAR(39) parts joined with " + ". Only for SQL Server text
// that must match the finance applications' form: every value we send ourselves is a
// bound parameter instead.
QString quote2MSSQL(const QString& text);

// `fallback` when `value` is Null (or invalid), else `value` unchanged ("" and 0 stay).
QVariant getNonNull(const QVariant& value, const QVariant& fallback);

// The refusal a screen shows when `value` is longer than the `width` characters of the column it goes to, such as
// "Nama AO terlalu panjang (maksimal 25 karakter)"; nothing when it fits. A value is refused, never cut.
std::optional<QString> tooLong(const QString& what, const QString& value, int width);

// What the screens show for a date column without data.
inline const QString kDateMask = QStringLiteral("__/__/____");

} // namespace gp::mdlUTILS
