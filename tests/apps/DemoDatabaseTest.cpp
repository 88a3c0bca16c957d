// The demo the README starts with: every finger image gatepass-admin puts in the simulated
// reader's folder is identified as the person its name says, and "Nobody" as no one.
#include "core/Globals.h"
#include "core/db/Connection.h"
#include "core/db/Query.h"
#include "core/settings/ProgramOptions.h"
#include "fingerprint/biometrics/Biometrics.h"
#include "fingerprint/readers/Readers.h"
#include "station/Identification.h"
#include "tests/support/BuiltProgram.h"
#include "tests/support/TempSettings.h"
#include "util/Cipher.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace gp::test {
namespace {

// Has the tool build a database and a folder of finger images, then sends each image through
// feature extraction and identification in both departments. The file name is the expected answer,
// so names and database contents must stay in step.
TEST(DemoDatabase, EveryFingerOfTheReaderFolderIsWhoItsNameSays)
{
    const QString tool = gp::test::builtProgram(QStringLiteral("tools/admin/gatepass-admin"));
    if (!QFile::exists(tool))
        GTEST_SKIP() << "gatepass-admin is not built";
    TempSettings settings;
    QTemporaryDir data;
    const QStringList args{QStringLiteral("demo-db"), QStringLiteral("--folder"), data.path(), QStringLiteral("--name"),
                           QStringLiteral("DEMO")};
    QProcess process;
    process.start(tool, args);
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // A second run without a terminal keeps the database it finds.
    process.start(tool, args);
    // With its input closed the second run cannot get an answer to a question. It must end with
    // exit code 3 and not 0, since --yes was not given.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 3);

    const QString connection = QStringLiteral("demo-check");
    {
        // The block limits the life of this handle: Qt requires that no QSqlDatabase copy or open
        // query remains when removeDatabase is called for the connection.
        QSqlDatabase db =
            db::openDatabase(connection, QStringLiteral("SQLITE:") + data.path(), QStringLiteral("DEMO"), {}, {});
        const QStringList fingers = QDir(data.filePath(QStringLiteral("fingers"))).entryList({QStringLiteral("*.png")});
        // The fixed count also keeps the loop from passing without a check when the folder is
        // empty or missing.
        ASSERT_EQ(fingers.size(), 16);
        for (const QString& file : fingers) {
            SCOPED_TRACE(file.toStdString());
            readers::RawSample raw;
            ASSERT_TRUE(raw.image.load(QDir(data.filePath(QStringLiteral("fingers"))).filePath(file)));
            const biometrics::FeatureExtraction fx = biometrics::extractFeatures(raw);
            ASSERT_FALSE(fx.poor) << fx.reason.toStdString();
            // Each print is tried in both departments, because a correct match in one is not
            // enough: the other must find no one.
            const std::optional<station::Person> user =
                station::identify(station::Department::Finance, fx.featureSet, db);
            const std::optional<station::Person> ao =
                station::identify(station::Department::Marketing, fx.featureSet, db);
            if (file.startsWith(QStringLiteral("Nobody"))) {
                EXPECT_FALSE(user || ao);
            } else if (file.startsWith(QStringLiteral("AO "))) {
                ASSERT_TRUE(ao);
                EXPECT_FALSE(user);
                EXPECT_TRUE(file.startsWith(QStringLiteral("AO ") + ao->name));
            } else {
                ASSERT_TRUE(user);
                EXPECT_FALSE(ao);
                // For "ADMIN - 0 (1).png" the last part after a space is "(1).png"; with code
                // ADMIN and level 0 the pattern gives the whole file name again, so both code and
                // level are checked.
                EXPECT_EQ(file,
                          QStringLiteral("%1 - %2 %3").arg(user->code).arg(user->level).arg(file.section(u' ', -1)));
                // The demo's passwords are the user codes in lower case, so ADMIN's stored value
                // must decrypt to "admin".
                EXPECT_EQ(mdlUTILS::decryptText(user->storedPassword.toString(), settings::cipherKey()),
                          user->code.toLower());
            }
        }
        const QVariant levels = db::scalar(QStringLiteral("SELECT COUNT(DISTINCT level) FROM TBLUSER"), {}, db);
        EXPECT_EQ(levels.toInt(), 5);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace
} // namespace gp::test
