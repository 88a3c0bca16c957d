#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/settings/SessionGlobals.h"
#include "core/settings/SettingsStore.h"
#include "fingerprint/readers/Readers.h"

using namespace gp::readers;

TEST(ReaderSettings, SectionReaderChoosesTheBackend)
{
    QTemporaryDir dir;
    gp::settings::setSettingsFolderForTesting(dir.path());
    const QString savedApp = gp::gAppName;
    gp::gAppName = QStringLiteral("CABANG READER TEST");

    {
        auto store = gp::settings::openStore(gp::gAppName);
        store->beginGroup(QStringLiteral("Reader"));
        store->setValue(QStringLiteral("DRIVER"), QStringLiteral(" Simulated "));
        store->setValue(QStringLiteral("INBOX"), dir.filePath(QStringLiteral("inbox")));
        store->setValue(QStringLiteral("WINDOW"), QStringLiteral("0"));
        store->setValue(QStringLiteral("DPI"), QStringLiteral("569"));
        store->setValue(QStringLiteral("ARMSECONDS"), QStringLiteral("abc"));
    }
    gp::settings::ReaderSettings s = gp::settings::ReaderSettings::load();
    EXPECT_EQ(s.driver, QStringLiteral("simulated"));
    EXPECT_EQ(s.inbox, dir.filePath(QStringLiteral("inbox")));
    EXPECT_FALSE(s.window);
    EXPECT_EQ(s.dpi, 569);
    EXPECT_EQ(s.armSeconds, 0) << "a value that is no number keeps the default";

    // The process-wide backend comes from these settings on first use.
    resetReaderBackend();
    EXPECT_EQ(readerBackend().kind(), QStringLiteral("simulated"));
    ReaderList myDevices;
    EXPECT_EQ(myDevices.readerCount(), 1);
    resetReaderBackend();

    s.driver = QStringLiteral("fancy");
    try {
        createReaderBackend(s);
        ADD_FAILURE() << "an unknown driver was accepted";
    } catch (const ReaderError& e) {
        EXPECT_EQ(e.code(), int(kErrorNotAvailable));
    }

    s.driver = QStringLiteral("simulated");
    s.window = true;
    s.fingers = dir.filePath(QStringLiteral("fingers"));
    s.dpi = 0;
    s.save();
    const gp::settings::ReaderSettings again = gp::settings::ReaderSettings::load();
    EXPECT_TRUE(again.window);
    EXPECT_EQ(again.fingers, s.fingers);
    EXPECT_EQ(again.dpi, 0) << "0 is the default again";

    gp::gAppName = savedApp;
    gp::settings::setSettingsFolderForTesting(QString());
}
