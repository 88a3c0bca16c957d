#pragma once
// Moving the focus from code as a "{TAB}" or "{LEFT}" keystroke would: Enter completes a field and
// goes on to the next, so that a form is filled from the keyboard alone.
//
// EnterAsTab::install(widget): Enter / Return pressed in that widget moves the focus to the
// next control in tab order and is consumed, so a QDialog does not press its default button.
// Install it on each text box that should behave so (not on buttons or the grid; for buttons see
// pressFocusedButtonOnEnter).

#include <QObject>

class QWidget;

namespace gp::ui {

class EnterAsTab : public QObject
{
    Q_OBJECT
public:
    // Installs one shared filter on `widget` (owned by the widget).
    static void install(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterAsTab(QObject* parent) : QObject(parent) {}
};

// Enter / Return on a focused push button of `screen` presses it, as Space does. The screens' buttons are not
// auto-default: a default button would take the Enter of every control that has no use of its own for it. Install
// once per screen; it covers the buttons added later too.
void pressFocusedButtonOnEnter(QWidget* screen);

// "{TAB}": a Tab key press to the focused widget (the next control takes the focus).
void sendTab();
// "{LEFT}": a Left key press and release posted to the focused widget.
void sendLeft();

} // namespace gp::ui
