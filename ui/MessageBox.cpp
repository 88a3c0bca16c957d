/*
 * Runs a message box or, in test mode, answers it from a queue. The public show fills in a Shown
 * record, gets its answer from runDialog or from the queue, and appends the record to the log in
 * both modes. The settings, queue and log live in one State shared by the whole program, so what
 * one test leaves there is seen by the next until reset is called.
 */
#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>

namespace gp::ui {
namespace {

using Answer = MessageBox::Answer;
using Buttons = MessageBox::Buttons;
using Icon = MessageBox::Icon;

struct State {
    bool testMode = false;
    QQueue<Answer> answers;
    QList<MessageBox::Shown> log;
};

State& state()
{
    // Built on the first call, so it is ready even for static initialisers elsewhere.
    static State s;
    return s;
}

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

Answer firstAnswer(Buttons buttons)
{
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

Answer secondAnswer(Buttons buttons)
{
    return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
}

Answer runDialog(QWidget* parent, const MessageBox::Shown& box)
{
    QMessageBox dialog(parent);
    dialog.setWindowTitle(box.title);
    dialog.setText(box.text);
    dialog.setIcon(qtIcon(box.icon));
    QPushButton* first = dialog.addButton(box.buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::Ok);
    QPushButton* second = nullptr;
    if (box.buttons == Buttons::YesNo)
        second = dialog.addButton(QMessageBox::No);
    else if (box.buttons == Buttons::OkCancel)
        second = dialog.addButton(QMessageBox::Cancel);
    // A default that is not the second button falls back to the first: No on an OkCancel box makes
    // OK the default.
    if (second) {
        dialog.setEscapeButton(second);
        dialog.setDefaultButton(box.defaultButton == secondAnswer(box.buttons) ? second : first);
    } else {
        dialog.setEscapeButton(first);
        dialog.setDefaultButton(first);
    }
    dialog.exec();
    // Whatever is not the first button counts as the second, so Esc on a YesNo box gives No; a box
    // with OK alone can only answer Ok.
    if (second && dialog.clickedButton() != first)
        return secondAnswer(box.buttons);
    return firstAnswer(box.buttons);
}

} // namespace

Answer MessageBox::show(QWidget* parent, const QString& title, const QString& text, Icon icon, Buttons buttons,
                        Answer defaultButton)
{
    Shown box;
    box.title = title.isEmpty() ? QCoreApplication::applicationName() : title;
    box.text = text;
    box.icon = icon;
    box.buttons = buttons;
    // Resolved before the answer is chosen, so the log shows a real button and an empty queue can
    // return it: YesNo with Default gives Yes.
    box.defaultButton = defaultButton == Answer::Default ? firstAnswer(buttons) : defaultButton;
    State& s = state();
    if (s.testMode)
        box.answer = s.answers.isEmpty() ? box.defaultButton : s.answers.dequeue();
    else
        box.answer = runDialog(parent, box);
    // Logged after the answer is known, so a box opened while this one is up comes earlier in the
    // log.
    s.log.append(box);
    return box.answer;
}

Answer MessageBox::show(const QString& text, Icon icon)
{
    return show(nullptr, QString(), text, icon);
}

void MessageBox::setTestMode(bool on)
{
    state().testMode = on;
}

bool MessageBox::testMode()
{
    return state().testMode;
}

void MessageBox::setNextAnswer(Answer answer)
{
    state().testMode = true;
    state().answers.enqueue(answer);
}

QList<MessageBox::Shown> MessageBox::shown()
{
    return state().log;
}

void MessageBox::reset()
{
    // Test mode is left as it is; only setTestMode(false) brings real dialogs back.
    state().answers.clear();
    state().log.clear();
}

} // namespace gp::ui
