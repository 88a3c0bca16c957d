#pragma once
// Message boxes and modal screens during a test. The test main() already puts MessageBox in
// test mode, so no box ever blocks; MessageCapture starts and ends a test with an empty log.
//
//   gp::test::MessageCapture boxes;
//   boxes.answer(gp::ui::MessageBox::Answer::Cancel);   // the next box answers Cancel
//   ... code under test ...
//   EXPECT_EQ(boxes.texts(), QStringList{"This will update the windows registry."});
//
//   gp::test::ModalCapture modals([](QDialog* d) { /* drive d */ return QDialog::Accepted; });
//   ... EXPECT_EQ(modals.opened(), QStringList{"formACCESS"});   // objectNames in order

#include "core/settings/StationSettings.h"
#include "ui/MessageBox.h"
#include "ui/ModalOpener.h"

#include <QStringList>
#include <functional>

class QDialog;

namespace gp::test {

class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    void answer(ui::MessageBox::Answer next);
    QList<ui::MessageBox::Shown> shown() const;
    QStringList texts() const;
    // The last box shown (a default Shown when none was).
    ui::MessageBox::Shown last() const;
};

class ModalCapture
{
public:
    // `drive` runs instead of each dialog's exec(); by default the dialog is rejected.
    explicit ModalCapture(std::function<int(QDialog*)> drive = {});
    ~ModalCapture();
    QStringList opened() const { return m_opened; }

private:
    QStringList m_opened;
    std::function<int(QDialog*)> m_drive;
};

// Runs the dialog's real exec(), as the program does, and calls `drive` inside it once the dialog is the active
// window (so the screen that opened it has lost the focus, as it does for the operator). Returns exec()'s result.
int execActive(QDialog* dialog, std::function<void(QDialog*)> drive);

// Opens gConn as the screens do: a failure shows openConnection's message (title "Error",
// critical). Returns whether gConn is open.
bool openConnectionShowingFailure(const settings::StationSettings& settings);

} // namespace gp::test
