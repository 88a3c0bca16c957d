/*
 * Holds the list of tables and columns the programs need and compares it with what a database has.
 * build() makes the list once, schemaOf() narrows it for one program, and missingSchema() reads
 * each table's columns and returns a text per gap. missingSchemaText() then takes such a text
 * apart again for the screen, so the wording of the two must change together.
 */
#include "core/db/StationSchema.h"

#include "core/db/DbError.h"
#include "core/db/FinanceSchema.h"
#include "core/db/mdlFIELD.h"

namespace gp::db {
namespace {

QStringList list(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* name : names)
        out << QString::fromLatin1(name);
    return out;
}

QList<TableUse> build()
{
    QStringList user = list({"namauser", "password", "level", "share", "kodecab", "progaccess", "tanggal",
                             "namakomputer", "ipkomputer", "kodefinger", "imgfinger"});
    user << tbluserRightsColumns();
    const QStringList generate = list({"USERID", "MYKEY", "STATUS", "TGL_IN", "TGL_OUT", "password"});
    const QStringList daftarao = list({"KODEAO", "KETERANGAN", "TGL_IN"});
    // The values follow the field order of TableUse: table, columns, issuing columns,
    // createdByStation. A field inserted in the middle of the struct would shift them.
    return {
        {QStringLiteral("TBLUSER"), user, list({"namauser", "password", "level", "kodefinger"}), false},
        {QStringLiteral("FINGERAO"), list({"kode", "nama", "fingerdata", "fingerimg", "password"}),
         list({"kode", "nama", "fingerdata"}), false},
        // Housekeeping copies the columns HISGENERATE shares with GENERATE; these are the ones it relies on.
        {QStringLiteral("HISGENERATE"), list({"USERID", "MYKEY", "STATUS", "TGL_IN"}), {}, false},
        {QStringLiteral("TBLCABANG"), list({"kdcab", "keterangan"}), {}, false},
        {QStringLiteral("TBLKOLEKTOR"), list({"kdkolektor", "keterangan"}), {}, false},
        {QStringLiteral("TBLAO"), list({"kdao", "keterangan"}), {}, false},
        {QStringLiteral("TBLREGCABANG"), list({"kodescab"}), {}, false},
        {QStringLiteral("GENERATE"), generate, generate, true},
        {QStringLiteral("DAFTARAO"), daftarao, daftarao, true},
    };
}

} // namespace

const QList<TableUse>& stationSchema()
{
    static const QList<TableUse> uses = build();
    return uses;
}

QList<TableUse> schemaOf(bool threeDatabases)
{
    if (!threeDatabases)
        return stationSchema();
    QList<TableUse> uses;
    // Each entry is copied, since its columns are replaced below and the shared static list must
    // stay whole.
    for (TableUse use : stationSchema()) {
        // Two tables remain after this test: TBLUSER with four columns and FINGERAO with three.
        // GENERATE and DAFTARAO have issuing columns too but drop out through createdByStation.
        if (use.issuingColumns.isEmpty() || use.createdByStation)
            continue;
        use.columns = use.issuingColumns;
        uses << use;
    }
    return uses;
}

QStringList missingSchema(const QList<TableUse>& uses, const QSqlDatabase& db)
{
    QStringList missing;
    for (const TableUse& use : uses) {
        QStringList present;
        try {
            // The probe object ends with the try block, before the catch body runs, so the e.log()
            // there happens outside its scope.
            const UnloggedProbe probe;
            present = mdlFIELD::columnNames(db, use.table);
        } catch (const DbError& e) {
            // Only the server's "no such table" is a missing table; a lock or a lost link is a failure of its own.
            if (!dialectFor(db).isMissingTable(e.nativeCode(), e.description())) {
                e.log();
                throw;
            }
            missing << QStringLiteral("table %1").arg(use.table);
            continue;
        }
        // The servers compare names without regard to case, and the statements write them both ways.
        for (const QString& column : use.columns)
            if (!present.contains(column, Qt::CaseInsensitive))
                missing << QStringLiteral("column %1.%2").arg(use.table, column);
    }
    return missing;
}

QString missingSchemaText(const QString& item, const QString& database)
{
    // "column TBLUSER.kodefinger" lacks the table prefix and becomes "Kolom", with the name taken
    // from after the first space.
    const bool table = item.startsWith(QStringLiteral("table "));
    const QString name = item.mid(item.indexOf(u' ') + 1);
    // The three texts go into one arg() call, so a percent sign in a name is not taken for a later
    // placeholder.
    return QStringLiteral("%1 %2 tidak ada di database %3")
        .arg(table ? QStringLiteral("Tabel") : QStringLiteral("Kolom"), name, database);
}

} // namespace gp::db
