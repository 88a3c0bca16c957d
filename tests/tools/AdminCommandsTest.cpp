// gatepass-admin's commands in-process on real databases: the first enrolment from image files with the
// enrolment screens' checks, the check of tables and columns, and the options with their refusals.
#include "core/Globals.h"
#include "core/db/Query.h"
#include "core/settings/OptionList.h"
#include "core/settings/ProgramOptions.h"
#include "core/settings/ReaderSettings.h"
#include "core/settings/pfiPARM.h"
#include "fingerprint/engine/Image.h"
#include "fingerprint/readers/ReaderBackend.h"
#include "fingerprint/readers/ReaderBackendFactory.h"
#include "fingerprint/synthetic/SyntheticFinger.h"
#include "tests/support/DatabaseFixture.h"
#include "tests/support/ProcessTimeZone.h"
#include "tests/support/TempSettings.h"
#include "tools/admin/AdminCommon.h"
#include "util/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace gp::test {
namespace {

// Each test gets a scratch database and a temporary settings folder that together stand for a
// configured station, so the commands find their connection and reader as they would in use.
class AdminCommandsTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp() only returns from that function, so it has
        // to be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        createFinanceSchema();
        // The local QFile is flushed and closed when SetUp() returns, so the branch name is on
        // disk before a test runs a command.
        QFile file(m_settings.filePath(QStringLiteral("PARAMCAB.TXT")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("TESTCAB\n");
        admin::setBranchParameterFileForTesting(file.fileName());
        pfiPARM& parm = pfiPARM::instance();
        // The commands take no database argument here; they read these parameters, which point
        // them at the same scratch database the test inspects through db().
        parm.setRParm(QStringLiteral("SERVER"), scratch().server());
        parm.setRParm(QStringLiteral("DBAR1"), scratch().databaseName());
        parm.setRParm(QStringLiteral("UID"), scratch().user());
        parm.setRParm(QStringLiteral("PWD"), scratch().password());
        parm.setRParm(QStringLiteral("COMPLETE"), QStringLiteral("1"));
        settings::ReaderSettings reader;
        reader.driver = QStringLiteral("simulated");
        reader.save();
    }
    // The overrides and the reader backend are process-wide and would otherwise carry over to the
    // next test. The shared connection is closed before the base class tears down; the false keeps
    // database() from opening it just for that.
    void TearDown() override
    {
        admin::setBranchParameterFileForTesting(QString());
        readers::resetReaderBackend();
        QSqlDatabase::database(db::sharedConnectionName(), false).close();
        DatabaseTest::TearDown();
    }
    // Impressions 1 to 4 of a synthetic finger, as image files.
    QStringList images(int finger)
    {
        QStringList files;
        // The seed is fixed, so a finger number stands for the same finger in each test, and
        // different numbers give different fingers.
        const engine::SyntheticFinger synthetic(2026, finger);
        for (int i = 1; i <= 4; ++i) {
            const QString path = m_settings.filePath(QStringLiteral("%1_%2.png").arg(finger).arg(i));
            engine::saveImage(synthetic.impression(i), path.toStdString());
            files << path;
        }
        return files;
    }
    // Calls a command as main() would, with the program name as first argument, and returns its
    // exit code. The output holds all of standard output followed by all of standard error, so it
    // does not show how the two were interleaved.
    static int run(int (*command)(const QStringList&), const QStringList& args, QString* output = nullptr)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = command(QStringList{QStringLiteral("gatepass-admin")} + args);
        const QString text =
            QString::fromStdString(testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr());
        if (output)
            *output = text;
        return code;
    }
    static QVariant value(const QString& sql, const QVariantList& params, const QSqlDatabase& db)
    {
        return db::scalar(sql, params, db);
    }

    // As a member it exists before SetUp() runs, so the parameters stored there land in the
    // temporary folder, and it outlives TearDown().
    TempSettings m_settings{QStringLiteral("TESTCAB")};
};

// The cases share one database and depend on their order: the first stores finger 1 for ADMIN,
// which is what makes the second a duplicate. Finger 2 is refused twice for unknown codes and must
// still be free when K0001 enrols it.
TEST_P(AdminCommandsTest, EnrolsFromImagesWithTheChecksOfTheEnrolmentScreens)
{
    for (const char* name : {"ADMIN", "KASIR"})
        db::execute(QStringLiteral("INSERT INTO TBLUSER (namauser, level) VALUES (?, 0)"), {QString::fromLatin1(name)},
                    db());
    db::execute(QStringLiteral("INSERT INTO TBLKOLEKTOR (kdkolektor, keterangan) VALUES ('K0001', 'AGUS SALIM')"), {},
                db());
    const QStringList adminFinger = images(1);
    const QStringList aoFinger = images(2);
    // A NULL column and an empty one both come back as an empty string, so isEmpty() means that no
    // template is stored.
    const auto templateOf = [this](const QString& sql, const QString& code) {
        return value(sql, {code}, db()).toString();
    };
    const QString userTemplate = QStringLiteral("SELECT kodefinger FROM TBLUSER WHERE namauser = ?");

    struct Case {
        QStringList args;
        int code;
        const char* said;
    };
    const QStringList imagesFlag{QStringLiteral("--images")};
    // Exit code 0 is a stored enrolment, 1 a refusal by the checks and 2 wrong usage. The
    // lower-case "admin" and "k0001" must find the upper-case rows. The last case passes
    // aoFinger.mid(1), three images instead of four.
    for (const Case& c : {
             Case{QStringList{QStringLiteral("--user"), QStringLiteral("admin")} + imagesFlag + adminFinger, 0,
                  "DATA FINGER BERHASIL DISIMPAN"},
             Case{QStringList{QStringLiteral("--user"), QStringLiteral("KASIR")} + imagesFlag + adminFinger, 1,
                  "Sidik jari ini sudah terdaftar atas nama ADMIN"},
             Case{QStringList{QStringLiteral("--user"), QStringLiteral("NOBODY")} + imagesFlag + aoFinger, 1,
                  "User NOBODY tidak ada di TBLUSER"},
             Case{QStringList{QStringLiteral("--ao"), QStringLiteral("X9999")} + imagesFlag + aoFinger, 1,
                  "Kode AO X9999 tidak ada di TBLKOLEKTOR"},
             Case{QStringList{QStringLiteral("--ao"), QStringLiteral("k0001")} + imagesFlag + aoFinger, 0,
                  "DATA FINGER BERHASIL DISIMPAN"},
             Case{QStringList{QStringLiteral("--user"), QStringLiteral("ADMIN")} + imagesFlag + aoFinger.mid(1), 2,
                  "usage:"},
         }) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        QString said;
        EXPECT_EQ(run(admin::enrolCommand, c.args, &said), c.code) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.said))) << said.toStdString();
    }
    EXPECT_FALSE(templateOf(userTemplate, QStringLiteral("ADMIN")).isEmpty());
    // KASIR was refused as a duplicate, so the refusal must have left the row without a template.
    EXPECT_TRUE(templateOf(userTemplate, QStringLiteral("KASIR")).isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM TBLUSER"), {}, db()).toInt(), 2) << "no user is added";
    // The name was not given on the command line; it has to come from the keterangan of the
    // matching TBLKOLEKTOR row.
    EXPECT_EQ(value(QStringLiteral("SELECT nama FROM FINGERAO WHERE kode = 'K0001'"), {}, db()).toString(),
              QStringLiteral("AGUS SALIM"));
    EXPECT_FALSE(templateOf(QStringLiteral("SELECT fingerdata FROM FINGERAO WHERE kode = ?"), QStringLiteral("K0001"))
                     .isEmpty());
}

// Without --images the command reads from the configured reader, so this covers the path through
// the reader backend, down to the stored template.
TEST_P(AdminCommandsTest, EnrolsFromTheConfiguredReaderWithTheEnrolmentPrompts)
{
    db::execute(QStringLiteral("INSERT INTO TBLUSER (namauser, level) VALUES ('ADMIN', 0)"), {}, db());
    // The simulated reader takes the images dropped into its inbox as touches.
    const QString inbox = m_settings.filePath(QStringLiteral("inbox"));
    ASSERT_TRUE(QDir().mkpath(inbox));
    for (const QString& image : images(3))
        ASSERT_TRUE(QFile::copy(image, QDir(inbox).filePath(QFileInfo(image).fileName())));
    // Loading first keeps the simulated driver saved by SetUp(); only the inbox is added before
    // saving again.
    settings::ReaderSettings reader = settings::ReaderSettings::load();
    reader.inbox = inbox;
    reader.save();

    QString said;
    ASSERT_EQ(run(admin::enrolCommand, {QStringLiteral("--user"), QStringLiteral("ADMIN")}, &said), 0)
        << said.toStdString();
    // Four images give four touches, and each must have been announced with its own number, from
    // "1 dari 4" to "4 dari 4".
    for (int touch = 1; touch <= 4; ++touch)
        EXPECT_TRUE(said.contains(QStringLiteral("Tempelkan jari (%1 dari 4)").arg(touch))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("DATA FINGER BERHASIL DISIMPAN")));
    EXPECT_FALSE(value(QStringLiteral("SELECT kodefinger FROM TBLUSER WHERE namauser = 'ADMIN'"), {}, db())
                     .toString()
                     .isEmpty());
}

// Runs the check on one database in three states: complete, without TBLAO, and then also named as
// DBAR2. The steps build on each other, since the dropped table stays missing to the end.
TEST_P(AdminCommandsTest, CheckPassesThenNamesAMissingTable)
{
    QString said;
    EXPECT_EQ(run(admin::checkCommand, {}, &said), 0) << said.toStdString();
    for (const char* line : {"ok   branch file:", "ok   connection:", "ok   table TBLUSER:", "ok   table GENERATE:",
                             "ok   reader: simulated", "ok   clock:"})
        EXPECT_TRUE(said.contains(QLatin1String(line))) << line << "\n" << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("FAIL")));
    {
        // A station in another time zone than the server's has the same clock: the times it
        // stamps are the server's, so only the instants are compared.
        const ProcessTimeZone zone("Asia/Jayapura");
        EXPECT_EQ(run(admin::checkCommand, {}, &said), 0) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("ok   clock:"))) << said.toStdString();
        // A remark on time zones is optional, but if there is one it must give the station's
        // offset, which is UTC+09:00 for Asia/Jayapura.
        EXPECT_TRUE(!said.contains(QStringLiteral("time zone")) || said.contains(QStringLiteral("station's UTC+09:00")))
            << said.toStdString();
    }

    db::execute(QStringLiteral("DROP TABLE TBLAO"), {}, db());
    EXPECT_EQ(run(admin::checkCommand, {}, &said), 1);
    EXPECT_TRUE(said.contains(QStringLiteral("FAIL table TBLAO: missing"))) << said.toStdString();

    // gatepass-multi's second database is checked for what issuing needs there (TBLAO is not).
    pfiPARM::instance().setRParm(QStringLiteral("DBAR2"), scratch().databaseName());
    // DBAR2 names the same database, still without TBLAO. The exit code stays 1 because of the
    // main database, while the DBAR2 line must read ok: the same gap counts for one role and not
    // for the other.
    EXPECT_EQ(run(admin::checkCommand, {}, &said), 1);
    EXPECT_TRUE(said.contains(QStringLiteral("ok   database %1 (DBAR2, gatepass-multi)").arg(scratch().databaseName())))
        << said.toStdString();
}

GP_DATABASE_TEST_SUITE(AdminCommandsTest);

// Needs no database, so it is a plain TEST with its own settings folder and branch file. It goes
// from the untouched defaults through refused changes to accepted ones and a reset, each step
// relying on the values the one before left.
TEST(AdminOptions, ListsChangesAndRefusesWhatTheStationWouldNotUse)
{
    TempSettings settings{QStringLiteral("TESTCAB")};
    QFile file(settings.filePath(QStringLiteral("PARAMCAB.TXT")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("TESTCAB\n");
    // The QFile lives until the end of the test, so it is closed by hand; otherwise the text could
    // still sit in its buffer when a command reads the file.
    file.close();
    admin::setBranchParameterFileForTesting(file.fileName());
    // Like the fixture's run(), but tied to optionsCommand, and output must not be null because it
    // is written unconditionally.
    const auto run = [](const QStringList& args, QString* output) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = admin::optionsCommand(QStringList{QStringLiteral("gatepass-admin")} + args);
        *output =
            QString::fromStdString(testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr());
        return code;
    };
    QString said;
    // The shipped values the list shows are the ones the station uses.
    ASSERT_EQ(run({}, &said), 0);
    // Nothing is stored yet, so the getters return their built-in defaults. Comparing them with
    // the option list's fallback catches a default that was changed in one place and not in the
    // other.
    for (const auto& [key, used] : {std::pair{"MaxFailedTouches", settings::maxFailedTouches()},
                                    std::pair{"FailedTouchPause", settings::failedTouchPauseSeconds()},
                                    std::pair{"DatabaseTimeout", settings::databaseTimeoutMs()}}) {
        EXPECT_EQ(settings::findOption(QLatin1String(key))->fallback, QString::number(used)) << key;
        EXPECT_TRUE(said.contains(QStringLiteral("%1 = %2 (shipped value)").arg(QLatin1String(key)).arg(used))) << key;
    }
    EXPECT_EQ(settings::findOption(QStringLiteral("OdbcDriver"))->fallback, settings::odbcDriverName());
    EXPECT_FALSE(said.contains(settings::cipherKey())) << "a secret option's value is never shown";

    // One value for each kind of refusal: a negative count, text for a number, a zero timeout, a
    // driver name that would add an attribute to the connection string, an empty key and an
    // unknown option.
    for (const char* refused : {"MaxFailedTouches=-1", "FailedTouchPause=ten", "DatabaseTimeout=0",
                                "OdbcDriver=FreeTDS};SERVER=x", "CipherKey=", "NoSuchOption=1"}) {
        EXPECT_EQ(run({QStringLiteral("--set"), QLatin1String(refused)}, &said), 2) << refused;
    }
    EXPECT_EQ(settings::maxFailedTouches(), 5) << "nothing refused is stored";
    // The lower-case name must reach MaxFailedTouches, and both --set pairs of one call must take
    // effect.
    ASSERT_EQ(run({QStringLiteral("--set"), QStringLiteral("maxfailedtouches=3"), QStringLiteral("--set"),
                   QStringLiteral("DatabaseTimeout=8000")},
                  &said),
              0)
        << said.toStdString();
    EXPECT_EQ(settings::maxFailedTouches(), 3);
    EXPECT_EQ(settings::databaseTimeoutMs(), 8000);
    // The reset brings back the default of 5 in place of the 3 stored above.
    ASSERT_EQ(run({QStringLiteral("--reset"), QStringLiteral("MaxFailedTouches")}, &said), 0);
    EXPECT_EQ(settings::maxFailedTouches(), 5);
    // TempSettings does not undo this override, so it is cleared here for the tests that follow.
    admin::setBranchParameterFileForTesting(QString());
}

} // namespace
} // namespace gp::test
