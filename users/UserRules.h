#pragma once

#include <QString>
#include <array>
#include <optional>

namespace gp::users {

constexpr int kLevelCount = 5;
constexpr int kProgramCount = 4;

// Seniority: a smaller level number is more senior. An operator may edit, set rights for and enrol users of his own
// level or a junior one, and delete only users of a strictly junior level.
inline bool mayEdit(int rowLevel, int operatorLevel)
{
    return rowLevel >= operatorLevel;
}
inline bool mayDelete(int rowLevel, int operatorLevel)
{
    return rowLevel > operatorLevel;
}

// Which level options can be clicked. An operator never grants his own level or a more senior one; a user of the
// operator's own level keeps his level.
std::array<bool, kLevelCount> levelOptionsEnabled(int operatorLevel, bool isEdit, int rowLevel);

// Whether saving `newLevel` for a row is within the operator's rights: the same rules as the enabled options.
bool mayStoreLevel(int operatorLevel, bool rowExists, int storedLevel, int newLevel);

// Program-access options: 0 "All" = "A", 1..3 = "1".."3".
QString programCode(int option);
int programOption(const QString& storedCode);

// The save checks in their order; the first failing one names its message and the control that takes the focus.
struct SaveInput {
    QString name;
    QString password;
    bool levelChosen = false;
    QString branch;
    bool programChosen = false;
};
struct SaveCheckFailure {
    QString message;
    QString focus; // objectName of the control to focus
};
std::optional<SaveCheckFailure> checkSave(const SaveInput& input);

} // namespace gp::users
