#pragma once
// Every message box of the system goes through here. In the program it shows a real modal
// QMessageBox. In tests (setTestMode(true), or as soon as an answer is queued) nothing is
// shown and nothing blocks: each call takes the next queued answer (or the default button
// when the queue is empty) and is recorded in shown().
//
//   MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
//   ... code under test ...
//   ASSERT_EQ(MessageBox::shown().size(), 1);
//   EXPECT_EQ(MessageBox::shown()[0].text, "This will update the windows registry.");

#include <QList>
#include <QString>

class QWidget;

namespace gp::ui {

class MessageBox
{
public:
    enum class Icon { None, Information, Exclamation, Question, Critical };
    enum class Buttons { Ok, OkCancel, YesNo };
    // Default: the box's first button (OK or Yes) when used as a default button.
    enum class Answer { Default, Ok, Cancel, Yes, No };

    struct Shown {
        QString title;
        QString text;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        Answer defaultButton = Answer::Default;
        Answer answer = Answer::Default;
    };

    // Shows the box and returns the button pressed (never Default). `defaultButton` Default
    // means the first button (OK or Yes); Esc or the close box answers Cancel / No. An empty title shows the program's
    // name, so a box is never untitled.
    static Answer show(QWidget* parent, const QString& title, const QString& text, Icon icon = Icon::None,
                       Buttons buttons = Buttons::Ok, Answer defaultButton = Answer::Default);
    // Text only, OK button, default title.
    static Answer show(const QString& text, Icon icon = Icon::None);

    // --- test seam ---
    static void setTestMode(bool on);
    static bool testMode();
    static void setNextAnswer(Answer answer);
    static QList<Shown> shown();
    // Clears the log and the queued answers.
    static void reset();
};

} // namespace gp::ui
