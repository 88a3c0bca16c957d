// gatepass-multi: the key station that works in one of three finance databases chosen on screen.
// It carries the setup screen and the station only; administration stays with gatepass.
#include "core/Startup.h"
#include "fingerprint/readers/window/SimulatedReaderWindow.h"
#include "station/multi/MultiEdition.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("gatepass-multi"));
    gp::readers::SimulatedReaderWindow::install();
    return gp::core::mdlMAIN(gp::multi::edition());
}
