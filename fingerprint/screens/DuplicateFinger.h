#pragma once
// The duplicate-finger check of enrolment: a finger may hold one identity only. Before a new
// template is saved each of its samples is searched, as the station searches a touch, against the
// stored templates of the other people of its kind (the other users for a user, the other AOs for
// an AO), at the threshold of the station's gallery with the new record in it; when any sample
// reaches it for one of them, nothing is saved and the operator is told whose finger it already
// is. Searching the record's four samples as one probe would ask for the higher score of four
// times as many comparisons, and pass a finger that the station, deciding per touch, gives to the
// other person. The person's own record takes no part: a person may enrol the same finger again,
// and the save then replaces their template.
//
//   if (duplicatefinger::refused(this, duplicatefinger::Enrolee::User, name, templateHex))
//       return false;   // told the operator; nothing written

#include <QString>

#include <optional>

class QWidget;

namespace gp::duplicatefinger {

enum class Enrolee { User, Ao };

// Shown when the finger is already enrolled for someone else; %1 = who.
inline const QString kAlreadyEnrolled = QStringLiteral("Sidik jari ini sudah terdaftar atas nama %1");

// Who else of the kind already holds the finger of `templateHex`: a user's namauser, or an AO's
// "nama (kode)". `ownCode` (namauser or kode) names the record being enrolled, compared by the
// server as the save compares it. Rows without a template, or whose template does not import,
// take no part. Raises db::DbError when the rows cannot be read, readers::ReaderError when the
// new template does not import.
std::optional<QString> otherHolder(Enrolee enrolee, const QString& ownCode, const QString& templateHex);

// True, after an information box naming the holder, when the finger belongs to someone else.
bool refused(QWidget* parent, Enrolee enrolee, const QString& ownCode, const QString& templateHex);

} // namespace gp::duplicatefinger
