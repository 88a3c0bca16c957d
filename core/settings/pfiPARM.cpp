/*
 * Reads and writes the "Setup" section, opening the store anew in each call under the current
 * gAppName, which must therefore be filled first. The writing methods end in checkStore, which
 * syncs and turns a failed write into SettingsError.
 */
#include "core/settings/pfiPARM.h"

#include "core/settings/SessionGlobals.h"
#include "core/settings/SettingsStore.h"

#include <QSettings>
#include <QStringList>

namespace gp {
namespace {

const QString kSection = QStringLiteral("Setup");

// An INI value of a,b is read as the list {a, b} and returned as "a, b".
QString asText(const QVariant& v)
{
    // A hand-edited INI value with a comma reads back as a list; it is still one string to us.
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

} // namespace

pfiPARM& pfiPARM::instance()
{
    static pfiPARM parm;
    return parm;
}

QString pfiPARM::getRParm(const QString& key, const QString& fallback) const
{
    auto store = settings::openStore(gAppName);
    store->beginGroup(kSection);
    // A key stored with an empty value counts as present, so it does not take the fallback.
    if (!store->contains(key))
        return fallback;
    return asText(store->value(key));
}

void pfiPARM::setRParm(const QString& key, const QString& value)
{
    auto store = settings::openStore(gAppName, settings::StoreAccess::Write);
    store->beginGroup(kSection);
    store->setValue(key, value);
    store->endGroup();
    settings::checkStore(*store);
}

void pfiPARM::removeRAllParm()
{
    auto store = settings::openStore(gAppName, settings::StoreAccess::Write);
    store->remove(kSection);
    settings::checkStore(*store);
}

void pfiPARM::replaceAllRParm(const QList<std::pair<QString, QString>>& values)
{
    auto store = settings::openStore(gAppName, settings::StoreAccess::Write);
    // Must come before beginGroup: inside the group the same name would mean Setup/Setup, and the
    // old keys would stay.
    store->remove(kSection);
    store->beginGroup(kSection);
    for (const auto& [key, value] : values)
        store->setValue(key, value);
    store->endGroup();
    settings::checkStore(*store);
}

} // namespace gp
