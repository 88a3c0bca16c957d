#include "station/multi/MultiDatabaseSwitch.h"

#include "core/db/Connection.h"
#include "core/db/DbError.h"
#include "core/db/mdlFIELD.h"
#include "ui/MessageBox.h"

namespace gp::multi {

QString databaseTag(int index)
{
    switch (index) {
    case 1:
        return QStringLiteral("AR2");
    case 2:
        return QStringLiteral("AR3");
    default:
        return QStringLiteral("AR");
    }
}

DatabaseSwitch::DatabaseSwitch(const settings::StationSettings& settings)
    : m_settings(settings), m_databases(settings.databases())
{
}

DatabaseSwitch DatabaseSwitch::fromSettings()
{
    return DatabaseSwitch(settings::readStationSettings(settings::Databases::Three));
}

DatabaseSwitch::Result DatabaseSwitch::switchTo(int index, QWidget* parent)
{
    m_index = qBound(0, index, kDatabaseCount - 1);

    // openConnection closes and replaces the shared connection, open or not.
    const mdlCONNECTION::OpenResult connected = mdlCONNECTION::openConnection(m_settings.on(current()));
    if (!connected) {
        ui::MessageBox::show(parent, mdlCONNECTION::kConnectionFailedTitle, connected.message,
                             ui::MessageBox::Icon::Critical);
        return Result::ConnectionFailed;
    }

    bool present = false;
    try {
        present =
            mdlFIELD::tableExists(QStringLiteral("GENERATE")) && mdlFIELD::tableExists(QStringLiteral("DAFTARAO"));
    } catch (const db::DbError& e) {
        // The server did not answer the test (a table held locked past the timeout): a failed
        // connection to the station, not a missing table to create.
        ui::MessageBox::show(parent, mdlCONNECTION::kConnectionFailedTitle,
                             mdlCONNECTION::connectionFailedText(e.description()), ui::MessageBox::Icon::Critical);
        return Result::ConnectionFailed;
    }
    try {
        if (!present)
            mdlFIELD::createWorkTables();
    } catch (const db::DbError& e) {
        ui::MessageBox::show(parent, QStringLiteral("Error"),
                             QStringLiteral("Pembuatan tabel GENERATE / DAFTARAO gagal !") + QStringLiteral("\r\n") +
                                 e.description(),
                             ui::MessageBox::Icon::Critical);
        return Result::TablesFailed;
    }
    return Result::Connected;
}

} // namespace gp::multi
