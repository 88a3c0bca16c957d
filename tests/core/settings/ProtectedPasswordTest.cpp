#include "core/settings/ProtectedPassword.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/pfiPARM.h"
#include "tests/support/TempSettings.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace gp::settings;

namespace {
// libsodium's secret box with the user's key file on Linux, DPAPI on Windows.
#ifdef Q_OS_WIN
const QString kPrefix = QStringLiteral("gpdp1:");
#else
const QString kPrefix = QStringLiteral("gpsb1:");
#endif
} // namespace

TEST(ProtectedPassword, RoundTripThroughTheStoreWithoutClearText)
{
    gp::test::TempSettings temp;
#ifndef Q_OS_WIN
    EXPECT_FALSE(QFile::exists(passwordKeyFile()));
#endif
    const QString clear = QStringLiteral("S3cret;{}=é");
    const QString stored = protectPassword(clear);
    EXPECT_TRUE(stored.startsWith(kPrefix));
    EXPECT_FALSE(stored.contains(QStringLiteral("S3cret")));
    EXPECT_NE(protectPassword(clear), stored) << "fresh nonce (DPAPI: fresh salt) each time";

    gp::pfiPARM::instance().setRParm("PWD", stored);
    EXPECT_EQ(unprotectPassword(gp::pfiPARM::instance().getRParm("PWD")), clear);
    EXPECT_EQ(unprotectPassword(protectPassword(QString())), QString());

#ifndef Q_OS_WIN
    struct stat st {
    };
    ASSERT_EQ(::stat(QFile::encodeName(passwordKeyFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
}

TEST(ProtectedPassword, ValuesThatDoNotUnprotectAreClearText)
{
    gp::test::TempSettings temp;
    const QString stored = protectPassword(QStringLiteral("pw"));
    QString tampered = stored;
    tampered[tampered.size() - 3] = tampered.at(tampered.size() - 3) == u'A' ? u'B' : u'A';
    const QStringList values = {
        QStringLiteral("S4ndb0x"), // written in clear by an earlier installation
        QString(),                 //
        kPrefix,                   // prefix only
        kPrefix + "!!notb64",      //
        kPrefix + "AAAA",          // too short for nonce and tag
        tampered,                  // authentication fails
    };
    for (const QString& v : values)
        EXPECT_EQ(unprotectPassword(v), v) << v.toStdString();

#ifndef Q_OS_WIN
    // Another user's key (here: the key file replaced) cannot open it either.
    QFile::remove(passwordKeyFile());
    protectPassword(QStringLiteral("new key"));
    EXPECT_EQ(unprotectPassword(stored), stored);
#endif
}
