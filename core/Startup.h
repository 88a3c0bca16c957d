#pragma once
// mdlMAIN: the one entry of both programs. It reads the branch parameter line and the settings,
// offers the setup screen while the settings are incomplete, opens the shared connection,
// creates the work tables (gatepass only) and shows the station screen; the program ends when
// that screen closes or when start-up gives up.
//
// The screens live in libraries above this one, so each program passes its own in an Edition:
//
//   core::Edition edition;
//   edition.showSetup = [] { formSETUP s(SetupVariant::gatepass()); ui::ModalOpener::exec(&s); };
//   edition.showStation = [](const settings::StationSettings&) { formFINGER f; f.load(); ui::ModalOpener::exec(&f); };
//   edition.errorNumber = station::startupErrorNumber;
//   edition.showMessage = station::showStartupMessage;
//   return core::mdlMAIN(edition);
//
// Start-up shows no window of its own: its messages go through edition.showMessage.

#include "core/settings/StationSettings.h"

#include <QString>

#include <exception>
#include <functional>

namespace gp::core {

enum class MessageIcon { None, Information, Critical };

struct Edition {
    // gatepass-multi: also reads DBAR2 and DBAR3, and leaves the work tables to its station screen.
    bool threeDatabases = false;
    // Shows the setup screen modally and returns when it closes.
    std::function<void()> showSetup;
    // Loads the station screen and shows it modally; raises what its load raises. It gets the
    // settings start-up connected with (the three-database station switches between their databases).
    std::function<void(const settings::StationSettings& settings)> showStation;
    // The number of a failure the handler answers with a message of its own (430: reader software
    // of another version, which asks for a rebuilt program), 0 for every other failure.
    std::function<int(const std::exception&)> errorNumber;
    // Shows a message box modally and returns when it is closed. Without one, the text goes
    // to standard error.
    std::function<void(const QString& title, const QString& text, MessageIcon icon)> showMessage;
    // The branch parameter file; the programs leave it at the fixed location, tests use their own.
    QString parameterFile;
};

inline const QString kMissingParameterFile = QStringLiteral("Error, File Parameter Cabang tidak ada ....!");
inline const QString kNotSetUp = QStringLiteral("Application is not setup. Cant run.");
inline const QString kRecompile = QStringLiteral("You need to recompile your aplication to use the latest SDK version");
// Error number of "class does not support the expected interface".
inline constexpr int kErrorIncompatibleInterface = 430;

// Runs start-up; returns the process exit code (0 after the station screen closed).
int mdlMAIN(const Edition& edition);

} // namespace gp::core
