// The station's writes over the real unixODBC and FreeTDS driver to a fake SQL Server: every time
// it writes is stamped by the server in the statement and "today" is the server's own date text,
// so nothing of the station's time zone reaches the server, in Jakarta or in UTC.
#include "core/db/Connection.h"
#include "core/settings/SessionGlobals.h"
#include "core/settings/pfiPARM.h"
#include "station/Housekeeping.h"
#include "station/KeyIssuer.h"
#include "station/multi/MultiKeyIssuer.h"
#include "tests/support/FakeTdsServer.h"
#include "tests/support/ProcessTimeZone.h"
#include "tests/support/TempSettings.h"
#include "tests/support/UiCapture.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace gp::test {
namespace {

TEST(SqlServerTimes, TheServerStampsEveryTimeWhateverTheStationsZone)
{
    for (const char* zone : {"Asia/Jakarta", "UTC"}) {
        SCOPED_TRACE(zone);
        const ProcessTimeZone stationZone(zone);
        qputenv("TDSVER", "7.4");
        TempSettings settings;
        MessageCapture boxes;
        FakeTdsServer server(true);
        ASSERT_NE(server.port(), 0);
        server.answer(QStringLiteral("GETDATE(), 120), 120),103)"), QStringLiteral("04/01/2027"));
        settings::StationSettings stored;
        stored.server = QStringLiteral("127.0.0.1,%1").arg(server.port());
        stored.database = QStringLiteral("VANTORA_AR");
        stored.user = QStringLiteral("sa");
        stored.password = QStringLiteral("pw");
        const mdlCONNECTION::OpenResult opened = mdlCONNECTION::openConnection(stored);
        ASSERT_TRUE(opened) << opened.message.toStdString();

        EXPECT_FALSE(station::KeyIssuer().issue(QStringLiteral("BUDI"), QStringLiteral("#pw")).isEmpty());
        EXPECT_TRUE(multi::MultiKeyIssuer().issue(QStringLiteral("SITI")).issued());
        station::recordAoVisit(QStringLiteral("AO001"), QStringLiteral("SITI"));
        station::delFINGERAO();
        QSqlDatabase::database(db::kSharedConnectionName, false).close();
        QSqlDatabase::removeDatabase(db::kSharedConnectionName);
        qunsetenv("TDSVER");

        // A parameter the driver declares with a date or time type ("@P3 DATETIME").
        static const QRegularExpression timeParameter(QStringLiteral("@P[0-9]+ +(SMALL)?(DATE|TIME)"),
                                                      QRegularExpression::CaseInsensitiveOption);
        int stamped = 0;
        bool dayBound = false;
        for (const TdsRequest& request : server.requests()) {
            const QString& text = request.text;
            EXPECT_FALSE(timeParameter.match(text).hasMatch()) << "a time sent as a parameter: " << text.toStdString();
            if (text.contains(QStringLiteral("INSERT INTO")))
                stamped +=
                    text.contains(QStringLiteral("CONVERT(DATETIME, CONVERT(VARCHAR(19), GETDATE(), 120), 120)"));
            // The driver sends the day as a VARCHAR parameter, in single bytes.
            if (text.contains(QStringLiteral("DELETE FROM DAFTARAO")))
                dayBound = request.payload.contains("04/01/2027");
        }
        EXPECT_EQ(stamped, 3) << "GENERATE.TGL_IN of both editions and DAFTARAO.TGL_IN";
        EXPECT_TRUE(dayBound) << "today is the server's own date text";
    }
}

} // namespace
} // namespace gp::test
