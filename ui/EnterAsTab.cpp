#include "ui/EnterAsTab.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace gp::ui {
namespace {

void sendKeyTo(QWidget* target, int key, bool post)
{
    if (!target)
        return;
    auto press = new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier);
    auto release = new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier);
    if (post) {
        QCoreApplication::postEvent(target, press);
        QCoreApplication::postEvent(target, release);
    } else {
        QCoreApplication::sendEvent(target, press);
        QCoreApplication::sendEvent(target, release);
        delete press;
        delete release;
    }
}

} // namespace

void EnterAsTab::install(QWidget* widget)
{
    if (!widget)
        return;
    widget->installEventFilter(new EnterAsTab(widget));
}

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim the key so no shortcut or default button sees it.
        event->accept();
        return true;
    }
    if (auto* widget = qobject_cast<QWidget*>(watched))
        sendKeyTo(widget, Qt::Key_Tab, false);
    return true;
}

void sendTab()
{
    sendKeyTo(QApplication::focusWidget(), Qt::Key_Tab, false);
}

void sendLeft()
{
    sendKeyTo(QApplication::focusWidget(), Qt::Key_Left, true);
}

} // namespace gp::ui
