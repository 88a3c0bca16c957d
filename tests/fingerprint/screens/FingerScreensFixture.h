/*
 * Gives the screen tests a database, a simulated reader and fingers to touch it with. touch()
 * renders an impression and hands it to the reader, from where it reaches the listening screen;
 * verifies() puts a further impression through sample conversion and feature extraction and
 * compares it with a stored template. Widgets are reached by object name, so renaming one in a
 * screen breaks its tests. A derived fixture has to call this SetUp before it inserts rows.
 */
#pragma once
// A finance database, the simulated reader, synthetic fingers and the message-box log for the
// enrolment, image capture and password screen tests.

#include "core/db/Query.h"
#include "fingerprint/biometrics/Biometrics.h"
#include "fingerprint/biometrics/FPRegisterTemplateX.h"
#include "fingerprint/readers/Readers.h"
#include "fingerprint/synthetic/SyntheticFinger.h"
#include "tests/support/DatabaseFixture.h"
#include "tests/support/TempSettings.h"
#include "tests/support/UiCapture.h"
#include "util/HexCodec.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <map>
#include <memory>

namespace gp::test {

class FingerScreensTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Without a usable database neither the schema nor the reader is set up, and m_sim stays
        // null.
        if (IsSkipped() || HasFatalFailure())
            return;
        createFinanceSchema();
        m_sim = readers::installSimulatedReader();
    }
    void TearDown() override
    {
        // Runs after a skipped SetUp as well, so the simulated reader does not carry over into the
        // next test.
        readers::resetReaderBackend();
        DatabaseTest::TearDown();
    }

    readers::SimulatedBackend& sim() { return *m_sim; }

    // Impression `impression` (1-based) of synthetic finger `finger`.
    QImage finger(int finger, int impression)
    {
        // Builds a finger at its first use and keeps it for the rest of the test, so repeated
        // impressions come from the same object.
        auto it = m_fingers.find(finger);
        if (it == m_fingers.end())
            it = m_fingers.emplace(finger, std::make_unique<engine::SyntheticFinger>(7001, finger)).first;
        const engine::Image image = it->second->impression(impression);
        const QImage view(image.pixels.data, image.width(), image.height(), static_cast<qsizetype>(image.pixels.step),
                          QImage::Format_Grayscale8);
        // The QImage above only wraps the pixels of the local image, which are gone on return;
        // copy() gives the result its own.
        return view.copy();
    }
    void touch(int fingerNo, int impression) { m_sim->reader()->touch(finger(fingerNo, impression)); }
    // The four enrolment samples of a finger.
    void enrolTouches(int fingerNo)
    {
        // Uses impressions 1 up to the number of samples needed, so a test that wants an unseen
        // scan has to pick a higher one.
        for (int i = 1; i <= biometrics::FPRegisterTemplateX::kSamplesNeeded; ++i)
            touch(fingerNo, i);
    }
    // Whether a stored template (hex text) verifies a later impression of a finger.
    bool verifies(const QString& templateHex, int fingerNo, int impression)
    {
        const biometrics::Template stored = biometrics::importTemplate(mdlUTILS::hexToBytes(templateHex));
        readers::RawSample raw;
        raw.image = finger(fingerNo, impression);
        const biometrics::FeatureExtraction fx = biometrics::extractFeatures(readers::convertRawSample(raw));
        // False means either a mismatch or a scan too poor to compare.
        return !fx.poor && biometrics::verifyTemplate(stored, fx.featureSet);
    }

    static QVariant value(const QString& sql, const QVariantList& params) { return db::scalar(sql, params); }
    static void exec(const QString& sql, const QVariantList& params = {}) { db::execute(sql, params); }

    template <typename T> static T* child(QWidget* screen, const char* name)
    {
        // Searches by type as well as name: a widget with the right name but another class is
        // reported as missing.
        T* widget = screen->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QString text(QWidget* screen, const char* labelName) { return child<QLabel>(screen, labelName)->text(); }
    static bool enabled(QWidget* screen, const char* buttonName)
    {
        return child<QPushButton>(screen, buttonName)->isEnabled();
    }
    // QPushButton::click() does nothing on a disabled button, so a test that relies on the click
    // should check enabled() first.
    static void click(QWidget* screen, const char* buttonName) { child<QPushButton>(screen, buttonName)->click(); }
    static bool showsPicture(QWidget* screen) { return !child<QLabel>(screen, "picSample")->pixmap().isNull(); }
    // Shows the screen as the operator would have it and waits until it has the focus.
    static void showActive(QWidget* screen)
    {
        screen->show();
        // hasFocus() is true only in the active window, so focus checks depend on this step. The
        // assertion below ends this helper, not the calling test.
        QApplication::setActiveWindow(screen);
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    }

    TempSettings m_settings;
    MessageCapture m_boxes;

private:
    // Not owned here: the pointer comes from installSimulatedReader() and is not deleted by this
    // class.
    readers::SimulatedBackend* m_sim = nullptr;
    std::map<int, std::unique_ptr<engine::SyntheticFinger>> m_fingers;
};

} // namespace gp::test
