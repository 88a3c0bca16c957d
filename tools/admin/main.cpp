// gatepass-admin: station administration from the command line.
//   gatepass-admin demo-db [--folder DIR] [--name NAME] [--fingers DIR] [--yes]
//   gatepass-admin setup --server S --db D [--db2 D2 --db3 D3] --uid U --pwd P|- [--yes]
//   gatepass-admin reader --driver simulated|libfprint [--inbox DIR] [--fingers DIR] [--window 0|1] [--dpi N]
#include "AdminCommon.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gatepass-admin"));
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
    const QString usage = QStringLiteral("usage: %1\n       %2\n       %3\n"
                                         "each command answers --help with its options")
                              .arg(QLatin1String(gp::admin::kDemoDbUsage), QLatin1String(gp::admin::kSetupUsage),
                                   QLatin1String(gp::admin::kReaderUsage));
    if (command == QStringLiteral("--help") || command == QStringLiteral("-h")) {
        gp::admin::out(usage);
        return gp::admin::kExitOk;
    }
    gp::admin::err(usage);
    return gp::admin::kExitUsage;
}
