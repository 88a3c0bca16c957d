/*
 * Sets minimum and fixed sizes from font metrics and layout hints. The reserve functions have to
 * run before fixWindowSize, which measures the layout once and takes in only what is reserved by
 * then.
 */
#include "ui/FixedWindowSize.h"

#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace gp::ui {

void reserveText(QLabel* label, const QStringList& texts)
{
    // Polishing applies the style's font, which the measuring below depends on.
    label->ensurePolished();
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    const int frame = 2 * label->frameWidth() + 2 * label->margin() + 2 * label->indent();
    // An earlier, larger minimum is kept, so repeated calls only widen.
    label->setMinimumWidth(std::max(label->minimumWidth(), widest + frame + 2));
}

void reserveLines(QLabel* label, int lines)
{
    label->ensurePolished();
    const int frame = 2 * label->frameWidth() + 2 * label->margin();
    label->setMinimumHeight(std::max(label->minimumHeight(), lines * label->fontMetrics().lineSpacing() + frame));
    label->setAlignment(label->alignment() | Qt::AlignTop);
}

void reserveSpaceWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

void fixWindowSize(QWidget* window)
{
    window->ensurePolished();
    if (QLayout* layout = window->layout())
        layout->activate();
    // Takes the larger of each dimension: 300x200 and 320x180 give 320x200.
    window->setFixedSize(window->sizeHint().expandedTo(window->minimumSizeHint()));
}

} // namespace gp::ui
