/*
 * Checks the UI helpers that stand between screens and Qt: message boxes and modal dialogs that
 * code can answer, Enter acting as a focus move, posted keystrokes, and the grid with its header
 * row. The answering works through global state, so the capture objects live only as long as the
 * block that needs them, and settings changed by hand are put back before the test ends. Where a
 * real dialog must run, a zero timer is queued first, because the call that opens the dialog
 * returns only after something closes it. Focus and mouse tests show their window and wait for it
 * before they send input.
 */
#include "tests/support/ModalWatchdog.h"
#include "tests/support/UiCapture.h"
#include "ui/EnterAsTab.h"
#include "ui/FlexGrid.h"
#include "ui/MessageBox.h"
#include "ui/ModalOpener.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using gp::ui::MessageBox;

TEST(MessageBoxSeam, QueuedAnswersAndLog)
{
    gp::test::MessageCapture boxes;
    // The queued Cancel differs from the default Ok recorded for this first box, so getting Cancel
    // back proves that the queue goes before the default.
    boxes.answer(MessageBox::Answer::Cancel);
    EXPECT_EQ(MessageBox::show(nullptr, "Setup", "This will update the windows registry.",
                               MessageBox::Icon::Exclamation, MessageBox::Buttons::OkCancel),
              MessageBox::Answer::Cancel);
    // Queue empty: the default button answers.
    EXPECT_EQ(MessageBox::show(nullptr, "Setup", "This will clear the windows registry.", MessageBox::Icon::Critical,
                               MessageBox::Buttons::OkCancel, MessageBox::Answer::Cancel),
              MessageBox::Answer::Cancel);
    // No default is named here, so the first button of the pair answers: Yes for YesNo, as Ok does
    // for OkCancel in the first box.
    EXPECT_EQ(MessageBox::show(nullptr, "Info", "Hapus?", MessageBox::Icon::Question, MessageBox::Buttons::YesNo),
              MessageBox::Answer::Yes);
    EXPECT_EQ(MessageBox::show("Application is not setup. Cant run."), MessageBox::Answer::Ok);

    const auto shown = boxes.shown();
    // An assertion that stops the test, since the lines below index up to shown[3].
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].title, QStringLiteral("Setup"));
    EXPECT_EQ(shown[0].icon, MessageBox::Icon::Exclamation);
    EXPECT_EQ(shown[0].defaultButton, MessageBox::Answer::Ok);
    EXPECT_EQ(shown[1].defaultButton, MessageBox::Answer::Cancel);
    EXPECT_EQ(shown[2].buttons, MessageBox::Buttons::YesNo);
    EXPECT_EQ(shown[3].title, QCoreApplication::applicationName()) << "default title";
    EXPECT_EQ(shown[3].icon, MessageBox::Icon::None);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Application is not setup. Cant run."));
}

TEST(MessageBoxSeam, RealBoxCarriesTitleIconButtonsAndDefault)
{
    gp::test::MessageCapture boxes;
    // With test mode off, show() opens a real QMessageBox and blocks in its event loop.
    MessageBox::setTestMode(false);
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
    bool cancelIsDefault = false;
    // Queued before show() and run inside the box's own event loop, the only time when the box is
    // the active modal widget. The values are copied out here because the box is gone once show()
    // returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        icon = box->icon();
        buttonCount = int(box->buttons().size());
        cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
        // Ok is clicked although Cancel is the default, so the answer must come from the button
        // pressed and not from the default.
        box->button(QMessageBox::Ok)->click();
    });
    const auto answer =
        MessageBox::show(nullptr, "Setup", "This will clear the windows registry.", MessageBox::Icon::Critical,
                         MessageBox::Buttons::OkCancel, MessageBox::Answer::Cancel);
    MessageBox::setTestMode(true);
    EXPECT_EQ(answer, MessageBox::Answer::Ok);
    EXPECT_EQ(title, QStringLiteral("Setup"));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttonCount, 2);
    EXPECT_TRUE(cancelIsDefault);
}

TEST(ModalOpenerSeam, HandlerReplacesExecAndResetRestoresIt)
{
    QDialog dialog;
    dialog.setObjectName("formACCESS");
    {
        // The handler's return value becomes the result of exec() without an event loop. It lasts
        // until the end of this block, which is why the second exec() below reaches the real
        // dialog.
        gp::test::ModalCapture modals([](QDialog*) { return int(QDialog::Accepted); });
        EXPECT_EQ(gp::ui::ModalOpener::exec(&dialog), QDialog::Accepted);
        EXPECT_EQ(modals.opened(), QStringList{"formACCESS"});
    }
    // 7 is neither Rejected (0) nor Accepted (1), so it can only have come from done() inside the
    // real event loop.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(7); });
    EXPECT_EQ(gp::ui::ModalOpener::exec(&dialog), 7) << "the real exec() ran";
}

namespace {

// A dialog with two text fields and a default button. The dialog must stay the first member:
// members are initialised in order of declaration, and the widgets take it as their parent, which
// also deletes them.
struct TwoFields {
    QDialog dialog;
    QLineEdit* first = new QLineEdit(&dialog);
    QLineEdit* second = new QLineEdit(&dialog);
    QPushButton* ok = new QPushButton("OK", &dialog);
    bool accepted = false;
    TwoFields()
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(ok);
        // A default button makes Enter in a line edit accept the dialog, which is the behaviour
        // the filter has to suppress.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(&dialog, &QDialog::accepted, [this] { accepted = true; });
        dialog.show();
        dialog.activateWindow();
        // hasFocus() is true only in the active window, so the focus checks would fail before this
        // point.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
};

} // namespace

TEST(EnterAsTabSeam, EnterMovesFocusAndNeverPressesTheDefaultButton)
{
    TwoFields f;
    gp::ui::EnterAsTab::install(f.first);
    gp::ui::EnterAsTab::install(f.second);
    f.first->setFocus();
    QTest::keyClick(f.first, Qt::Key_Return);
    EXPECT_TRUE(f.second->hasFocus());
    // Key_Enter is the keypad key and Key_Return the main one; the filter has to handle both.
    QTest::keyClick(f.second, Qt::Key_Enter);
    EXPECT_TRUE(f.ok->hasFocus()) << "the last box moves on in tab order";
    EXPECT_FALSE(f.accepted);
    EXPECT_TRUE(f.dialog.isVisible());
    // Without the filter the same dialog would accept: the filter is what prevents it.
    f.first->removeEventFilter(f.first->findChild<gp::ui::EnterAsTab*>());
    // Focus had moved on to the OK button, so it is brought back before the same key is tried
    // without the filter.
    f.first->setFocus();
    QTest::keyClick(f.first, Qt::Key_Return);
    EXPECT_TRUE(f.accepted);
}

TEST(EnterAsTabSeam, SendLeftAndSendTabGoToTheFocusedWidget)
{
    TwoFields f;
    f.first->setText("abc");
    f.first->setFocus();
    f.first->setCursorPosition(3);
    gp::ui::sendLeft();
    EXPECT_EQ(f.first->cursorPosition(), 3) << "posted, not sent";
    // The posted key is delivered here, moving the cursor from 3 to 2.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.first->cursorPosition(), 2);
    // Unlike sendLeft(), this takes effect at once: the focus has moved with no event processing
    // in between.
    gp::ui::sendTab();
    EXPECT_TRUE(f.second->hasFocus());
}

TEST(FlexGridTest, PaintGridRowStripesAndReturnsToColumnZero)
{
    gp::ui::FlexGrid grid;
    grid.setCols(3);
    grid.setRows(4);
    grid.setTextMatrix(0, 0, "KODE");
    grid.setCurrentCell(2, 2);
    // Odd rows become white and even rows take the button colour. Painting also moves the current
    // cell, from column 2 back to column 0.
    gp::ui::paintGridRow(&grid, 1);
    gp::ui::paintGridRow(&grid, 2);
    const QColor face = grid.palette().color(QPalette::Button);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(grid.cellBackground(1, c), QColor(0xFF, 0xFF, 0xFF));
        EXPECT_EQ(grid.cellBackground(2, c), face);
    }
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(grid.col(), 0);
    EXPECT_EQ(grid.textMatrix(0, 0), QStringLiteral("KODE"));
    // A cell that was never filled reads as an empty string.
    EXPECT_EQ(grid.textMatrix(3, 2), QString());
    gp::ui::paintGridRow(&grid, 9); // outside the grid: nothing happens
    grid.setColWidthTwips(1, 4700);
    // At 15 twips to a pixel, 4700 / 15 = 313.3, which gives 313 whole pixels.
    EXPECT_EQ(grid.columnWidth(1), 313);
    grid.clearGrid();
    EXPECT_EQ(grid.rows(), 0);
}

TEST(FlexGridTest, HeaderRowIsNeverTheCurrentRow)
{
    gp::ui::FlexGrid grid;
    grid.setCols(2);
    grid.setRows(4);
    for (int r = 0; r < 4; ++r)
        grid.setTextMatrix(r, 0, r == 0 ? QStringLiteral("KODE") : QString::number(r));
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    // Asking for the header moves to the first data row and keeps the column: (0, 1) becomes (1,
    // 1).
    grid.setCurrentCell(0, 1); // by code
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentColumn(), 1);
    const QList<QKeyCombination> keys = {Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Home,
                                         QKeyCombination(Qt::ControlModifier, Qt::Key_Home)};
    for (const QKeyCombination key : keys) {
        grid.setCurrentCell(2, 0);
        // Steps from row 2 to row 1 first, so that each key under test starts directly below the
        // header, where it could slip into row 0.
        QTest::keyClick(&grid, Qt::Key_Up);
        QTest::keyClick(&grid, key.key(), key.keyboardModifiers());
        EXPECT_EQ(grid.currentRow(), 1) << key.toCombined();
    }
    grid.setCurrentCell(2, 0);
    // The rectangle is in viewport coordinates, so the clicks must go to the viewport and not to
    // the grid.
    const QPoint header = grid.visualItemRect(grid.item(0, 0)).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, header);
    // A click on the header is ignored and leaves row 2 current; it is not redirected to row 1 as
    // a call from code is.
    EXPECT_EQ(grid.currentRow(), 2);
    int doubleClicked = 0;
    QObject::connect(&grid, &QTableWidget::cellDoubleClicked, &grid, [&] { ++doubleClicked; });
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, header);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, header);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, header);
    EXPECT_EQ(doubleClicked, 0);
    EXPECT_TRUE(grid.selectedItems().isEmpty() || grid.selectedItems().front()->row() == 2);

    grid.setRows(1); // header only: no current cell at all
    grid.setCurrentCell(0, 0);
    EXPECT_EQ(grid.currentRow(), -1);
}

TEST(ModalOpenerSeam, AForgottenModalScreenFailsInsteadOfHanging)
{
    const int previous = gp::test::modalWatchdogLimit();
    gp::test::setModalWatchdogLimit(200);
    QDialog dialog;
    dialog.setObjectName("formFORGOTTEN");
    int result = -1;
    // Passes only if the statement raises exactly one non-fatal failure whose text contains the
    // dialog's object name. The -1 set before is no dialog result, so the later check also proves
    // that exec() returned.
    EXPECT_NONFATAL_FAILURE(result = gp::ui::ModalOpener::exec(&dialog), "formFORGOTTEN");
    // The limit is shared by all tests in the process, so it is restored before the last check.
    gp::test::setModalWatchdogLimit(previous);
    EXPECT_EQ(result, QDialog::Rejected);
}
