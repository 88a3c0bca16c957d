// gatepass-load: the parts of the load and fault run (scripts/load) that need the station's code.
//   prepare    the database (finance tables, enrolled users, audit, rows of yesterday) and the settings
//   station    one station process touching on a schedule, writing its journal
//   yesterday  more rows of yesterday, for another housekeeping race
//   age        the shared users' rows a day older, while the stations run
//   hold       the shared users' rows locked for a while, as a finance application may hold them
//   proxy      a relay in front of the server that goes silent while its control file says "silent"
//   check      the invariants and figures of a finished run
// Exit status: 0 done (check: clean), 1 violations found, 2 bad usage or the run itself failed.
#include "Journal.h"
#include "LoadCheck.h"
#include "LoadDatabase.h"
#include "LoadPeople.h"
#include "LoadStation.h"
#ifndef Q_OS_WIN
#include "SilentLinkProxy.h"
#endif

#include "core/db/DbError.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>

#include <stdexcept>

namespace {

using namespace gp::load;

constexpr int kExitViolations = 1;
constexpr int kExitFailed = 2;

const QCommandLineOption kServer(QStringLiteral("server"), QStringLiteral("SERVER setting, PGSQL:host:port"),
                                 QStringLiteral("server"));
const QCommandLineOption kDatabase(QStringLiteral("db"), QStringLiteral("database name"), QStringLiteral("name"));
const QCommandLineOption kUser(QStringLiteral("uid"), QStringLiteral("login"), QStringLiteral("user"),
                               QStringLiteral("postgres"));
const QCommandLineOption kParam(QStringLiteral("param"), QStringLiteral("branch parameter file"),
                                QStringLiteral("file"));
const QCommandLineOption kStations(QStringLiteral("stations"), QStringLiteral("stations of the run"),
                                   QStringLiteral("n"), QStringLiteral("1"));
const QCommandLineOption kShared(QStringLiteral("shared-users"), QStringLiteral("users every station touches"),
                                 QStringLiteral("k"), QStringLiteral("0"));
const QCommandLineOption kRows(QStringLiteral("rows"), QStringLiteral("rows of yesterday"), QStringLiteral("n"),
                               QStringLiteral("0"));
const QCommandLineOption kMulti(QStringLiteral("multi"), QStringLiteral("the three-database station"));

constexpr char kUsage[] =
    "usage: gatepass-load prepare|station|yesterday|age|hold|proxy|check [options]  (see scripts/load)\n"
    "each command answers --help with its options\n";

// -h/--help of a command: its options on standard output, exit status 0.
struct HelpAsked {
    QString text;
};

// Bad usage raises std::invalid_argument, so it ends with kExitFailed and never looks like violations. Help is
// answered before any option is checked.
void parse(QCommandLineParser& parser, const QStringList& args, const QList<QCommandLineOption>& options,
           const QList<QCommandLineOption>& required)
{
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("show this help and exit"));
    parser.addOption(help);
    parser.addOptions(options);
    const bool parsed = parser.parse(args);
    if (parser.isSet(help))
        throw HelpAsked{parser.helpText()};
    if (!parsed)
        throw std::invalid_argument(parser.errorText().toStdString());
    for (const QCommandLineOption& o : required)
        if (!parser.isSet(o))
            throw std::invalid_argument("--" + o.names().first().toStdString() + " is required");
}

int number(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < 0)
        throw std::invalid_argument("--" + option.names().first().toStdString() + " takes a number");
    return value;
}

LoadPeople people(const QCommandLineParser& parser)
{
    return LoadPeople(std::max(1, number(parser, kStations)), number(parser, kShared));
}

int prepare(const QStringList& args)
{
    QCommandLineParser p;
    parse(p, args, {kServer, kDatabase, kUser, kParam, kStations, kShared, kRows}, {kServer, kDatabase, kParam});
    LoadDatabase::writeStationSettings(p.value(kParam), p.value(kServer), p.value(kDatabase), p.value(kUser));
    LoadDatabase database(p.value(kServer), p.value(kDatabase), p.value(kUser));
    database.create(people(p));
    database.addRowsOfYesterday(number(p, kRows));
    return 0;
}

int yesterday(const QStringList& args)
{
    QCommandLineParser p;
    parse(p, args, {kServer, kDatabase, kUser, kRows}, {kServer, kDatabase});
    LoadDatabase(p.value(kServer), p.value(kDatabase), p.value(kUser)).addRowsOfYesterday(number(p, kRows));
    return 0;
}

int age(const QStringList& args)
{
    QCommandLineParser p;
    parse(p, args, {kServer, kDatabase, kUser, kStations, kShared}, {kServer, kDatabase});
    const int rows = LoadDatabase(p.value(kServer), p.value(kDatabase), p.value(kUser)).ageSharedRows(people(p));
    QTextStream(stdout) << "gatepass-load: " << rows << " rows of shared users made a day older\n";
    return 0;
}

int hold(const QStringList& args)
{
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("how long"), QStringLiteral("s"),
                                     QStringLiteral("8"));
    QCommandLineParser p;
    parse(p, args, {kServer, kDatabase, kUser, kStations, kShared, seconds}, {kServer, kDatabase});
    LoadDatabase(p.value(kServer), p.value(kDatabase), p.value(kUser)).holdSharedRows(people(p), number(p, seconds));
    return 0;
}

#ifndef Q_OS_WIN
// Relays 127.0.0.1:<free port> to --to, writes that port to --port-file, and from then on is silent
// whenever --control holds "silent" (the driver writes it), until it is killed.
int proxy(const QStringList& args)
{
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("server, host:port"), QStringLiteral("address"));
    const QCommandLineOption portFile(QStringLiteral("port-file"), QStringLiteral("where the relay's port goes"),
                                      QStringLiteral("file"));
    const QCommandLineOption control(QStringLiteral("control"), QStringLiteral("file saying \"silent\" or not"),
                                     QStringLiteral("file"));
    QCommandLineParser p;
    parse(p, args, {to, portFile, control}, {to, portFile, control});
    const QString host = p.value(to).section(QLatin1Char(':'), 0, -2);
    bool ok = false;
    const int port = p.value(to).section(QLatin1Char(':'), -1).toInt(&ok);
    if (host.isEmpty() || !ok || port <= 0)
        throw std::invalid_argument("--to takes host:port");
    SilentLinkProxy relay(host, port);
    QSaveFile out(p.value(portFile));
    if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray::number(relay.port())) < 0 || !out.commit())
        throw std::runtime_error("cannot write " + p.value(portFile).toStdString());
    for (;;) {
        QFile state(p.value(control));
        const bool silent = state.open(QIODevice::ReadOnly) && state.readAll().trimmed() == "silent";
        relay.setSilent(silent);
        QThread::msleep(20);
    }
}
#endif

int station(const QStringList& args)
{
    const QCommandLineOption journal(QStringLiteral("journal"), QStringLiteral("journal file"), QStringLiteral("file"));
    const QCommandLineOption go(QStringLiteral("go"), QStringLiteral("file holding the start time"),
                                QStringLiteral("file"));
    const QCommandLineOption index(QStringLiteral("station"), QStringLiteral("this station (1-based)"),
                                   QStringLiteral("i"), QStringLiteral("1"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("touching time"), QStringLiteral("s"),
                                     QStringLiteral("0"));
    const QCommandLineOption period(QStringLiteral("period-ms"), QStringLiteral("touch slot"), QStringLiteral("ms"),
                                    QStringLiteral("200"));
    QCommandLineParser p;
    parse(p, args, {kParam, journal, go, index, kStations, kShared, seconds, period, kMulti}, {kParam, journal, go});
    LoadStation::Options o;
    o.parameterFile = p.value(kParam);
    o.journal = p.value(journal);
    o.goFile = p.value(go);
    o.multi = p.isSet(kMulti);
    o.station = std::max(1, number(p, index));
    o.stations = std::max(o.station, number(p, kStations));
    o.sharedUsers = number(p, kShared);
    o.seconds = number(p, seconds);
    o.periodMs = number(p, period);
    return LoadStation(o).run() == 0 ? 0 : kExitFailed;
}

int check(const QStringList& args)
{
    const QCommandLineOption run(QStringLiteral("run"), QStringLiteral("folder of the run's journals"),
                                 QStringLiteral("dir"));
    const QCommandLineOption tolerate(QStringLiteral("tolerate-violations"),
                                      QStringLiteral("report violations, exit 0 all the same"));
    QCommandLineParser p;
    parse(p, args, {kServer, kDatabase, kUser, run, kMulti, tolerate}, {kServer, kDatabase, run});
    LoadDatabase database(p.value(kServer), p.value(kDatabase), p.value(kUser));
    LoadCheck checker(database.db(), p.value(run), p.isSet(kMulti));
    QTextStream out(stdout);
    const int violations = checker.report(out);
    out.flush();
    if (checker.harnessFailed()) {
        QTextStream(stderr) << "gatepass-load: a station made no touch; the run itself failed\n";
        return kExitFailed;
    }
    return violations > 0 && !p.isSet(tolerate) ? kExitViolations : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The station screen needs a display; the run needs none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gatepass-load"));
    QStringList args = QApplication::arguments();
    const QString command = args.size() > 1 ? args.takeAt(1) : QString();
    if (command == QStringLiteral("--help") || command == QStringLiteral("-h") || command == QStringLiteral("help")) {
        QTextStream(stdout) << kUsage;
        return 0;
    }
    const std::map<QString, int (*)(const QStringList&)> commands = {
        {QStringLiteral("prepare"), prepare},
        {QStringLiteral("station"), station},
        {QStringLiteral("yesterday"), yesterday},
        {QStringLiteral("age"), age},
        {QStringLiteral("hold"), hold},
        {QStringLiteral("check"), check},
#ifndef Q_OS_WIN
        // The relay uses POSIX sockets; the load run is a Linux one.
        {QStringLiteral("proxy"), proxy},
#endif
    };
    const auto it = commands.find(command);
    if (it == commands.end()) {
        QTextStream(stderr) << kUsage;
        return kExitFailed;
    }
    try {
        return it->second(args);
    } catch (const HelpAsked& help) {
        // Qt's help names the program only; the command belongs in its usage line.
        QString text = help.text;
        text.replace(QStringLiteral("Usage: ") + args.constFirst(), QStringLiteral("Usage: gatepass-load ") + command);
        QTextStream(stdout) << text;
        return 0;
    } catch (const gp::db::DbError& e) {
        QTextStream(stderr) << "gatepass-load " << command << ": " << e.description() << "\n";
    } catch (const std::exception& e) {
        QTextStream(stderr) << "gatepass-load " << command << ": " << e.what() << "\n";
    }
    return kExitFailed;
}
