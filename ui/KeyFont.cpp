#include "ui/KeyFont.h"

namespace gp::ui {

namespace {
constexpr int kKeyPointSize = 28;
} // namespace

QFont keyFont()
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    // Where DejaVu is missing, any fixed-pitch face rather than the proportional default.
    font.setStyleHint(QFont::Monospace, QFont::PreferMatch);
    font.setFixedPitch(true);
    font.setPointSize(kKeyPointSize);
    font.setBold(true);
    return font;
}

} // namespace gp::ui
