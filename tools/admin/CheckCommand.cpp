// gatepass-admin check: what a station needs, one line each, so that an IT person sees what is wrong
// before the branch opens. The tables and columns are the list start-up tests (StationSchema.h).
#include "AdminCommon.h"

#include "core/Globals.h"
#include "core/db/Connection.h"
#include "core/db/DbError.h"
#include "core/db/Dialect.h"
#include "core/db/Query.h"
#include "core/db/ServerDate.h"
#include "core/db/StationSchema.h"
#include "core/settings/BranchParameterFile.h"
#include "core/settings/SettingsError.h"
#include "core/settings/StationSettings.h"
#include "fingerprint/readers/ReaderBackendFactory.h"
#include "fingerprint/readers/ReaderError.h"
#include "util/Log.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <cstdlib>

namespace gp::admin {
namespace {

// More than this between the station's clock and the server's is reported: keys and visits are stamped
// with the server's time, and a wrong clock on either side is a sign of a machine that needs looking at.
constexpr qint64 kClockToleranceSeconds = 300;

// Prints each finding at once and counts the failed ones; checkCommand hands one Report to its
// checks and takes the exit status from failures. Something worth a word that is no failure goes
// through line with ok true and leaves the count alone.
struct Report {
    int failures = 0;
    void line(bool ok, const QString& what, const QString& detail)
    {
        if (!ok)
            ++failures;
        // The three-argument arg fills its places in one pass, so a path or a driver message that
        // happens to contain %1 is printed as it stands; chained single calls would substitute
        // into it. The two blanks after "ok" make it as wide as "FAIL", which keeps the lines
        // aligned.
        out(QStringLiteral("%1 %2: %3").arg(ok ? QStringLiteral("ok  ") : QStringLiteral("FAIL"), what, detail));
    }
};

// Asks missingSchema once for the whole station schema and then sorts its flat list back to the
// tables. The matching rests on the wording of the entries, "table NAME" and "column NAME.COLUMN":
// were that wording changed, the entries would go unrecognised here and their tables be reported
// as complete.
void checkTables(Report& report)
{
    QStringList missing;
    try {
        missing = db::missingSchema(db::stationSchema());
    } catch (const db::DbError& e) {
        // Without the list nothing can be said about single tables, so one failure stands for them
        // all; the caller goes on with its other checks.
        report.line(false, QStringLiteral("tables"), QStringLiteral("could not be read: ") + e.description());
        return;
    }
    for (const db::TableUse& use : db::stationSchema()) {
        const bool tableMissing = missing.contains(QStringLiteral("table ") + use.table);
        QStringList columns;
        // The dot in the prefix keeps a table from claiming the columns of another whose name
        // merely begins the same. For TBLAO, "column TBLAO.kdao" matches and yields kdao, while
        // "column TBLAOX.kdao" does not match.
        for (const QString& item : missing)
            if (item.startsWith(QStringLiteral("column %1.").arg(use.table)))
                columns << item.mid(item.indexOf(u'.') + 1);
        // A gap that start-up fills is no failure, so this case has to come before the plain
        // missing table. It covers an absent table, or password as the sole missing column: a list
        // of password and one more column is not equal to it and falls through to the failure that
        // names both.
        if (use.createdByStation && (tableMissing || columns == QStringList{QStringLiteral("password")})) {
            report.line(true, QStringLiteral("table ") + use.table,
                        tableMissing ? QStringLiteral("missing; gatepass creates it at start-up")
                                     : QStringLiteral("gatepass adds column password at start-up"));
        } else if (tableMissing) {
            report.line(false, QStringLiteral("table ") + use.table, QStringLiteral("missing"));
        } else if (!columns.isEmpty()) {
            report.line(false, QStringLiteral("table ") + use.table,
                        QStringLiteral("lacks column %1").arg(columns.join(QStringLiteral(", "))));
        } else {
            report.line(true, QStringLiteral("table ") + use.table,
                        QStringLiteral("%1 columns used, all present").arg(use.columns.size()));
        }
    }
}

// gatepass-multi's second and third databases: the tables of issuing it does not create itself.
void checkOtherDatabases(Report& report)
{
    const settings::StationSettings stored = settings::readStationSettings(settings::Databases::Three);
    // Index 0 is the station's first database, which checkTables covers. The other two are
    // optional: a blank name means not configured, and is passed over without a line.
    for (int index = 1; index < 3; ++index) {
        const QString database = stored.databases().at(index);
        if (database.isEmpty())
            continue;
        const QString key = settings::databaseSettingName(index);
        const QString connection = QStringLiteral("check-") + key;
        const QString what = QStringLiteral("database %1 (%2, gatepass-multi)").arg(database, key);
        try {
            // The handle lives inside the try block on purpose. Qt wants no QSqlDatabase object
            // left on a connection when removeDatabase is called below, and moving db out of the
            // block would break that.
            const QSqlDatabase db = db::openDatabase(connection, stored.server, database, stored.user, stored.password);
            const QStringList missing = db::missingSchema(db::schemaOf(true), db);
            report.line(missing.isEmpty(), what,
                        missing.isEmpty() ? QStringLiteral("the tables of issuing are present")
                                          : QStringLiteral("lacks ") + missing.join(QStringLiteral(", ")));
        } catch (const db::DbError& e) {
            report.line(false, what, QStringLiteral("connection failed: ") + e.description());
        }
        // Reached after success and failure alike. The false stops database() from opening the
        // connection again just to close it.
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
    }
}

// "UTC+07:00" for an offset in seconds.
QString zoneName(int offsetSeconds)
{
    // The sign comes from the offset and the digits from its absolute value, so no minus gets into
    // the two fields. 25200 s is 420 minutes and gives UTC+07:00; -12600 s is 210 minutes and
    // gives UTC-03:30.
    const int minutes = std::abs(offsetSeconds) / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(QLatin1Char(offsetSeconds < 0 ? '-' : '+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The clocks are compared as instants: a server in another time zone than the station's has the
// same clock, and the times the station writes are the server's own in either case.
void checkClock(Report& report)
{
    try {
        // Two readings are taken: the server's wall clock here and its UTC time below. The UTC
        // time alone measures the difference between the clocks; the two together show the
        // server's time zone.
        const QDateTime server = mdlUTILS::serverDate();
        const db::Dialect& dialect = db::dialect();
        QSqlQuery query = db::execute(dialect.serverUtcClockQuery());
        // An empty result and a value that does not convert both end as an invalid QDateTime, and
        // so in the one throw below, which this method's own handler turns into a failed line.
        const QDateTime utcFields = query.next() ? dialect.toDateTime(query.value(0)) : QDateTime();
        if (!utcFields.isValid())
            throw db::DbError(QStringLiteral("Tanggal server tidak terbaca"), dialect.serverUtcClockQuery());
        // Just the date and time fields are taken over and marked as UTC. Read as local time
        // instead, they would shift the difference by the station's offset, 25200 s at UTC+07:00.
        const QDateTime serverUtc(utcFields.date(), utcFields.time(), Qt::UTC);
        const QDateTime station = QDateTime::currentDateTime();
        // Positive when the server is later, so the station is behind. With the server at 03:00:00
        // UTC and the station at 10:00:10 in UTC+07:00 the result is -10: the station is 10 s
        // ahead, within the tolerance.
        const qint64 difference = station.secsTo(serverUtc);
        // The server's zone to the quarter hour, the finest step of any zone's offset.
        const int serverOffset =
            qRound(static_cast<double>(serverUtc.secsTo(QDateTime(server.date(), server.time(), Qt::UTC))) / 900.0) *
            900;
        // The rounding above also absorbs the moment between the two readings: 10:00:00 on the
        // wall and then 03:00:01 UTC are 25199 s apart, which rounds to 28 quarter hours, 25200 s.
        // A zone that differs from the station's is mentioned but does not fail the check.
        QString zones;
        if (serverOffset != station.offsetFromUtc())
            zones = QStringLiteral("; server's time zone %1, station's %2: the times written are the server's")
                        .arg(zoneName(serverOffset), zoneName(station.offsetFromUtc()));
        report.line(std::llabs(difference) <= kClockToleranceSeconds, QStringLiteral("clock"),
                    QStringLiteral("server %1, station %2 s %3 (tolerance %4 s)%5")
                        .arg(server.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                        .arg(std::llabs(difference))
                        .arg(difference >= 0 ? QStringLiteral("behind") : QStringLiteral("ahead"))
                        .arg(kClockToleranceSeconds)
                        .arg(zones));
    } catch (const db::DbError& e) {
        report.line(false, QStringLiteral("clock"), QStringLiteral("server time unreadable: ") + e.description());
    }
}

void checkReader(Report& report)
{
    const settings::ReaderSettings settings = settings::ReaderSettings::load();
    const QString driver =
        settings.driver.isEmpty() ? QStringLiteral("(not set: libfprint when a reader is present)") : settings.driver;
    try {
        std::unique_ptr<readers::ReaderBackend> backend = readers::createReaderBackend(settings);
        // A simulated reader has no device to wait for, so it passes without the search in
        // attachedReaders.
        if (backend->kind() == QStringLiteral("simulated")) {
            report.line(true, QStringLiteral("reader"),
                        QStringLiteral("simulated%1")
                            .arg(settings.inbox.isEmpty() ? QString() : QStringLiteral(", inbox ") + settings.inbox));
            return;
        }
        const QStringList found = attachedReaders(*backend);
        report.line(!found.isEmpty(), QStringLiteral("reader"),
                    found.isEmpty() ? QStringLiteral("driver %1: no reader the station can open (gatepass-admin reader "
                                                     "--list; fprintd may hold it)")
                                          .arg(driver)
                                    : QStringLiteral("driver %1: %2").arg(driver, found.join(QStringLiteral(", "))));
    } catch (const readers::ReaderError& e) {
        report.line(false, QStringLiteral("reader"), QStringLiteral("driver %1: %2").arg(driver, e.description()));
    }
}

} // namespace

// Spends the whole of waitMs in the event loop, even when a reader opens sooner, because the timer
// alone ends it. The result is text, not pointers, so it may outlive the backend; it is empty when
// no reader was listed by then.
QStringList attachedReaders(readers::ReaderBackend& backend, int waitMs)
{
    // libfprint opens the readers it found asynchronously; they are listed once open.
    QEventLoop loop;
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.exec();
    QStringList found;
    for (const readers::Reader* reader : backend.readers())
        found << QStringLiteral("%1 (%2)").arg(reader->name(), reader->serNum());
    return found;
}

// Goes from what the rest depends on to what stands alone. An unreadable branch file, incomplete
// settings or a failed connection end the run early, since the database checks could not work; the
// checks after that each report and let the next one run, so a single run shows their problems
// together.
int checkCommand(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Checks the branch file, the settings, the connection, every table and column the station "
                       "uses, the reader and the clocks of station and server, one line each. Exit status 1 when "
                       "a check fails."));
    if (const std::optional<int> done = parseCommandLine(parser, args, kCheckUsage))
        return *done;
    Report report;
    const QString path = branchParameterFile();
    if (!settings::branchParameterFileExists(path)) {
        report.line(false, QStringLiteral("branch file"), path + QStringLiteral(" is missing"));
        return kExitFailed;
    }
    try {
        gAppName = settings::readBranchParameterLine(path);
    } catch (const settings::SettingsError& e) {
        report.line(false, QStringLiteral("branch file"), e.description());
        return kExitFailed;
    }
    log::setStation(gAppName);
    // A blank branch name counts as a failure but does not end the run, unlike a file that is
    // missing or cannot be read.
    report.line(!gAppName.trimmed().isEmpty(), QStringLiteral("branch file"),
                QStringLiteral("%1, branch \"%2\"").arg(path, gAppName));

    const bool complete = settings::isSetUp();
    const settings::StationSettings stored = settings::readStationSettings(settings::Databases::One);
    report.line(complete, QStringLiteral("settings"),
                complete
                    ? QStringLiteral("server %1, database %2, user %3").arg(stored.server, stored.database, stored.user)
                    : QStringLiteral("incomplete: gatepass-admin setup, or the station's setup screen"));
    if (!complete)
        return kExitFailed;
    if (!connectLikeStation()) {
        report.line(false, QStringLiteral("connection"), QStringLiteral("failed (above)"));
        // The reader needs no database, so it is still checked here and both problems show in one
        // run.
        checkReader(report);
        return kExitFailed;
    }
    report.line(true, QStringLiteral("connection"), QStringLiteral("open (%1)").arg(gConn().driverName()));
    checkTables(report);
    checkOtherDatabases(report);
    checkReader(report);
    checkClock(report);
    return report.failures == 0 ? kExitOk : kExitFailed;
}

} // namespace gp::admin
