#pragma once
// Every key of settings section "Options" (ProgramOptions.h), with its shipped value, its meaning and
// the values it takes, for `gatepass-admin options` and the operator's guide. A value the list refuses
// is one the program would not use (it would fall back to the shipped value).

#include <QList>
#include <QString>

namespace gp::settings {

struct OptionInfo {
    QString key;
    QString fallback;
    QString meaning;
    // A value that must not be shown (a key or password): listed as set or not, never printed.
    bool secret = false;
    // Why `value` cannot be stored, or empty when it can.
    QString (*problem)(const QString& value) = nullptr;
};

const QList<OptionInfo>& optionList();
// The entry of `key` (compared without regard to case), or null.
const OptionInfo* findOption(const QString& key);

} // namespace gp::settings
