/*
 * Turns Enter into other actions through two event filters: one swallows it on a single widget and
 * sends that widget a Tab, the other sits on a screen and clicks the push button that has the
 * focus. sendKeyTo makes the key events for the first filter and for sendTab and sendLeft,
 * delivering them at once or through the event queue.
 */
#include "ui/EnterAsTab.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace gp::ui {
namespace {

void sendKeyTo(QWidget* target, int key, bool post)
{
    if (!target)
        return;
    auto press = new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier);
    auto release = new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier);
    // Qt's queue owns posted events and deletes them after delivery; sent ones remain ours and are
    // deleted here.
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

bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Sees the Enter that a focused button of the screen left unused (a button that is not auto-default ignores it,
// and the key travels on to the screen).
class ButtonEnterFilter : public QObject
{
public:
    explicit ButtonEnterFilter(QWidget* screen) : QObject(screen), m_screen(screen) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_screen || !isEnter(event))
            return QObject::eventFilter(watched, event);
        auto* button = qobject_cast<QPushButton*>(m_screen->focusWidget());
        if (!button || !button->isEnabled() || !button->isVisible())
            return QObject::eventFilter(watched, event);
        button->click();
        return true;
    }

private:
    QWidget* m_screen;
};

} // namespace

void pressFocusedButtonOnEnter(QWidget* screen)
{
    if (screen)
        screen->installEventFilter(new ButtonEnterFilter(screen));
}

void EnterAsTab::install(QWidget* widget)
{
    if (!widget)
        return;
    widget->installEventFilter(new EnterAsTab(widget));
}

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event)
{
    // Qt offers a key as ShortcutOverride before it sends the KeyPress. Both are consumed, but the
    // Tab goes out only on the KeyPress, so one Enter does not move two fields.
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
    // The Tab passes through this same filter and is let through, since it is not Enter.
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
    // Posted, so the Left arrives only once control is back in the event loop, after the caller's
    // own handling.
    sendKeyTo(QApplication::focusWidget(), Qt::Key_Left, true);
}

} // namespace gp::ui
