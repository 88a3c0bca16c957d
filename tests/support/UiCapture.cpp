/*
 * Lets tests observe and steer message boxes and dialogs. MessageCapture is a view on MessageBox's
 * shared log, which it clears at both ends of its life. ModalCapture installs a handler that notes
 * the dialog's name and returns a result without exec(), whereas execActive() runs the real event
 * loop.
 */
#include "tests/support/UiCapture.h"

#include "core/db/Connection.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace gp::test {

MessageCapture::MessageCapture()
{
    ui::MessageBox::setTestMode(true);
    ui::MessageBox::reset();
}

MessageCapture::~MessageCapture()
{
    ui::MessageBox::reset();
}

void MessageCapture::answer(ui::MessageBox::Answer next)
{
    ui::MessageBox::setNextAnswer(next);
}

QList<ui::MessageBox::Shown> MessageCapture::shown() const
{
    return ui::MessageBox::shown();
}

QStringList MessageCapture::texts() const
{
    QStringList out;
    for (const auto& box : ui::MessageBox::shown())
        out << box.text;
    return out;
}

ui::MessageBox::Shown MessageCapture::last() const
{
    const auto all = ui::MessageBox::shown();
    return all.isEmpty() ? ui::MessageBox::Shown() : all.last();
}

ModalCapture::ModalCapture(std::function<int(QDialog*)> drive) : m_drive(std::move(drive))
{
    // The handler holds this, so it must be removed before the object goes; the destructor does
    // that.
    ui::ModalOpener::setHandler([this](QDialog* dialog) {
        m_opened << dialog->objectName();
        return m_drive ? m_drive(dialog) : int(QDialog::Rejected);
    });
}

ModalCapture::~ModalCapture()
{
    ui::ModalOpener::resetHandler();
}

int execActive(QDialog* dialog, std::function<void(QDialog*)> drive)
{
    // Queued first because exec() blocks: the timer fires inside its loop. drive has to close the
    // dialog, or exec() keeps waiting.
    QTimer::singleShot(0, dialog, [dialog, drive = std::move(drive)] {
        QApplication::setActiveWindow(dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog)) << dialog->objectName().toStdString();
        drive(dialog);
    });
    return dialog->exec();
}

bool openConnectionShowingFailure(const settings::StationSettings& settings)
{
    const mdlCONNECTION::OpenResult result = mdlCONNECTION::openConnection(settings);
    if (!result)
        ui::MessageBox::show(nullptr, mdlCONNECTION::kConnectionFailedTitle, result.message,
                             ui::MessageBox::Icon::Critical);
    return result.open;
}

} // namespace gp::test
