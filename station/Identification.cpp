/*
 * Searches one department's stored templates for the sample and turns the winning index into a
 * person.
 */
#include "station/Identification.h"

#include "station/StoredFingers.h"

namespace gp::station {

QString departmentCode(Department department)
{
    return department == Department::Finance ? QStringLiteral("FIN") : QStringLiteral("MRK");
}

std::optional<Person> identify(Department department, const biometrics::FeatureSet& featureSet, const QSqlDatabase& db)
{
    const StoredFingers stored = readStoredFingers(department, db);
    const biometrics::Identification found = biometrics::identifyTemplate(stored.templates, featureSet);
    if (found.identified < 0)
        return std::nullopt;
    // The index counts templates, so people must hold one entry per template, in the same order.
    return stored.people.at(found.identified);
}

} // namespace gp::station
