#include "core/settings/SettingsStore.h"
#include "core/settings/ProgramOptions.h"
#include "core/settings/SessionGlobals.h"
#include "core/settings/SettingsError.h"
#include "core/settings/pfiPARM.h"
#include "core/settings/pfiUTILS.h"
#include "tests/support/TempSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <gtest/gtest.h>

#include <csignal>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using gp::pfiPARM;
using gp::pfiUTILS;

TEST(SettingsStore, SetGetRemoveAndIsSetUp)
{
    gp::test::TempSettings temp;
    pfiPARM& parm = pfiPARM::instance();
    EXPECT_EQ(parm.getRParm("SERVER"), QString());
    EXPECT_EQ(parm.getRParm("SERVER", "SQLPUSAT"), QStringLiteral("SQLPUSAT"));
    EXPECT_FALSE(pfiUTILS::instance().isSetUp());

    parm.setRParm("SERVER", "HOST\\INST");
    parm.setRParm("UID", "sa, with comma");
    parm.setRParm("DBAR1", "");
    EXPECT_EQ(parm.getRParm("SERVER", "x"), QStringLiteral("HOST\\INST"));
    EXPECT_EQ(parm.getRParm("UID"), QStringLiteral("sa, with comma"));
    EXPECT_EQ(parm.getRParm("DBAR1", "VANTORA_AR"), QString()) << "a stored empty value is not missing";

    parm.setRParm("COMPLETE", "yes");
    EXPECT_TRUE(pfiUTILS::instance().isSetUp()) << "any non-empty value counts";
    parm.setRParm("COMPLETE", "");
    EXPECT_FALSE(pfiUTILS::instance().isSetUp());
    parm.setRParm("COMPLETE", "1");

    gp::settings::setOption("OdbcDriver", "ODBC Driver 18 for SQL Server");
    parm.removeRAllParm();
    EXPECT_FALSE(pfiUTILS::instance().isSetUp());
    for (const char* key : {"SERVER", "UID", "DBAR1", "COMPLETE"})
        EXPECT_EQ(parm.getRParm(key, "default"), QStringLiteral("default")) << key;
    EXPECT_EQ(gp::settings::odbcDriverName(), QStringLiteral("ODBC Driver 18 for SQL Server"))
        << "program options survive clearing the setup";
}

TEST(SettingsStore, ProgramOptionDefaults)
{
    gp::test::TempSettings temp;
    EXPECT_EQ(gp::settings::cipherKey(), QStringLiteral("lorikan"));
#ifdef Q_OS_WIN
    EXPECT_EQ(gp::settings::odbcDriverName(), QStringLiteral("SQL Server")) << "no newer driver installed";
#else
    EXPECT_EQ(gp::settings::odbcDriverName(), QStringLiteral("FreeTDS"));
#endif
    EXPECT_EQ(gp::settings::defaultSetupPassword(), QStringLiteral("S4ndb0x"));
    gp::settings::setOption("CipherKey", "other");
    EXPECT_EQ(gp::settings::cipherKey(), QStringLiteral("other"));

    EXPECT_EQ(gp::settings::databaseTimeoutMs(), 5000);
    for (const auto& [text, ms] : {std::pair{"300", 300}, {"0", 5000}, {"-1", 5000}, {"5 s", 5000}}) {
        gp::settings::setOption("DatabaseTimeout", text);
        EXPECT_EQ(gp::settings::databaseTimeoutMs(), ms) << text;
    }
}

TEST(SettingsStore, DifferentParameterLinesKeepSeparateSettings)
{
    gp::test::TempSettings temp(QStringLiteral("CABANG01"));
    pfiPARM::instance().setRParm("SERVER", "ONE");
    gp::gAppName = QStringLiteral("CABANG02");
    EXPECT_EQ(pfiPARM::instance().getRParm("SERVER"), QString());
    pfiPARM::instance().setRParm("SERVER", "TWO");
    pfiPARM::instance().removeRAllParm();
    gp::gAppName = QStringLiteral("CABANG01");
    EXPECT_EQ(pfiPARM::instance().getRParm("SERVER"), QStringLiteral("ONE"));
}

#ifndef Q_OS_WIN
// The INI files are Linux's store; Windows keeps the registry key (WindowsRegistryTest).
TEST(SettingsStore, HostileApplicationNamesStayInTheFolder)
{
    gp::test::TempSettings temp;
    const QString longName(300, QChar(u'x'));
    const QStringList names = {
        "..",
        "../../etc/passwd",
        "/abs/path",
        "a\\b",
        QString(QChar(u'\0')) + "x",
        "",
        ".",
        "a/b",
        "a%2Fb",
        "A B",
        "a b",
        "CABANG",
        "cabang",
        "Jakarta-01",
        "Jakarta_01",
        "é",
        "%",
        "~",
        longName,
        longName + "y",
        longName.left(200),
    };
    const QString folder = QDir(gp::settings::settingsFolder()).canonicalPath().isEmpty()
                               ? gp::settings::settingsFolder()
                               : QDir(gp::settings::settingsFolder()).canonicalPath();
    QSet<QString> stems;
    for (const QString& name : names) {
        const QString stem = gp::settings::encodeAppName(name);
        EXPECT_FALSE(stems.contains(stem)) << "two lines share a file: " << stem.toStdString();
        stems.insert(stem);
        EXPECT_LE(stem.toUtf8().size(), 210);
        EXPECT_FALSE(stem.contains(u'/'));
        EXPECT_FALSE(stem.contains(u'\\'));
        EXPECT_FALSE(stem.contains(QChar(u'\0')));
        EXPECT_FALSE(stem.startsWith(u'.'));

        gp::gAppName = name;
        pfiPARM::instance().setRParm("SERVER", name);
        EXPECT_EQ(pfiPARM::instance().getRParm("SERVER"), name);
    }
    // Every file written sits directly in the settings folder, one per name.
    const QFileInfoList files = QDir(gp::settings::settingsFolder()).entryInfoList(QDir::Files);
    EXPECT_EQ(files.size(), names.size());
    for (const QFileInfo& f : files)
        EXPECT_EQ(QFileInfo(f.canonicalFilePath()).absolutePath(), folder);
}
#endif

#ifndef Q_OS_WIN
// The INI files are Linux's store; Windows keeps the registry key (WindowsRegistryTest).
TEST(SettingsStore, AStoreThatCannotBeWrittenRaises)
{
    gp::test::TempSettings temp;
    QFile blocker(temp.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The settings folder would have to be inside a plain file: no user, not even root, can create it.
    gp::settings::setSettingsFolderForTesting(temp.filePath("file/config"));
    EXPECT_THROW(pfiPARM::instance().setRParm("SERVER", "X"), gp::settings::SettingsError);
    EXPECT_EQ(pfiPARM::instance().getRParm("SERVER", "d"), QStringLiteral("d"));
}

// The section as stored, key by key.
static QMap<QString, QString> storedSetup()
{
    auto store = gp::settings::openStore(gp::gAppName);
    store->beginGroup("Setup");
    QMap<QString, QString> values;
    for (const QString& key : store->childKeys())
        values.insert(key, store->value(key).toString());
    return values;
}

// Complete settings replaced by new ones (gatepass-admin setup), the writing process killed at
// every point where the store's file grows past a size limit: what is left is either the earlier
// settings or incomplete ones, never new and earlier values together under COMPLETE. A DBAR2 and
// DBAR3 that the new settings do not give are gone once the replacement ends.
TEST(SettingsStore, ReplacedSettingsInterruptedAnywhereAreNeverMixedAndComplete)
{
    using Values = QList<std::pair<QString, QString>>;
    gp::test::TempSettings temp;
    const Values earlier = {{"SERVER", "SQLPUSAT"},   {"DBAR1", "VANTORA_AR"}, {"DBAR2", "VANTORA_AR2"},
                            {"DBAR3", "VANTORA_AR3"}, {"UID", "sa"},           {"PWD", "old"},
                            {"COMPLETE", "1"}};
    const Values next = {{"SERVER", "SQLITE:/srv/gatepass/branch-database-folder"},
                         {"DBAR1", "VANTORA_AR_CABANG_BARU"},
                         {"UID", "station-login-name"},
                         {"PWD", "a protected password text that is long"},
                         {"COMPLETE", "1"}};
    const auto asMap = [](const Values& values) {
        QMap<QString, QString> map;
        for (const auto& [key, value] : values)
            map.insert(key, value);
        return map;
    };
    pfiPARM& parm = pfiPARM::instance();
    bool finished = false;
    const QString lockFile = gp::settings::openStore(gp::gAppName)->fileName() + ".lock";
    for (rlim_t limit = 0; limit < 4096 && !finished; ++limit) {
        // A process killed while it wrote its lock file leaves one that names no process.
        QFile::remove(lockFile);
        parm.removeRAllParm();
        for (const auto& [key, value] : earlier)
            parm.setRParm(key, value);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit size{limit, limit};
            setrlimit(RLIMIT_FSIZE, &size);
            signal(SIGXFSZ, SIG_DFL);
            try {
                parm.replaceAllRParm(next);
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const QMap<QString, QString> left = storedSetup();
        if (finished) {
            EXPECT_EQ(left, asMap(next)) << "limit " << limit;
        } else if (!left.value("COMPLETE").isEmpty()) {
            EXPECT_EQ(left, asMap(earlier)) << "interrupted at a file size of " << limit << " bytes";
        }
    }
    EXPECT_TRUE(finished);
}
#endif
