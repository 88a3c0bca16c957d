#pragma once
// Who a finger sample belongs to: the sample is searched against every stored template of one
// department at once and the best record wins, and only when the engine's open-set rule says it
// is clearly that record (its score clears the threshold for that many stored views and leads
// every other record by a margin). A touch no record claims clearly, a stranger's or one that two
// records claim nearly alike, identifies nobody: the station treats it as a failed attempt. Taking
// the first row that verifies instead would hand a stranger one chance per stored view and give
// a genuine finger the key of any earlier row it also passes.
//
// Only the columns the flow needs are read (never the finger images), so a branch whose rows hold
// hundreds of images stays fast. Used by both editions' stations.

#include "core/Globals.h"
#include "core/db/SharedConnection.h"
#include "fingerprint/biometrics/Biometrics.h"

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
    int level = kNoLevel;    // TBLUSER.level; kNoLevel for AOs and for a user without a level
};

// The person of the department the feature set identifies, or nothing (nobody, or no clear best).
// Rows without a template, and rows whose template does not import, take no part.
// Raises db::DbError when the rows cannot be read.
std::optional<Person> identify(Department department, const biometrics::FeatureSet& featureSet,
                               const QSqlDatabase& db = gConn());

} // namespace gp::station
