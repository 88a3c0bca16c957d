#pragma once
// A screen's sign that the GUI thread is busy with database work: the wait cursor, and the screen
// drawn at once so that what it shows (a cleared result, a wait text) is seen during the work,
// which keeps the event loop from painting.
//
//   ui::WorkIndicator working(this);
//   working.show(true);  ... database work ...  working.show(false);

#include "ui/BusyCursor.h"

#include <optional>

class QWidget;

namespace gp::ui {

class WorkIndicator
{
public:
    explicit WorkIndicator(QWidget* screen) : m_screen(screen) {}

    void show(bool working);

private:
    QWidget* m_screen;
    std::optional<BusyCursor> m_cursor;
};

} // namespace gp::ui
