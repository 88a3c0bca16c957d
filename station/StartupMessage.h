#pragma once
// The message boxes of start-up (core::Edition::showMessage), shown with no parent window.

#include "core/Startup.h"

#include <QString>

namespace gp::station {

void showStartupMessage(const QString& title, const QString& text, core::MessageIcon icon);

} // namespace gp::station
