/*
 * Holds one BusyCursor at most, however often show(true) is called.
 */
#include "ui/WorkIndicator.h"

#include <QWidget>

namespace gp::ui {

void WorkIndicator::show(bool working)
{
    if (!working) {
        m_cursor.reset();
        return;
    }
    m_cursor.emplace();
    m_screen->repaint();
}

} // namespace gp::ui
