#pragma once
// Raised when the settings store, the password protection or the branch parameter file
// cannot be read or written. Start-up's handler shows what() to the user.

#include <stdexcept>
#include <string>

#include <QString>

namespace gp::settings {

class SettingsError : public std::runtime_error
{
public:
    explicit SettingsError(const QString& description) : std::runtime_error(description.toStdString()) {}
    QString description() const { return QString::fromStdString(what()); }
};

} // namespace gp::settings
