#include "core/settings/StationSettings.h"
#include "core/settings/ProtectedPassword.h"
#include "core/settings/pfiPARM.h"
#include "tests/support/TempSettings.h"

#include <gtest/gtest.h>

using namespace gp;
using settings::Databases;
using settings::StationSettings;

namespace {

StationSettings threeDatabases()
{
    StationSettings s;
    s.server = QStringLiteral("PGSQL:db.local");
    s.database = QStringLiteral("AR1");
    s.database2 = QStringLiteral("AR2");
    s.database3 = QString(); // stored empty, not missing
    s.user = QStringLiteral("station");
    s.password = QStringLiteral("p;w");
    return s;
}

} // namespace

// The keys and stored forms the finance applications' stations share: the password protected, COMPLETE last.
TEST(StationSettings, SavedUnderTheSetupKeysAndReadBack)
{
    test::TempSettings temp;
    EXPECT_FALSE(settings::isSetUp());
    settings::saveStationSettings(threeDatabases());
    const pfiPARM& parm = pfiPARM::instance();
    EXPECT_EQ(parm.getRParm(QStringLiteral("SERVER")), QStringLiteral("PGSQL:db.local"));
    EXPECT_EQ(parm.getRParm(QStringLiteral("DBAR2")), QStringLiteral("AR2"));
    EXPECT_EQ(parm.getRParm(QStringLiteral("DBAR3"), QStringLiteral("<none>")), QString());
    EXPECT_NE(parm.getRParm(QStringLiteral("PWD")), QStringLiteral("p;w"));
    EXPECT_EQ(settings::unprotectPassword(parm.getRParm(QStringLiteral("PWD"))), QStringLiteral("p;w"));
    EXPECT_TRUE(settings::isSetUp());

    const StationSettings three = settings::readStationSettings(Databases::Three);
    EXPECT_EQ(three.databases(), (QStringList{"AR1", "AR2", ""}));
    EXPECT_EQ(three.user, QStringLiteral("station"));
    EXPECT_EQ(three.password, QStringLiteral("p;w"));
    const StationSettings one = settings::readStationSettings(Databases::One);
    EXPECT_FALSE(one.database2.has_value()); // gatepass reads DBAR1 only
    EXPECT_EQ(one.on(QStringLiteral("AR9")).database, QStringLiteral("AR9"));
}

// A missing key takes the fallback, a stored empty value does not; a replace leaves no earlier key behind.
TEST(StationSettings, FallbackForMissingKeysAndReplaceDropsTheRest)
{
    test::TempSettings temp;
    StationSettings proposed;
    proposed.server = QStringLiteral("SQLPUSAT");
    proposed.database2 = QStringLiteral("VANTORA_AR2");
    proposed.password = QStringLiteral("S4ndb0x");
    EXPECT_EQ(settings::readStationSettings(Databases::Three, proposed).password, QStringLiteral("S4ndb0x"));

    settings::saveStationSettings(threeDatabases());
    StationSettings given = threeDatabases();
    given.database2.reset();
    given.password.clear();
    settings::replaceStationSettings(given);
    const StationSettings read = settings::readStationSettings(Databases::Three, proposed);
    EXPECT_EQ(read.database2, QStringLiteral("VANTORA_AR2")); // DBAR2 went with the replace
    EXPECT_EQ(read.password, QString());                      // stored empty is not missing
    EXPECT_TRUE(settings::isSetUp());
    settings::clearStationSettings();
    EXPECT_FALSE(settings::isSetUp());
    EXPECT_EQ(settings::readStationSettings(Databases::One, proposed).server, QStringLiteral("SQLPUSAT"));
}
