#pragma once

#include "users/AccessRights.h"

#include <QString>
#include <array>

namespace gp::users {

struct UserRights {
    std::array<bool, kProgramRights.size()> program{};
    std::array<bool, kKartuPiutangRights.size()> kartuPiutang{};
};

// The user's rights; all false when there is no such user or a value is Null.
UserRights readRights(const QString& name);

// Writes the rights in one transaction: the reset, then the set. When either statement fails nothing changes and
// db::DbError is raised.
void saveRights(const QString& name, const UserRights& rights);

} // namespace gp::users
