// The stations' settings in the registry, where existing Windows stations keep theirs: each value a REG_SZ
// under HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<application name>\Setup.
#include "core/settings/ProgramOptions.h"
#include "core/settings/ProtectedPassword.h"
#include "core/settings/SessionGlobals.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/pfiPARM.h"
#include "tests/support/TempSettings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <QUuid>

#include <string>

namespace {

const std::wstring kRoot = L"Software\\VB and VBA Program Settings\\";

// A branch name of its own under the real root, removed again afterwards.
class RealRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = gp::gAppName;
        gp::gAppName = QStringLiteral("GP TEST é\\") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    void TearDown() override
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, (kRoot + gp::gAppName.section(u'\\', 0, 0).toStdWString()).c_str());
        gp::gAppName = m_previous;
    }
    static std::wstring setupKey() { return kRoot + gp::gAppName.toStdWString() + L"\\Setup"; }

    QString m_previous;
};

} // namespace

TEST_F(RealRegistry, ValuesAreStringsUnderTheVbKey)
{
    EXPECT_EQ(gp::settings::registryRoot(), QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings"));
    const QString server = QStringLiteral("SQL PUSAT\\INSTANCE é");
    gp::pfiPARM::instance().setRParm(QStringLiteral("SERVER"), server);

    wchar_t value[256] = {};
    DWORD size = sizeof value;
    DWORD type = 0;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, setupKey().c_str(), L"SERVER", RRF_RT_ANY, &type, value, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(QString::fromWCharArray(value), server);
}

TEST_F(RealRegistry, ReadsWhatAnExistingStationStored)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, setupKey().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring database = L"VANTORA_AR";
    RegSetValueExW(key, L"DBAR1", 0, REG_SZ, reinterpret_cast<const BYTE*>(database.c_str()),
                   DWORD((database.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    EXPECT_EQ(gp::pfiPARM::instance().getRParm(QStringLiteral("DBAR1")), QStringLiteral("VANTORA_AR"));
}

TEST_F(RealRegistry, PasswordIsStoredProtected)
{
    const QString clear = QStringLiteral("S3cret;{}=é");
    gp::pfiPARM::instance().setRParm(QStringLiteral("PWD"), gp::settings::protectPassword(clear));

    wchar_t value[4096] = {};
    DWORD size = sizeof value;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, setupKey().c_str(), L"PWD", RRF_RT_REG_SZ, nullptr, value, &size),
              ERROR_SUCCESS);
    const QString stored = QString::fromWCharArray(value);
    EXPECT_FALSE(stored.contains(QStringLiteral("S3cret")));
    EXPECT_EQ(gp::settings::unprotectPassword(stored), clear);
}

// The newest Microsoft SQL Server driver the machine has, as the ODBC administrator lists it; the station's
// own choice (option OdbcDriver) comes first.
TEST(OdbcDriverChoice, NewestInstalledSqlServerDriverUnlessChosen)
{
    const std::wstring drivers = L"SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers";
    const auto install = [&](const wchar_t* name) {
        const std::wstring installed = L"Installed";
        ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, drivers.c_str(), name, REG_SZ, installed.c_str(),
                                  DWORD((installed.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    };
    struct Removed {
        std::wstring key;
        Removed(const std::wstring& drivers) : key(drivers) { remove(); }
        ~Removed() { remove(); }
        void remove() const
        {
            for (const wchar_t* name : {L"ODBC Driver 17 for SQL Server", L"ODBC Driver 18 for SQL Server"})
                RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), name);
        }
    };
    const Removed removed(drivers);
    gp::test::TempSettings temp;
    EXPECT_EQ(gp::settings::odbcDriverName(), QStringLiteral("SQL Server"));
    install(L"ODBC Driver 17 for SQL Server");
    EXPECT_EQ(gp::settings::odbcDriverName(), QStringLiteral("ODBC Driver 17 for SQL Server"));
    install(L"ODBC Driver 18 for SQL Server");
    EXPECT_EQ(gp::settings::odbcDriverName(), QStringLiteral("ODBC Driver 18 for SQL Server"));
    gp::settings::setOption(QStringLiteral("OdbcDriver"), QStringLiteral("ODBC Driver 17 for SQL Server"));
    EXPECT_EQ(gp::settings::odbcDriverName(), QStringLiteral("ODBC Driver 17 for SQL Server"));
}
