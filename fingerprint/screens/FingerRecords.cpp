#include "fingerprint/screens/FingerRecords.h"

#include "core/db/Dialect.h"
#include "core/db/Query.h"
#include "core/db/mdlFIELD.h"
#include "util/Log.h"

namespace gp::fingerrecords {

namespace {

bool counted(const QString& sql, const QVariantList& params)
{
    return db::scalar(sql, params).toLongLong() > 0;
}

QString textOf(const QString& sql, const QVariantList& params)
{
    const QVariant value = db::scalar(sql, params);
    return value.isNull() ? QString() : value.toString();
}

std::optional<QByteArray> bytesOf(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toByteArray();
}

// An UPDATE that found no row changes nothing; the drivers that cannot count rows report -1, and then the
// row is looked up instead.
bool updated(QSqlQuery& query, const QString& existsSql, const QVariantList& key)
{
    const int rows = query.numRowsAffected();
    if (rows >= 0)
        return rows > 0;
    return counted(existsSql, key);
}

// Users are found as the finance applications' server compares names, trailing blanks ignored, so 'JOKO  ' is
// enrolled as JOKO, the user the maintenance grid shows.
QString userNamed()
{
    return db::dialect().equalsIgnoringTrailingBlanks(QStringLiteral("namauser"));
}

QString userExists()
{
    return QStringLiteral("SELECT COUNT(*) FROM TBLUSER WHERE ") + userNamed();
}

} // namespace

bool aoExists(const QString& kode)
{
    return mdlFIELD::recordExists(gConn(), QStringLiteral("FINGERAO"), QStringLiteral("kode = ?"), {kode});
}

bool aoImageStored(const QString& kode)
{
    return counted(QStringLiteral("SELECT COUNT(*) FROM FINGERAO WHERE kode = ? AND fingerimg IS NOT NULL"), {kode});
}

bool aoReadyForPassword(const QString& kode)
{
    QSqlQuery query = db::execute(QStringLiteral("SELECT fingerimg, fingerdata FROM FINGERAO WHERE kode = ?"), {kode});
    if (!query.next())
        return false;
    const QVariant image = query.value(0);
    const QVariant data = query.value(1);
    return !image.isNull() && !image.toByteArray().trimmed().isEmpty() && !data.isNull() &&
           !data.toString().trimmed().isEmpty();
}

void saveAoTemplate(const QString& kode, const QString& nama, const QString& templateHex)
{
    db::Transaction transaction;
    if (aoExists(kode))
        db::execute(QStringLiteral("UPDATE FINGERAO SET fingerdata = ? WHERE kode = ?"), {templateHex, kode});
    else
        db::execute(QStringLiteral("INSERT INTO FINGERAO (kode, nama, fingerdata) VALUES (?, ?, ?)"),
                    {kode, nama, templateHex});
    transaction.commit();
    log::event(QStringLiteral("finger enrolled (AO)"), kode);
}

std::optional<QByteArray> aoImage(const QString& kode)
{
    QSqlQuery query = db::execute(QStringLiteral("SELECT fingerimg FROM FINGERAO WHERE kode = ?"), {kode});
    if (!query.next())
        return std::nullopt;
    return bytesOf(query.value(0));
}

void saveAoImage(const QString& kode, const QString& nama, const QByteArray& image)
{
    db::Transaction transaction;
    if (!aoExists(kode))
        db::execute(QStringLiteral("INSERT INTO FINGERAO (kode, nama) VALUES (?, ?)"), {kode, nama});
    db::execute(QStringLiteral("UPDATE FINGERAO SET fingerimg = ? WHERE kode = ?"), {image, kode});
    transaction.commit();
}

QString aoPassword(const QString& kode)
{
    return textOf(QStringLiteral("SELECT password FROM FINGERAO WHERE kode = ?"), {kode});
}

void saveAoPassword(const QString& kode, const QString& stored)
{
    db::execute(QStringLiteral("UPDATE FINGERAO SET password = ? WHERE kode = ?"), {stored, kode});
}

QString kolektorName(const QString& kode)
{
    return mdlFIELD::getFieldValue(gConn(), QStringLiteral("TBLKOLEKTOR"), QStringLiteral("kdkolektor = ?"),
                                   QStringLiteral("keterangan"), {kode})
        .toString();
}

QString aoListName(const QString& kode)
{
    return mdlFIELD::getFieldValue(gConn(), QStringLiteral("TBLAO"), QStringLiteral("kdao = ?"),
                                   QStringLiteral("keterangan"), {kode})
        .toString();
}

UserImageRow userImageRow(const QString& namauser)
{
    QSqlQuery query = db::execute(QStringLiteral("SELECT imgfinger FROM TBLUSER WHERE ") + userNamed(), {namauser});
    UserImageRow row;
    if (query.next()) {
        row.exists = true;
        row.image = bytesOf(query.value(0));
    }
    return row;
}

bool userImageStored(const QString& namauser)
{
    return counted(userExists() + QStringLiteral(" AND imgfinger IS NOT NULL"), {namauser});
}

bool saveUserTemplate(const QString& namauser, const QString& templateHex)
{
    QSqlQuery query =
        db::execute(QStringLiteral("UPDATE TBLUSER SET kodefinger = ? WHERE ") + userNamed(), {templateHex, namauser});
    const bool saved = updated(query, userExists(), {namauser});
    log::event(saved ? QStringLiteral("finger enrolled (user)") : QStringLiteral("finger not enrolled: no such user"),
               namauser);
    return saved;
}

bool saveUserImage(const QString& namauser, const QByteArray& image)
{
    QSqlQuery query =
        db::execute(QStringLiteral("UPDATE TBLUSER SET imgfinger = ? WHERE ") + userNamed(), {image, namauser});
    return updated(query, userExists(), {namauser});
}

} // namespace gp::fingerrecords
