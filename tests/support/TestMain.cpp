#include "tests/support/ModalWatchdog.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// The offscreen platform cannot pass a window's fixed size or stacking on to a window system it does not have, and
// says so for every dialog; nothing in a test depends on them.
bool offscreenNotice(const QString& message)
{
    return message == QLatin1String("This plugin does not support propagateSizeHints()") ||
           message == QLatin1String("This plugin does not support raise()");
}

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && offscreenNotice(message))
        return;
    if (g_defaultHandler)
        g_defaultHandler(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char** argv)
{
    // Widget tests run without a display; CTest sets the same, this covers running a test program by hand.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A session's runtime folder (XDG_RUNTIME_DIR) is missing under CI and sudo, and Qt warns of it on every start,
    // in this program and in the programs the tests run. A private one (mode 0700) lives as long as the test run.
    QTemporaryDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    g_defaultHandler = qInstallMessageHandler(quietHandler);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // No message box may ever wait for a click in a test, and no forgotten modal screen may hang one.
    gp::ui::MessageBox::setTestMode(true);
    gp::test::installModalWatchdog();
    return RUN_ALL_TESTS();
}
