#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reads and writes of the fingerprint columns of TBLUSER and FINGERAO on the shared connection. Every
// value is a bound parameter; a failing statement raises the database error.
namespace gp::fingerrecords {

// FINGERAO -------------------------------------------------------------------------------------------
bool aoExists(const QString& kode);
// The row exists and its image is not NULL: what lets enrolment start.
bool aoImageStored(const QString& kode);
// The row exists and both image and template are neither NULL nor blank: what opens the password screen.
bool aoReadyForPassword(const QString& kode);
// Updates the template of an existing row (its name is kept) or inserts kode, nama, fingerdata.
void saveAoTemplate(const QString& kode, const QString& nama, const QString& templateHex);
std::optional<QByteArray> aoImage(const QString& kode);
// Sets the image, inserting the row with kode and nama first when there is none.
void saveAoImage(const QString& kode, const QString& nama, const QByteArray& image);
QString aoPassword(const QString& kode);
void saveAoPassword(const QString& kode, const QString& stored);

// Names of an AO code in the reference tables.
QString kolektorName(const QString& kode); // TBLKOLEKTOR.keterangan
QString aoListName(const QString& kode);   // TBLAO.keterangan

// TBLUSER --------------------------------------------------------------------------------------------
struct UserImageRow {
    bool exists = false;
    std::optional<QByteArray> image;
};
UserImageRow userImageRow(const QString& namauser);
bool userImageStored(const QString& namauser);
// Returns false when no row has the name: nothing is inserted.
bool saveUserTemplate(const QString& namauser, const QString& templateHex);
bool saveUserImage(const QString& namauser, const QByteArray& image);

} // namespace gp::fingerrecords
