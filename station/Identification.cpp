#include "station/Identification.h"

#include "core/db/Query.h"
#include "util/HexCodec.h"

#include <QDebug>

namespace gp::station {

QString departmentCode(Department department)
{
    return department == Department::Finance ? QStringLiteral("FIN") : QStringLiteral("MRK");
}

std::optional<Person> identify(Department department, const biometrics::FeatureSet& featureSet, const QSqlDatabase& db)
{
    const bool finance = department == Department::Finance;
    QSqlQuery rows = db::execute(finance ? QStringLiteral("SELECT namauser, password, level, kodefinger FROM TBLUSER")
                                         : QStringLiteral("SELECT kode, nama, fingerdata FROM FINGERAO"),
                                 {}, db);
    const int templateColumn = finance ? 3 : 2;
    QList<biometrics::Template> stored;
    QList<Person> people;
    while (rows.next()) {
        const QString hex = rows.value(templateColumn).toString();
        if (hex.isEmpty())
            continue;
        try {
            stored.append(biometrics::importTemplate(mdlUTILS::hexToBytes(hex)));
        } catch (const readers::ReaderError& e) {
            // One damaged row must not lock out everybody else.
            qWarning().noquote() << "gatepass: skipping a template that does not import:" << e.description();
            continue;
        }
        Person person;
        person.code = rows.value(0).toString();
        if (finance) {
            person.storedPassword = rows.value(1);
            const QVariant level = rows.value(2);
            person.level = level.isNull() ? kNoLevel : (level.toInt() & 0xFF);
        } else {
            person.name = rows.value(1).toString().trimmed();
        }
        people.append(person);
    }
    const biometrics::Identification found = biometrics::identifyTemplate(stored, featureSet);
    if (found.identified < 0)
        return std::nullopt;
    return people.at(found.identified);
}

} // namespace gp::station
