#include "station/StationLook.h"

#include "station/StationController.h"
#include "ui/FixedWindowSize.h"
#include "ui/KeyFont.h"

#include <QLabel>

namespace gp::station {

namespace {
// Capital N is about as wide as the average capital: a name of 30 of them is wider than real names are.
const QChar kWideCapital = u'N';
// In a monospace face every character is as wide as this one.
const QChar kKeyCharacter = u'W';
constexpr int kEventLines = 2;
} // namespace

void styleUserLabel(QLabel* label)
{
    ui::reserveText(label, {QString(kLongestUserName, kWideCapital)});
}

void styleKeyLabel(QLabel* label)
{
    label->setFont(ui::keyFont());
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui::reserveText(label, {QString(kKeyLength, kKeyCharacter)});
}

void styleStatusLabel(QLabel* label)
{
    using C = StationController;
    ui::reserveText(label, {C::kActivating, C::kPlaceFinger, C::kNoReader, C::kProcessing, C::kDone, C::kCooling,
                            C::kWaitingForDatabase});
}

void styleEventLabel(QLabel* label)
{
    label->setWordWrap(true);
    // The failure text on one line; longer texts (a refused reader file) wrap.
    ui::reserveText(label, {StationController::kFailed});
    ui::reserveLines(label, kEventLines);
}

} // namespace gp::station
