/*
 * Builds the CREATE TABLE texts of the finance tables and runs them in one transaction. The
 * connection's dialect supplies the column types that differ between backends, and the list of
 * rights columns is spliced into TBLUSER, so a name added to that list becomes a column without
 * touching the statement.
 */
#include "core/db/FinanceSchema.h"

#include "core/db/Dialect.h"
#include "core/db/Query.h"

namespace gp::db {

// The names go into the SQL text unquoted, so each must stay a plain identifier.
QStringList tbluserRightsColumns()
{
    return {QStringLiteral("accTABLE"),    QStringLiteral("accKHS"),      QStringLiteral("accSALES"),
            QStringLiteral("accKASIR"),    QStringLiteral("accCOLLCASH"), QStringLiteral("accKWITANSI"),
            QStringLiteral("accASURANSI"), QStringLiteral("accBPKB"),     QStringLiteral("accKLAIM"),
            QStringLiteral("accTB"),       QStringLiteral("accADM"),      QStringLiteral("accUTILITY"),
            QStringLiteral("accSISTEM"),   QStringLiteral("accAP"),       QStringLiteral("accKP"),
            QStringLiteral("accREPORT"),   QStringLiteral("accAPPLCS"),   QStringLiteral("accAPPLLEGAL"),
            QStringLiteral("accTABLEVCR"), QStringLiteral("accADMAR"),    QStringLiteral("accBONUS"),
            QStringLiteral("accSTNK"),     QStringLiteral("accWO"),       QStringLiteral("accPK"),
            QStringLiteral("accKP1"),      QStringLiteral("accKP2"),      QStringLiteral("accGLKB")};
}

QStringList financeSchemaSql(const QSqlDatabase& db)
{
    const Dialect& d = dialectFor(db);
    QString rights;
    // Each piece brings its own leading comma, as in ", accTABLE <type> DEFAULT 0", which is why
    // %6 follows %5 below with no separator.
    for (const QString& column : tbluserRightsColumns())
        rights += QStringLiteral(", %1 %2 DEFAULT 0").arg(column, d.smallIntType());
    return {
        QStringLiteral("CREATE TABLE TBLUSER (namauser VARCHAR(30) NOT NULL PRIMARY KEY, password VARCHAR(50), "
                       "level %1, share %2, kodecab VARCHAR(10), progaccess VARCHAR(1), tanggal %3, "
                       "namakomputer VARCHAR(30), ipkomputer VARCHAR(20), kodefinger %4, imgfinger %5%6)")
            .arg(d.smallIntType(), d.booleanType(), d.dateTimeType(), d.longTextType(), d.binaryType(), rights),
        QStringLiteral("CREATE TABLE FINGERAO (kode VARCHAR(5) NOT NULL PRIMARY KEY, nama VARCHAR(50), "
                       "fingerdata %1, fingerimg %2, password VARCHAR(50))")
            .arg(d.longTextType(), d.binaryType()),
        QStringLiteral("CREATE TABLE TBLCABANG (kdcab VARCHAR(10) NOT NULL PRIMARY KEY, keterangan VARCHAR(50))"),
        QStringLiteral("CREATE TABLE TBLKOLEKTOR (kdkolektor VARCHAR(5) NOT NULL PRIMARY KEY, keterangan VARCHAR(50))"),
        QStringLiteral("CREATE TABLE TBLAO (kdao VARCHAR(5) NOT NULL PRIMARY KEY, keterangan VARCHAR(50))"),
        QStringLiteral("CREATE TABLE TBLREGCABANG (kodescab VARCHAR(10) NOT NULL PRIMARY KEY)"),
        QStringLiteral("CREATE TABLE HISGENERATE (USERID VARCHAR(30), MYKEY VARCHAR(10), NMKOMPUTER VARCHAR(30), "
                       "STATUS VARCHAR(3), TGL_IN %1, TGL_OUT %1, password VARCHAR(255))")
            .arg(d.dateTimeType()),
    };
}

void createFinanceSchema(const QSqlDatabase& db)
{
    // The CREATE texts have no IF NOT EXISTS, so a table already there makes execute() raise
    // DbError. The transaction's destructor then rolls back, and since SQLite and PostgreSQL
    // include DDL in transactions, the tables created before the failure disappear too.
    Transaction transaction(db);
    for (const QString& sql : financeSchemaSql(db))
        execute(sql, {}, db);
    transaction.commit();
}

} // namespace gp::db
