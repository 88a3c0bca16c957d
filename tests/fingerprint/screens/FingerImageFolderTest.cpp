/*
 * Checks the folder in which finger pictures pass between screen and disk. A captured image is
 * written as a bitmap and read back as bytes; stored bytes are written to a second file and
 * decoded by content. The folder is closed to other users and disappears with its object.
 */
#include "fingerprint/screens/FingerImageFolder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Draws diagonal stripes four pixels wide: x + y from 0 to 3 gives 220, from 4 to 7 gives 40. Rows
// are addressed through bytesPerLine() because QImage pads them to four bytes, so a width of 30
// takes 32.
QImage greyRidges(int w, int h)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.bits()[y * image.bytesPerLine() + x] = static_cast<uchar>(((x + y) / 4 % 2) ? 40 : 220);
    return image;
}

TEST(FingerImageFolder, keepsBothFilesInAPrivateFolderRemovedOnClose)
{
    // Declared outside the block so the path can still be checked once the folder object is gone.
    QString folder;
    {
        gp::fingerprint::FingerImageFolder files;
        ASSERT_TRUE(files.isValid());
        folder = files.path();
#ifndef Q_OS_WIN
        // Windows has no mode bits: there the folder is private by the ACL of the user's own temporary folder.
        const QFileInfo info(folder);
        EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::WriteOther | QFile::ExeOther),
                  QFile::Permissions());
        EXPECT_TRUE(info.permissions().testFlag(QFile::ExeOwner));
#endif
        EXPECT_EQ(QFileInfo(files.capturedPath()).fileName(), "finger.jpg");
        EXPECT_EQ(QFileInfo(files.storedPath()).fileName(), "tmpfinger.jpg");
        // The folder must not lie directly beside the program.
        EXPECT_NE(QFileInfo(folder).absolutePath(), QDir(QCoreApplication::applicationDirPath()).absolutePath());

        ASSERT_TRUE(files.writeCaptured(greyRidges(60, 80)));
        const QByteArray bytes = files.readCaptured();
        // A Windows bitmap despite the .jpg name: the finance applications read it as such.
        EXPECT_TRUE(bytes.startsWith("BM"));
        EXPECT_TRUE(QFile::exists(files.capturedPath()));
#ifndef Q_OS_WIN
        EXPECT_EQ(QFileInfo(files.capturedPath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                  QFile::Permissions());
#endif

        const QImage shown = files.showStored(bytes);
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.size(), QSize(60, 80));
        QFile stored(files.storedPath());
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        // The stored file holds the given bytes unchanged, not a re-encoded picture.
        EXPECT_EQ(stored.readAll(), bytes);
    }
    EXPECT_FALSE(QDir(folder).exists());
}

// PNG bytes decode although the stored file is named .jpg, and bytes that are no picture give a
// null image.
TEST(FingerImageFolder, readsAPictureByContentNotByName)
{
    gp::fingerprint::FingerImageFolder files;
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(greyRidges(30, 20).save(&buffer, "PNG"));
    }
    EXPECT_EQ(files.showStored(png).size(), QSize(30, 20));
    EXPECT_TRUE(files.showStored(QByteArray("not a picture")).isNull());
}

} // namespace
