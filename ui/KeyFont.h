#pragma once

#include <QFont>

namespace gp::ui {

// The face both stations draw the access key in. A key mixes capitals, small letters and digits
// ("qi685EYUFI"), so it takes a monospace face where I, l and 1 differ and every character has one width.
QFont keyFont();

} // namespace gp::ui
