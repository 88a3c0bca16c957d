#include "tests/support/ModalWatchdog.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Widget tests run without a display; CTest sets the same, this covers running a test program by hand.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // No message box may ever wait for a click in a test, and no forgotten modal screen may hang one.
    gp::ui::MessageBox::setTestMode(true);
    gp::test::installModalWatchdog();
    return RUN_ALL_TESTS();
}
