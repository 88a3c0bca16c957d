/*
 * Holds one level of Qt's override cursor stack for the object's lifetime.
 */
#include "ui/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace gp::ui {

BusyCursor::BusyCursor()
{
    // Without a GUI application nothing is pushed, and m_set stays false so the destructor pops
    // nothing.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_set = true;
}

BusyCursor::~BusyCursor()
{
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
}

bool BusyCursor::shown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

} // namespace gp::ui
