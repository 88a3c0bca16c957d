#include "core/Startup.h"

#include "core/Globals.h"
#include "core/db/Connection.h"
#include "core/db/DbError.h"
#include "core/db/StationSchema.h"
#include "core/db/mdlFIELD.h"
#include "core/settings/BranchParameterFile.h"
#include "core/settings/SettingsError.h"
#include "core/settings/StationSettings.h"
#include "core/settings/pfiUTILS.h"
#include "util/Log.h"

#include <QDebug>

namespace gp::core {
namespace {

void tell(const Edition& edition, const QString& title, const QString& text, MessageIcon icon)
{
    log::event(title.isEmpty() ? text : title + QStringLiteral(": ") + text);
    if (edition.showMessage)
        edition.showMessage(title, text, icon);
    else
        qWarning().noquote() << text;
}

// Whether GENERATE and DAFTARAO are there and GENERATE has the password column every key issue
// writes (a GENERATE made before the station wrote passwords lacks it). Raises DbError when the
// server does not answer the test.
bool workTablesComplete()
{
    return mdlFIELD::tableExists(QStringLiteral("GENERATE")) && mdlFIELD::tableExists(QStringLiteral("DAFTARAO")) &&
           mdlFIELD::columnExists(gConn(), QStringLiteral("GENERATE"), QStringLiteral("password"));
}

// A database that lacks a table or column the station reads is named now, with the connection failure's
// message: the station would otherwise look ready and then fail at every touch. The finance tables are
// tested before the work tables are made, so none are made in a database that is no finance database;
// the work tables after.
bool schemaComplete(const Edition& edition, const QString& database, bool workTables)
{
    QList<db::TableUse> uses;
    for (const db::TableUse& use : db::schemaOf(edition.threeDatabases))
        if (use.createdByStation == workTables)
            uses << use;
    QStringList missing;
    try {
        missing = db::missingSchema(uses);
    } catch (const db::DbError& e) {
        // The server did not answer the test (a table held locked past the timeout): nothing is known missing,
        // and the station cannot start without knowing.
        tell(edition, mdlCONNECTION::kConnectionFailedTitle, mdlCONNECTION::connectionFailedText(e.description()),
             MessageIcon::Critical);
        return false;
    }
    if (missing.isEmpty())
        return true;
    qWarning().noquote() << "gatepass: the database lacks" << missing.join(QStringLiteral(", "));
    tell(edition, mdlCONNECTION::kConnectionFailedTitle,
         mdlCONNECTION::connectionFailedText(db::missingSchemaText(missing.first(), database)), MessageIcon::Critical);
    return false;
}

QString describe(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const db::DbError*>(&e))
        return db->description();
    if (const auto* s = dynamic_cast<const settings::SettingsError*>(&e))
        return s->description();
    return QString::fromUtf8(e.what());
}

int run(const Edition& edition)
{
    const QString path = edition.parameterFile.isEmpty() ? settings::branchParameterPath() : edition.parameterFile;
    if (!settings::branchParameterFileExists(path)) {
        tell(edition, QStringLiteral("Vantora"), kMissingParameterFile, MessageIcon::Information);
        return 1;
    }
    gAppName = settings::readBranchParameterLine(path);
    log::setStation(gAppName);

    if (!pfiUTILS::instance().isSetUp() && edition.showSetup)
        edition.showSetup();
    if (!pfiUTILS::instance().isSetUp()) {
        tell(edition, QStringLiteral("APP Error"), kNotSetUp, MessageIcon::None);
        return 1;
    }

    const settings::StationSettings stored =
        settings::readStationSettings(edition.threeDatabases ? settings::Databases::Three : settings::Databases::One);
    // A failed connection is reported and start-up goes on; the next statement then ends it.
    const mdlCONNECTION::OpenResult connected = mdlCONNECTION::openConnection(stored);
    if (!connected)
        tell(edition, mdlCONNECTION::kConnectionFailedTitle, connected.message, MessageIcon::Critical);
    if (connected && !schemaComplete(edition, stored.database, false))
        return 1;
    if (!edition.threeDatabases) {
        bool complete = false;
        try {
            complete = workTablesComplete();
        } catch (const db::DbError& e) {
            // Without a connection the failure is the next failing statement, for the handler below.
            if (!connected)
                throw;
            // The server did not answer (a table held locked past the timeout): the tables may well
            // be there, so nothing is created, and the station cannot start without them.
            tell(edition, mdlCONNECTION::kConnectionFailedTitle, mdlCONNECTION::connectionFailedText(e.description()),
                 MessageIcon::Critical);
            return 1;
        }
        if (!complete)
            mdlFIELD::createWorkTables();
    }
    if (connected && !schemaComplete(edition, stored.database, true))
        return 1;

    if (edition.showStation)
        edition.showStation(stored);
    return 0;
}

} // namespace

int mdlMAIN(const Edition& edition)
{
    try {
        return run(edition);
    } catch (const std::exception& e) {
        const int number = edition.errorNumber ? edition.errorNumber(e) : 0;
        tell(edition, QString(), number == kErrorIncompatibleInterface ? kRecompile : describe(e), MessageIcon::None);
    } catch (...) {
        tell(edition, QString(), QStringLiteral("Kesalahan tidak dikenal"), MessageIcon::None);
    }
    return 1;
}

} // namespace gp::core
