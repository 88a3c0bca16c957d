// gatepass-multi: the key station that works in one of three finance databases chosen on screen.
// It carries the setup screen and the station only; administration stays with gatepass.
#include "core/Startup.h"
#include "station/multi/MultiEdition.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gatepass-multi"));
    return gp::core::mdlMAIN(gp::multi::edition());
}
