// gatepass-admin options: the station's program options (settings section "Options") with their shipped
// values and meanings, and changes to them, refusing a value the station would not use.
#include "AdminCommon.h"

#include "core/Globals.h"
#include "core/settings/OptionList.h"
#include "core/settings/ProgramOptions.h"
#include "core/settings/SettingsError.h"
#include "core/settings/SettingsStore.h"

#include <QCommandLineParser>
#include <QSettings>

namespace gp::admin {
namespace {

// isStored() and reset() both enter this group before they use a bare key, so the two always speak
// of the same entry.
const QString kSection = QStringLiteral("Options");

// Tells whether the store holds the key at all, not whether its value differs: a stored value
// equal to the shipped one still counts as stored. The store is opened under gAppName, so
// loadApplicationName() must have run before.
bool isStored(const QString& key)
{
    auto store = settings::openStore(gAppName);
    store->beginGroup(kSection);
    return store->contains(key);
}

// Prints each option with its value and origin. A plain option stored as 5 with fallback 3 shows
// "5 (shipped 3)"; with nothing stored it shows "3 (shipped value)".
void list()
{
    for (const settings::OptionInfo& option : settings::optionList()) {
        const bool stored = isStored(option.key);
        QString value;
        // For a secret only the fact that something is stored is printed; its value is not even
        // fetched here.
        if (option.secret)
            value = stored ? QStringLiteral("(set, not shown)") : QStringLiteral("(shipped value, not shown)");
        else
            value = QStringLiteral("%1%2").arg(settings::option(option.key, option.fallback),
                                               stored ? QStringLiteral(" (shipped %1)").arg(option.fallback)
                                                      : QStringLiteral(" (shipped value)"));
        // One arg() call with all three texts fills the markers in a single pass, so a "%1" inside
        // a value is printed as it stands.
        out(QStringLiteral("%1 = %2\n    %3").arg(option.key, value, option.meaning));
    }
}

// Removes the entry instead of writing the shipped value over it, so isStored() is false
// afterwards and list() shows the fallback again. A SettingsError raised here is caught in
// optionsCommand().
void reset(const QString& key)
{
    auto store = settings::openStore(gAppName, settings::StoreAccess::Write);
    store->beginGroup(kSection);
    store->remove(key);
    store->endGroup();
    settings::checkStore(*store);
}

// Returns null after naming the known keys on standard error, and callers then return kExitUsage.
// The pointer is kept in the lists of changes and resets until they are carried out, so it must
// stay valid that long.
const settings::OptionInfo* findOptionOrSay(const QString& key)
{
    const settings::OptionInfo* option = settings::findOption(key);
    if (!option) {
        QStringList keys;
        for (const settings::OptionInfo& known : settings::optionList())
            keys << known.key;
        err(QStringLiteral("gatepass-admin options: no option %1 (options: %2)")
                .arg(key, keys.join(QStringLiteral(", "))));
    }
    return option;
}

} // namespace

int optionsCommand(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lists the station's options (settings section Options) with their values, shipped values "
                       "and meanings, or changes them. A secret option given as KEY=- is read from standard "
                       "input."));
    const QCommandLineOption set(QStringLiteral("set"), QStringLiteral("Store VALUE under KEY"),
                                 QStringLiteral("KEY=VALUE"));
    const QCommandLineOption unset(QStringLiteral("reset"), QStringLiteral("Go back to KEY's shipped value"),
                                   QStringLiteral("KEY"));
    parser.addOptions({set, unset});
    if (const std::optional<int> done = parseCommandLine(parser, args, kOptionsUsage))
        return *done;
    if (!parser.positionalArguments().isEmpty()) {
        err(QStringLiteral("usage: %1").arg(QLatin1String(kOptionsUsage)));
        return kExitUsage;
    }
    // Every change is checked before any is stored.
    QList<std::pair<const settings::OptionInfo*, QString>> changes;
    // Assignments keep their command line order, so for a key given twice the later value is
    // stored last and stays.
    for (const QString& assignment : parser.values(set)) {
        const qsizetype equals = assignment.indexOf(u'=');
        // Only the first "=" splits: "A=b=c" is key "A" with value "b=c". Without a key before it,
        // as in "=5", the whole word is looked up, so the error repeats what was typed.
        const settings::OptionInfo* option = findOptionOrSay(equals > 0 ? assignment.left(equals) : assignment);
        if (!option)
            return kExitUsage;
        // Tested after the lookup, so an unknown key is reported as such even when its value is
        // missing too.
        if (equals < 0) {
            err(QStringLiteral("gatepass-admin options: --set %1=VALUE").arg(option->key));
            return kExitUsage;
        }
        QString value = assignment.mid(equals + 1);
        // For an option that is not secret, "-" is an ordinary value.
        if (option->secret && value == QStringLiteral("-"))
            value = readSecretLine(option->key + QStringLiteral(": "));
        if (const QString problem = option->problem(value); !problem.isEmpty()) {
            err(QStringLiteral("gatepass-admin options: %1 refused: %2").arg(option->key, problem));
            return kExitUsage;
        }
        // A secret is stored exactly as given, since blanks at its ends may belong to it; other
        // values lose theirs.
        changes.append({option, option->secret ? value : value.trimmed()});
    }
    QList<const settings::OptionInfo*> resets;
    for (const QString& key : parser.values(unset)) {
        const settings::OptionInfo* option = findOptionOrSay(key);
        if (!option)
            return kExitUsage;
        resets << option;
    }
    // Comes after the argument checks, so a wrong command line gives kExitUsage whatever the state
    // of the station's name.
    if (!loadApplicationName())
        return kExitFailed;
    // Options are stored one at a time. If the second fails, the first stays stored, and the lines
    // printed so far tell which ones went through.
    try {
        for (const auto& [option, value] : changes) {
            settings::setOption(option->key, value);
            out(option->secret ? QStringLiteral("gatepass-admin: %1 set").arg(option->key)
                               : QStringLiteral("gatepass-admin: %1 = %2").arg(option->key, value));
        }
        // Resets run after the changes, so a key given to both --set and --reset ends at its
        // shipped value.
        for (const settings::OptionInfo* option : resets) {
            reset(option->key);
            out(QStringLiteral("gatepass-admin: %1 back to its shipped value").arg(option->key));
        }
        if (changes.isEmpty() && resets.isEmpty())
            list();
    } catch (const settings::SettingsError& e) {
        err(QStringLiteral("gatepass-admin options: %1").arg(e.description()));
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace gp::admin
