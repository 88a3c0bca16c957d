#pragma once
// The tables and columns of the finance database the stations read and write: one list, so that
// start-up and `gatepass-admin check` test exactly what the screens use. A station whose database
// lacks one of them says which at start-up instead of failing at every touch.

#include "core/db/SharedConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace gp::db {

struct TableUse {
    QString table;
    // Every column the screens of gatepass use.
    QStringList columns;
    // Those the issuing of keys and AO visits reads and writes (both stations); empty for a table only
    // gatepass's administration or housekeeping uses.
    QStringList issuingColumns;
    // GENERATE and DAFTARAO: created by the station when missing, so they are tested after that.
    bool createdByStation = false;
};

// Every table the system uses, finance tables first.
const QList<TableUse>& stationSchema();

// What of `uses` the database lacks, one text each: "table TBLAO" or "column TBLUSER.kodefinger".
// A table that is missing is named once, without its columns. Raises nothing: a table that cannot
// be read counts as missing.
QStringList missingSchema(const QList<TableUse>& uses, const QSqlDatabase& db = gConn());

// The uses of one program: gatepass all of them; gatepass-multi the issuing columns of the tables it
// does not create on its station screen.
QList<TableUse> schemaOf(bool threeDatabases);

// The on-screen text for the first missing item, e.g. "Tabel TBLAO tidak ada di database VANTORA_AR".
QString missingSchemaText(const QString& item, const QString& database);

} // namespace gp::db
