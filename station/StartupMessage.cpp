/*
 * Shows start-up messages in the program's own message box, after translating the core icon into
 * the box's icon.
 */
#include "station/StartupMessage.h"

#include "ui/MessageBox.h"

namespace gp::station {
namespace {

ui::MessageBox::Icon boxIcon(core::MessageIcon icon)
{
    switch (icon) {
    case core::MessageIcon::Information:
        return ui::MessageBox::Icon::Information;
    case core::MessageIcon::Critical:
        return ui::MessageBox::Icon::Critical;
    case core::MessageIcon::None:
        break;
    }
    // None, and a value outside the enumeration, ends up here.
    return ui::MessageBox::Icon::None;
}

} // namespace

void showStartupMessage(const QString& title, const QString& text, core::MessageIcon icon)
{
    ui::MessageBox::show(nullptr, title, text, boxIcon(icon));
}

} // namespace gp::station
