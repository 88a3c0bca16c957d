// gatepass-admin: station administration from the command line.
//   gatepass-admin demo-db [--folder DIR] [--name NAME] [--fingers DIR] [--yes]
//   gatepass-admin setup --server S --db D [--db2 D2 --db3 D3] --uid U --pwd P|- [--yes]
//   gatepass-admin reader --driver simulated|libfprint [--inbox DIR] [--fingers DIR] [--window 0|1] [--dpi N] | --list
//   gatepass-admin enrol --user NAME|--ao KODE [--images A B C D]
//   gatepass-admin check
//   gatepass-admin options [--set KEY=VALUE]... [--reset KEY]...
//   gatepass-admin autostart --on [--multi]|--off
#include "AdminCommon.h"
#include "util/Log.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gatepass-admin"));
    gp::log::install(QStringLiteral("gatepass-admin"));
    QStringList args = QCoreApplication::arguments();
    const QString command = args.size() > 1 ? args.at(1) : QString();
    if (args.size() > 1)
        args.removeAt(1);

    if (command == QStringLiteral("demo-db"))
        return gp::admin::demoDbCommand(args);
    if (command == QStringLiteral("setup"))
        return gp::admin::setupCommand(args);
    if (command == QStringLiteral("reader"))
        return gp::admin::readerCommand(args);
    if (command == QStringLiteral("enrol"))
        return gp::admin::enrolCommand(args);
    if (command == QStringLiteral("check"))
        return gp::admin::checkCommand(args);
    if (command == QStringLiteral("options"))
        return gp::admin::optionsCommand(args);
    if (command == QStringLiteral("autostart"))
        return gp::admin::autostartCommand(args);
    QString usage = QStringLiteral("usage: ");
    for (const char* synopsis :
         {gp::admin::kDemoDbUsage, gp::admin::kSetupUsage, gp::admin::kReaderUsage, gp::admin::kEnrolUsage,
          gp::admin::kCheckUsage, gp::admin::kOptionsUsage, gp::admin::kAutostartUsage})
        usage += QLatin1String(synopsis) + QStringLiteral("\n       ");
    usage = usage.trimmed() + QStringLiteral("\neach command answers --help with its options");
    if (command == QStringLiteral("--help") || command == QStringLiteral("-h")) {
        gp::admin::out(usage);
        return gp::admin::kExitOk;
    }
    gp::admin::err(usage);
    return gp::admin::kExitUsage;
}
