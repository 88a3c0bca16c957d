#include "station/Identification.h"

#include "core/db/Query.h"
#include "util/HexCodec.h"

#include <QDebug>

namespace gp::station {

QString departmentCode(Department department)
{
    return department == Department::Finance ? QStringLiteral("FIN") : QStringLiteral("MRK");
}

std::optional<Person> identify(Department department, const readers::FeatureSet& featureSet, const QSqlDatabase& db)
{
    const bool finance = department == Department::Finance;
    // No ORDER BY: the rows come in the server's own order, as the whole-row read always did.
    QSqlQuery rows = db::execute(finance ? QStringLiteral("SELECT namauser, password, level, kodefinger FROM TBLUSER")
                                         : QStringLiteral("SELECT kode, nama, fingerdata FROM FINGERAO"),
                                 {}, db);
    const int templateColumn = finance ? 3 : 2;
    while (rows.next()) {
        const QString hex = rows.value(templateColumn).toString();
        if (hex.isEmpty())
            continue;
        readers::Template stored;
        try {
            stored = readers::importTemplate(mdlUTILS::hexToBytes(hex));
        } catch (const readers::ReaderError& e) {
            // One damaged row must not lock out everybody stored after it.
            qWarning().noquote() << "gatepass: skipping a template that does not import:" << e.description();
            continue;
        }
        if (!readers::verifyTemplate(stored, featureSet))
            continue;
        Person person;
        person.code = rows.value(0).toString();
        if (finance) {
            person.storedPassword = rows.value(1);
            const QVariant level = rows.value(2);
            person.level = level.isNull() ? 9 : (level.toInt() & 0xFF);
        } else {
            person.name = rows.value(1).toString().trimmed();
        }
        return person;
    }
    return std::nullopt;
}

} // namespace gp::station
