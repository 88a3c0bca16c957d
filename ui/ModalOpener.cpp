#include "ui/ModalOpener.h"

#include <QDialog>

namespace gp::ui {
namespace {

ModalOpener::Handler& handler()
{
    static ModalOpener::Handler h;
    return h;
}

} // namespace

int ModalOpener::exec(QDialog* dialog)
{
    if (handler()) {
        // Copy: a handler may replace itself while a nested screen runs.
        const Handler current = handler();
        return current(dialog);
    }
    return dialog->exec();
}

void ModalOpener::setHandler(Handler h)
{
    handler() = std::move(h);
}

void ModalOpener::resetHandler()
{
    handler() = nullptr;
}

} // namespace gp::ui
