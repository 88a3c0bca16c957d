#include "users/UserRules.h"

#include "util/ValidatePassword.h"

namespace gp::users {

std::array<bool, kLevelCount> levelOptionsEnabled(int operatorLevel, bool isEdit, int rowLevel)
{
    std::array<bool, kLevelCount> enabled{};
    for (int i = 0; i < kLevelCount; ++i)
        enabled[static_cast<size_t>(i)] = i > operatorLevel;
    if (isEdit && rowLevel <= operatorLevel)
        enabled.fill(false);
    return enabled;
}

bool mayStoreLevel(int operatorLevel, bool rowExists, int storedLevel, int newLevel)
{
    if (newLevel < 0 || newLevel >= kLevelCount)
        return false;
    if (!rowExists)
        return newLevel > operatorLevel;
    if (storedLevel < operatorLevel)
        return false;
    return newLevel > operatorLevel || newLevel == storedLevel;
}

QString programCode(int option)
{
    return option <= 0 || option >= kProgramCount ? QStringLiteral("A") : QString::number(option);
}

int programOption(const QString& storedCode)
{
    if (storedCode == u"A")
        return 0;
    bool numeric = false;
    const int value = storedCode.trimmed().toInt(&numeric);
    return numeric && value > 0 && value < kProgramCount ? value : 0;
}

std::optional<SaveCheckFailure> checkSave(const SaveInput& input)
{
    const bool valid = gp::ValidatePassword(input.password.trimmed());
    if (input.name.isEmpty())
        return SaveCheckFailure{QStringLiteral("Nama user tidak boleh kosong ....!"), QStringLiteral("txtNMUSER")};
    if (input.password.isEmpty())
        return SaveCheckFailure{QStringLiteral("Password tidak boleh kosong ....!"), QStringLiteral("txtPASSWORD")};
    if (!valid)
        return SaveCheckFailure{QStringLiteral("Invalid character in password!"), QStringLiteral("txtPASSWORD")};
    if (!input.levelChosen)
        return SaveCheckFailure{QStringLiteral("Level tidak boleh kosong ....!"), QStringLiteral("optLEVEL(4)")};
    if (input.branch.isEmpty())
        return SaveCheckFailure{QStringLiteral("Kode Cab/Posko tidak boleh kosong ....!"),
                                QStringLiteral("txtKODECAB")};
    if (!input.programChosen)
        return SaveCheckFailure{QStringLiteral("Access Program tidak boleh kosong ....!"),
                                QStringLiteral("optPROGRAM(0)")};
    return std::nullopt;
}

} // namespace gp::users
