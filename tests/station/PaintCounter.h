#pragma once
// Counts the paint events a widget receives, to tell a picture drawn at once from one drawn only when the
// event loop runs again.

#include <QEvent>
#include <QWidget>

namespace gp::test {

class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints() const { return m_paints; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        m_paints += event->type() == QEvent::Paint;
        return false;
    }

private:
    int m_paints = 0;
};

} // namespace gp::test
