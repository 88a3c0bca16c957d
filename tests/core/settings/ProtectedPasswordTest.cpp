#include "core/settings/ProtectedPassword.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/pfiPARM.h"
#include "tests/support/TempSettings.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace gp::settings;

TEST(ProtectedPassword, RoundTripThroughTheStoreWithoutClearText)
{
    gp::test::TempSettings temp;
    EXPECT_FALSE(QFile::exists(passwordKeyFile()));
    const QString clear = QStringLiteral("S3cret;{}=é");
    const QString stored = protectPassword(clear);
    EXPECT_TRUE(stored.startsWith(QStringLiteral("gpsb1:")));
    EXPECT_FALSE(stored.contains(QStringLiteral("S3cret")));
    EXPECT_NE(protectPassword(clear), stored) << "fresh nonce each time";

    gp::pfiPARM::instance().setRParm("PWD", stored);
    EXPECT_EQ(unprotectPassword(gp::pfiPARM::instance().getRParm("PWD")), clear);
    EXPECT_EQ(unprotectPassword(protectPassword(QString())), QString());

    struct stat st {
    };
    ASSERT_EQ(::stat(QFile::encodeName(passwordKeyFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ProtectedPassword, ValuesThatDoNotUnprotectAreClearText)
{
    gp::test::TempSettings temp;
    const QString stored = protectPassword(QStringLiteral("pw"));
    QString tampered = stored;
    tampered[tampered.size() - 3] = tampered.at(tampered.size() - 3) == u'A' ? u'B' : u'A';
    const QStringList values = {
        QStringLiteral("S4ndb0x"),        // written in clear by an earlier installation
        QString(),                        //
        QStringLiteral("gpsb1:"),         // prefix only
        QStringLiteral("gpsb1:!!notb64"), //
        QStringLiteral("gpsb1:AAAA"),     // too short for nonce and tag
        tampered,                         // authentication fails
    };
    for (const QString& v : values)
        EXPECT_EQ(unprotectPassword(v), v) << v.toStdString();

    // Another user's key (here: the key file replaced) cannot open it either.
    QFile::remove(passwordKeyFile());
    protectPassword(QStringLiteral("new key"));
    EXPECT_EQ(unprotectPassword(stored), stored);
}
