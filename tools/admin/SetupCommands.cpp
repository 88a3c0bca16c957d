// gatepass-admin setup and reader: a station's settings without the setup screen, for IT staff
// who set up many stations by script.
#include "AdminCommon.h"

#include "core/Globals.h"
#include "core/db/Connection.h"
#include "core/settings/ReaderSettings.h"
#include "core/settings/SettingsError.h"
#include "core/settings/StationSettings.h"
#include "fingerprint/readers/ReaderBackendFactory.h"
#include "fingerprint/readers/ReaderError.h"

#include <QCommandLineParser>
#include <QDir>

namespace gp::admin {
namespace {

// The value name is what makes the option take an argument; without it QCommandLineOption would be
// a plain switch.
QCommandLineOption valueOption(const QString& name, const QString& description)
{
    return QCommandLineOption(name, description, QStringLiteral("value"));
}

// The readers libfprint offers: those that give images and that this user may open. A reader libfprint sees
// but cannot open is named on standard error by the backend (fprintd holding it, or no udev rule).
int listReaders()
{
    // Starts from fresh settings with only the driver filled in, so listing needs neither the
    // application name nor any stored reader settings.
    settings::ReaderSettings settings;
    settings.driver = QStringLiteral("libfprint");
    try {
        std::unique_ptr<readers::ReaderBackend> backend = readers::createReaderBackend(settings);
        const QStringList found = attachedReaders(*backend);
        for (const QString& reader : found)
            out(reader);
        // An empty list counts as a failure, so a script can tell from the exit status that there
        // is no reader to use.
        if (found.isEmpty()) {
            err(QStringLiteral("gatepass-admin reader: libfprint sees no reader this user can open"));
            return kExitFailed;
        }
    } catch (const readers::ReaderError& e) {
        err(QStringLiteral("gatepass-admin reader: %1").arg(e.description()));
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace

// Checks the arguments, loads the application name, asks before overwriting, reads the password if
// needed, and only then writes. The station settings change only in replaceStationSettings(), so
// each earlier return leaves them as they were.
int setupCommand(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the station's connection settings (section Setup)."));
    const QCommandLineOption server =
        valueOption(QStringLiteral("server"),
                    QStringLiteral("SERVER: SQL Server data source, SQLITE:[folder] or PGSQL:host[:port]"));
    const QCommandLineOption db = valueOption(QStringLiteral("db"), QStringLiteral("DBAR1"));
    const QCommandLineOption db2 = valueOption(QStringLiteral("db2"), QStringLiteral("DBAR2 (gatepass-multi)"));
    const QCommandLineOption db3 = valueOption(QStringLiteral("db3"), QStringLiteral("DBAR3 (gatepass-multi)"));
    const QCommandLineOption uid = valueOption(QStringLiteral("uid"), QStringLiteral("UID: database login"));
    const QCommandLineOption pwd =
        valueOption(QStringLiteral("pwd"), QStringLiteral("PWD: database password; - reads it from standard input"));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Overwrite complete settings without asking"));
    parser.addOptions({server, db, db2, db3, uid, pwd, yes});
    if (const std::optional<int> done = parseCommandLine(parser, args, kSetupUsage))
        return *done;
    // Only tests that the four options are present. An option given with an empty value passes
    // here and goes on to loginProblem().
    if (!parser.isSet(server) || !parser.isSet(db) || !parser.isSet(uid) || !parser.isSet(pwd)) {
        err(QStringLiteral("gatepass-admin setup: --server, --db, --uid and --pwd are needed"));
        return kExitUsage;
    }
    // Settings the station could never log in with are refused before anything is touched.
    QStringList databases{parser.value(db)};
    // Only databases that were given join the list, so a missing --db2 is not checked as if it
    // were an empty name.
    for (const QCommandLineOption* more : {&db2, &db3})
        if (parser.isSet(*more))
            databases << parser.value(*more);
    // Returns an empty string when there is no problem. The prefix is added only to a real
    // problem, because both callers take any text that is not empty as a refusal.
    const auto loginProblem = [&](const QString& password) {
        const QString problem =
            db::sqlServerSettingsProblem(parser.value(server), databases, parser.value(uid), password);
        return problem.isEmpty() ? problem : QStringLiteral("gatepass-admin setup: ") + problem;
    };
    const bool passwordFromInput = parser.value(pwd) == QStringLiteral("-");
    // A password still to be read is represented by an empty one, so that a problem with the
    // server, databases or login can be reported before anyone is asked for it. The real password
    // is checked further down.
    if (const QString problem = loginProblem(passwordFromInput ? QString() : parser.value(pwd)); !problem.isEmpty()) {
        err(problem);
        return kExitUsage;
    }
    // The name must be known before the question below, which shows the user which station is
    // about to be overwritten.
    if (!loadApplicationName())
        return kExitFailed;

    // The question comes up only for a station that is already set up; a new one goes straight on.
    // Declining returns kExitKept, which lets a script tell a deliberate stop from a failure.
    if (settings::isSetUp() &&
        !confirm(QStringLiteral("Station \"%1\" is already set up (server %2). Overwrite its settings?")
                     .arg(gAppName, settings::readStationSettings(settings::Databases::One).server),
                 parser.isSet(yes))) {
        out(QStringLiteral("gatepass-admin: kept the existing settings of \"%1\"").arg(gAppName));
        return kExitKept;
    }
    // On the command line a password shows in the process list; "-" keeps it off.
    const QString password = passwordFromInput ? readSecretLine(QStringLiteral("Password: ")) : parser.value(pwd);
    // The same check again, now with the real password. It matters for one read from standard
    // input, which the first check could not see; a refusal here still leaves the existing
    // settings in place.
    if (const QString problem = loginProblem(password); !problem.isEmpty()) {
        err(problem);
        return kExitUsage;
    }
    try {
        settings::StationSettings given;
        given.server = parser.value(server);
        given.database = parser.value(db);
        // A database that was not given leaves its field as StationSettings initialises it, and
        // the replacement below then drops an earlier value.
        if (parser.isSet(db2))
            given.database2 = parser.value(db2);
        if (parser.isSet(db3))
            given.database3 = parser.value(db3);
        given.user = parser.value(uid);
        given.password = password;
        // The earlier section goes as a whole (with a DBAR2 or DBAR3 this run does not give): an
        // interrupted run never leaves new and earlier values together under COMPLETE.
        settings::replaceStationSettings(given);
    } catch (const settings::SettingsError& e) {
        err(QStringLiteral("gatepass-admin setup: %1").arg(e.description()));
        return kExitFailed;
    }
    out(QStringLiteral("gatepass-admin: settings of \"%1\" written").arg(gAppName));
    return kExitOk;
}

// Changes the stored reader settings instead of replacing them as setupCommand() does: they are
// loaded, the given options are laid over them, and the result is saved. With "--driver simulated
// --window 1", the inbox, fingers and dpi keep their loaded values. The driver must be named on
// each run except with --list.
int readerCommand(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the station's reader settings (section Reader)."));
    const QCommandLineOption driver = valueOption(QStringLiteral("driver"), QStringLiteral("simulated or libfprint"));
    const QCommandLineOption inbox =
        valueOption(QStringLiteral("inbox"), QStringLiteral("simulated: folder whose new images are touches"));
    const QCommandLineOption fingers =
        valueOption(QStringLiteral("fingers"), QStringLiteral("simulated: finger images shown in its window"));
    const QCommandLineOption window =
        valueOption(QStringLiteral("window"), QStringLiteral("simulated: 1 shows its window"));
    const QCommandLineOption dpi = valueOption(QStringLiteral("dpi"), QStringLiteral("image resolution"));
    const QCommandLineOption list(QStringLiteral("list"),
                                  QStringLiteral("List the USB readers libfprint sees and the station can open"));
    parser.addOptions({driver, inbox, fingers, window, dpi, list});
    if (const std::optional<int> done = parseCommandLine(parser, args, kReaderUsage))
        return *done;
    // Comes before the driver check, so --list works alone; any other reader options given with it
    // have no effect.
    if (parser.isSet(list))
        return listReaders();
    // value() is empty for an option not given, so a missing --driver is refused by the same test
    // as an unknown one. The comparison is exact, including case.
    const QString kind = parser.value(driver);
    if (kind != QStringLiteral("simulated") && kind != QStringLiteral("libfprint")) {
        err(QStringLiteral("gatepass-admin reader: --driver simulated|libfprint is needed"));
        return kExitUsage;
    }
    // Starts as true so that leaving out --dpi passes. toInt() sets it to false for text such as
    // "abc" or a number too large for an int.
    bool dpiOk = true;
    const int dpiValue = parser.isSet(dpi) ? parser.value(dpi).toInt(&dpiOk) : 0;
    // Zero is accepted as a dpi, a negative number is not. The window value is compared as text,
    // so "01" or "true" is refused.
    if (!dpiOk || dpiValue < 0 ||
        (parser.isSet(window) && parser.value(window) != QStringLiteral("0") &&
         parser.value(window) != QStringLiteral("1"))) {
        err(QStringLiteral("gatepass-admin reader: --dpi takes a number, --window 0 or 1"));
        return kExitUsage;
    }
    // Runs once the arguments are known to be good and before the settings are loaded, so a usage
    // error never depends on the station's name.
    if (!loadApplicationName())
        return kExitFailed;

    settings::ReaderSettings reader = settings::ReaderSettings::load();
    reader.driver = kind;
    // A relative folder is resolved against the directory this command runs in, because the
    // station may later run in another one. From /srv/gate, "in" is stored as "/srv/gate/in"; an
    // empty value becomes the current directory itself.
    if (parser.isSet(inbox))
        reader.inbox = QDir(parser.value(inbox)).absolutePath();
    if (parser.isSet(fingers))
        reader.fingers = QDir(parser.value(fingers)).absolutePath();
    if (parser.isSet(window))
        reader.window = parser.value(window) == QStringLiteral("1");
    // dpiValue is also 0 when the option is missing, so without this test a run that does not
    // mention --dpi would overwrite the stored resolution with 0.
    if (parser.isSet(dpi))
        reader.dpi = dpiValue;
    // Up to here only the copy in memory has changed; a SettingsError while saving is reported and
    // gives kExitFailed.
    try {
        reader.save();
    } catch (const settings::SettingsError& e) {
        err(QStringLiteral("gatepass-admin reader: %1").arg(e.description()));
        return kExitFailed;
    }
    out(QStringLiteral("gatepass-admin: reader of \"%1\" set to %2").arg(gAppName, kind));
    return kExitOk;
}

} // namespace gp::admin
