#include "tests/support/ModalWatchdog.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace gp::test {
namespace {

int& limit()
{
    static int ms = 10000;
    return ms;
}

struct Watch {
    QPointer<QWidget> seen;
    QElapsedTimer since;
};

} // namespace

void setModalWatchdogLimit(int ms)
{
    limit() = ms;
}

int modalWatchdogLimit()
{
    return limit();
}

void installModalWatchdog()
{
    auto* timer = new QTimer(qApp);
    auto watch = std::make_shared<Watch>();
    QObject::connect(timer, &QTimer::timeout, qApp, [watch] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != watch->seen.data()) {
            watch->seen = modal;
            watch->since.start();
            return;
        }
        if (!modal || watch->since.elapsed() < limit())
            return;
        ADD_FAILURE() << "modal window '" << modal->objectName().toStdString() << "' ("
                      << modal->metaObject()->className() << ") waited for input for " << limit()
                      << " ms; drive it through a ModalOpener handler";
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        watch->since.start();
    });
    timer->start(50);
}

} // namespace gp::test
