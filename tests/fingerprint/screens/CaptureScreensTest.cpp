/*
 * Drives the image capture screens for users and AOs with simulated touches and checks what
 * reaches the picture, the labels and the database. RUN starts a capture, a touch fills the
 * picture and enables Save, and Save writes the captured file's bytes to TBLUSER or FINGERAO. Load
 * goes the other way, from the stored image to the picture, while Cancel clears the picture and
 * ends a running capture.
 */
#include "FingerScreensFixture.h"

#include "fingerprint/screens/formGETFINGER.h"
#include "fingerprint/screens/formGETFINGERAO.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace {

using gp::test::FingerScreensTest;

// Seeds ANDI without an image, so a NULL afterwards proves that nothing was saved. The AO name
// carries trailing spaces that the screen must not show, as in DEWI LESTARI (AO003).
class CaptureScreens : public FingerScreensTest
{
protected:
    void SetUp() override
    {
        FingerScreensTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("INSERT INTO TBLUSER (namauser, level) VALUES (?, ?)", {"ANDI", 4});
        exec("INSERT INTO TBLAO (kdao, keterangan) VALUES (?, ?)", {"AO003", "DEWI LESTARI   "});
    }

    QByteArray bitmapOf(int fingerNo)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        finger(fingerNo, 1).save(&buffer, "BMP");
        return bytes;
    }
    static QImage shown(QWidget* screen) { return child<QLabel>(screen, "picSample")->pixmap().toImage(); }
};

TEST_P(CaptureScreens, saveStoresExactlyTheBytesOfTheCapturedFile)
{
    QString folder;
    // On the heap so that the test can delete it and then see its folder gone; the path is copied
    // out beforehand because files() belongs to the screen.
    auto* screen = new gp::fingerprint::formGETFINGER("ANDI");
    EXPECT_EQ(text(screen, "lblUSER"), "ANDI");
    EXPECT_FALSE(enabled(screen, "cmdSAVE"));
    click(screen, "cmdRUN");
    EXPECT_EQ(text(screen, "lblMessages"), "Put your finger on the sensor");
    touch(2, 3);
    EXPECT_EQ(text(screen, "lblEvents"), "Done");
    EXPECT_TRUE(showsPicture(screen));
    EXPECT_EQ(shown(screen).size(), child<QLabel>(screen, "picSample")->size());
    EXPECT_TRUE(enabled(screen, "cmdSAVE"));

    folder = screen->files().path();
    QByteArray written;
    {
        // Closed again before the screen goes: Windows removes no folder that holds an open file.
        QFile file(screen->files().capturedPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        written = file.readAll();
    }
    EXPECT_TRUE(written.startsWith("BM"));

    click(screen, "cmdSAVE");
    EXPECT_EQ(m_boxes.last().text, "Finger berhasil disimpan");
    EXPECT_EQ(m_boxes.last().title, "Vantora");
    // Compared byte for byte with the file: a bitmap encoded anew from the label, whose picture is
    // sized to fit it, need not match.
    EXPECT_EQ(value("SELECT imgfinger FROM TBLUSER WHERE namauser = ?", {"ANDI"}).toByteArray(), written);
    EXPECT_FALSE(enabled(screen, "cmdSAVE"));
    EXPECT_FALSE(showsPicture(screen));
    EXPECT_EQ(text(screen, "lblEvents"), "");
    EXPECT_EQ(text(screen, "lblMessages"), "");

    delete screen;
    EXPECT_FALSE(QDir(folder).exists());
}

// AO003 has no FINGERAO row at first, so Save must insert one, with the name from TBLAO. It stores
// the image alone and leaves fingerdata NULL.
TEST_P(CaptureScreens, aoSaveAddsTheRowWithCodeAndName)
{
    gp::fingerprint::formGETFINGERAO screen("AO003");
    EXPECT_EQ(text(&screen, "lblUSER"), "DEWI LESTARI (AO003)");
    click(&screen, "cmdRUN");
    touch(3, 2);
    click(&screen, "cmdSAVE");
    EXPECT_EQ(m_boxes.last().text, "Finger berhasil disimpan");
    EXPECT_EQ(value("SELECT nama FROM FINGERAO WHERE kode = ?", {"AO003"}).toString().trimmed(), "DEWI LESTARI");
    EXPECT_EQ(value("SELECT fingerimg FROM FINGERAO WHERE kode = ?", {"AO003"}).toByteArray(),
              screen.files().readCaptured());
    EXPECT_TRUE(value("SELECT fingerdata FROM FINGERAO WHERE kode = ?", {"AO003"}).isNull());
}

// An enabled Save does not prove that there is a picture, so the save itself must check and refuse
// with a message.
TEST_P(CaptureScreens, saveWithoutAPictureOnScreenStoresNothing)
{
    gp::fingerprint::formGETFINGER screen("ANDI");
    click(&screen, "cmdRUN");
    touch(2, 1);
    click(&screen, "cmdRUN"); // a second RUN clears the picture, Save stays enabled
    EXPECT_FALSE(showsPicture(&screen));
    ASSERT_TRUE(enabled(&screen, "cmdSAVE"));
    click(&screen, "cmdSAVE");
    EXPECT_EQ(m_boxes.texts(), QStringList{"Finger belum di Loading....."});
    EXPECT_EQ(m_boxes.last().title, "Vantora");
    EXPECT_TRUE(value("SELECT imgfinger FROM TBLUSER WHERE namauser = ?", {"ANDI"}).isNull());
}

TEST_P(CaptureScreens, loadFingerShowsTheStoredImageEveryTime)
{
    const QByteArray stored = bitmapOf(5);
    exec("UPDATE TBLUSER SET imgfinger = ? WHERE namauser = ?", {stored, "ANDI"});
    exec("INSERT INTO FINGERAO (kode, nama) VALUES (?, ?)", {"AO003", "DEWI"});

    gp::fingerprint::formGETFINGER user("ANDI");
    click(&user, "cmdLOAD");
    ASSERT_TRUE(showsPicture(&user));
    const QImage first = shown(&user);
    // boundedTo takes the smaller width and the smaller height, so this holds when the picture
    // fits the label both ways: 200x300 against 250x250 gives 200x250 and fails.
    EXPECT_EQ(first.size().boundedTo(child<QLabel>(&user, "picSample")->size()), first.size());
    QFile out(user.files().storedPath());
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), stored);
    click(&user, "cmdLOAD");
    EXPECT_EQ(shown(&user), first);

    // An AO row without an image: nothing changes and nothing is said.
    gp::fingerprint::formGETFINGERAO ao("AO003");
    click(&ao, "cmdLOAD");
    EXPECT_FALSE(showsPicture(&ao));
    // The AO screen reads its row afresh on each press.
    exec("UPDATE FINGERAO SET fingerimg = ? WHERE kode = ?", {stored, "AO003"});
    click(&ao, "cmdLOAD");
    EXPECT_TRUE(showsPicture(&ao));
    EXPECT_TRUE(m_boxes.texts().isEmpty());
}

TEST_P(CaptureScreens, cancelStopsARunningCaptureAndAlwaysClearsThePicture)
{
    exec("UPDATE TBLUSER SET imgfinger = ? WHERE namauser = ?", {bitmapOf(5), "ANDI"});
    gp::fingerprint::formGETFINGER screen("ANDI");

    // Nothing running: the picture goes and Save is disabled, the prompt stays as it was.
    click(&screen, "cmdLOAD");
    ASSERT_TRUE(showsPicture(&screen));
    click(&screen, "cmdCANCEL");
    EXPECT_FALSE(showsPicture(&screen));
    EXPECT_FALSE(enabled(&screen, "cmdSAVE"));
    EXPECT_EQ(text(&screen, "lblMessages"), "");

    click(&screen, "cmdRUN");
    // Losing and regaining the reader is reported but does not end the capture: the touch that
    // follows enables Save without another RUN.
    sim().disconnectReader();
    EXPECT_EQ(text(&screen, "lblEvents"), "Device disconnected");
    sim().connectReader();
    EXPECT_EQ(text(&screen, "lblEvents"), "Device connected");
    touch(2, 2);
    ASSERT_TRUE(enabled(&screen, "cmdSAVE"));
    click(&screen, "cmdCANCEL");
    // A sample had already arrived, yet Cancel still answers as for a running operation, so one
    // touch does not end the operation.
    EXPECT_EQ(text(&screen, "lblMessages"), "Operation canceled");
    EXPECT_FALSE(showsPicture(&screen));
    EXPECT_FALSE(enabled(&screen, "cmdSAVE"));
    EXPECT_FALSE(screen.state().running());
    touch(2, 3); // the capture stopped: no Done
    EXPECT_FALSE(showsPicture(&screen));

    // A fresh operation captures again.
    click(&screen, "cmdRUN");
    touch(2, 4);
    EXPECT_TRUE(showsPicture(&screen));
}

// The missing row is told as soon as the screen opens, yet a finger can still be captured. Save
// must then show a message naming the user instead of reporting success, and must not insert a
// row.
TEST_P(CaptureScreens, aUserNameWithoutARowIsToldAndNothingIsStored)
{
    gp::fingerprint::formGETFINGER screen("NOBODY");
    EXPECT_TRUE(text(&screen, "lblMessages").contains("tidak ada di TBLUSER"));
    click(&screen, "cmdRUN");
    touch(1, 1);
    click(&screen, "cmdSAVE");
    EXPECT_TRUE(m_boxes.last().text.contains("NOBODY"));
    EXPECT_NE(m_boxes.last().text, "Finger berhasil disimpan");
    EXPECT_EQ(value("SELECT COUNT(*) FROM TBLUSER WHERE namauser = ?", {"NOBODY"}).toInt(), 0);
    const int boxes = int(m_boxes.shown().size());
    click(&screen, "cmdLOAD");
    // Load stays silent here: no box is added to those already shown.
    EXPECT_EQ(m_boxes.shown().size(), boxes);
}

GP_DATABASE_TEST_SUITE(CaptureScreens);

} // namespace
