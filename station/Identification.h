#pragma once
// Who a finger sample belongs to: the stored templates of one department are compared with the
// sample in the order the server returns the rows, and the first one that verifies wins (there
// is no best-score search: the finance applications rely on that rule).
//
// Only the columns the flow needs are read (never the finger images), so a branch whose rows hold
// hundreds of images stays fast. Used by both editions' stations.

#include "core/db/SharedConnection.h"
#include "fingerprint/readers/Biometrics.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace gp::station {

enum class Department { Finance, Marketing };

// Department code BAGIAN: "FIN" or "MRK".
QString departmentCode(Department department);

struct Person {
    QString code;            // TBLUSER.namauser, or FINGERAO.kode
    QString name;            // FINGERAO.nama without surrounding blanks; empty for users
    QVariant storedPassword; // TBLUSER.password exactly as stored (enciphered); Null stays Null
    int level = 9;           // TBLUSER.level; 9 (no rights) for AOs and for a user without a level
};

// The first person of the department whose template verifies the feature set, or nothing.
// Rows without a template, and rows whose template does not import, take no part.
// Raises db::DbError when the rows cannot be read.
std::optional<Person> identify(Department department, const readers::FeatureSet& featureSet,
                               const QSqlDatabase& db = gConn());

} // namespace gp::station
