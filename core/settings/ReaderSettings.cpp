/*
 * Moves the reader's settings between a ReaderSettings value and section "Reader" of the store,
 * with load() and save() using the same keys. In the numeric fields 0 means not set: load() gives
 * it for a missing or unusable entry, and save() removes the key for it.
 */
#include "core/settings/ReaderSettings.h"

#include <QSettings>

#include "core/settings/SessionGlobals.h"
#include "core/settings/SettingsStore.h"

namespace gp::settings {
namespace {

const QString kSection = QStringLiteral("Reader");

// "300" gives 300; a missing key, "abc", "0" and "-5" all give 0.
int positiveInt(const QSettings& store, const QString& key)
{
    bool ok = false;
    const int value = store.value(key).toString().trimmed().toInt(&ok);
    return ok && value > 0 ? value : 0;
}

} // namespace

ReaderSettings ReaderSettings::load()
{
    auto store = openStore(gAppName);
    store->beginGroup(kSection);
    ReaderSettings s;
    // The driver name is normalised, so " File " reads as "file". The inbox is taken unchanged, as
    // spaces can belong to a path.
    s.driver = store->value(QStringLiteral("DRIVER")).toString().trimmed().toLower();
    s.inbox = store->value(QStringLiteral("INBOX")).toString();
    // Only "1" switches this on; "true" or "yes" reads as off.
    s.window = store->value(QStringLiteral("WINDOW")).toString().trimmed() == QLatin1String("1");
    s.fingers = store->value(QStringLiteral("FINGERS")).toString();
    s.dpi = positiveInt(*store, QStringLiteral("DPI"));
    s.armSeconds = positiveInt(*store, QStringLiteral("ARMSECONDS"));
    s.restSeconds = positiveInt(*store, QStringLiteral("RESTSECONDS"));
    return s;
}

void ReaderSettings::save() const
{
    auto store = openStore(gAppName);
    store->beginGroup(kSection);
    store->setValue(QStringLiteral("DRIVER"), driver);
    store->setValue(QStringLiteral("INBOX"), inbox);
    store->setValue(QStringLiteral("WINDOW"), window ? QStringLiteral("1") : QStringLiteral("0"));
    store->setValue(QStringLiteral("FINGERS"), fingers);
    // Removing the key matters when a number is cleared: an earlier value would otherwise stay and
    // be loaded again.
    const auto number = [&store](const QString& key, int value) {
        if (value > 0)
            store->setValue(key, QString::number(value));
        else
            store->remove(key);
    };
    number(QStringLiteral("DPI"), dpi);
    number(QStringLiteral("ARMSECONDS"), armSeconds);
    number(QStringLiteral("RESTSECONDS"), restSeconds);
    store->endGroup();
    // Comes after all writes, as setValue() and remove() report no failure themselves.
    checkStore(*store);
}

} // namespace gp::settings
