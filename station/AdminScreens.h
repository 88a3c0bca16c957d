#pragma once
// The way from the station's Register button into the administration screens. The station
// library links no administration screen (the three-database edition reuses it and carries
// none), so the program installs these hooks at start. Each hook shows its screen modally over
// `parent` (through ui::ModalOpener) and returns when it closes; the operator level for the
// screen is already in gLevel.

#include <QString>

#include <functional>

class QWidget;

namespace gp::station {

struct AdminScreens {
    using Opener = std::function<void(QWidget* parent)>;
    Opener userMaintenance; // Finance chosen: formUSER
    Opener aoEnrolment;     // Marketing chosen: formREGFINGERAO

    // The process-wide hooks; empty until the program installs them.
    static AdminScreens& installed();
};

// What the station says when Register is pressed but the program carries no such screen.
inline const QString kAdminScreenMissing = QStringLiteral("Layar administrasi tidak tersedia di program ini.");

} // namespace gp::station
