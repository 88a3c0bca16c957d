// Every screen of both programs, made as its opener makes it, offscreen: what holds for all of them alike.
#include "core/Globals.h"
#include "core/db/Query.h"
#include "fingerprint/readers/Readers.h"
#include "fingerprint/screens/formGETFINGER.h"
#include "fingerprint/screens/formGETFINGERAO.h"
#include "fingerprint/screens/formPASS.h"
#include "fingerprint/screens/formREGFINGER.h"
#include "fingerprint/screens/formREGFINGERAO.h"
#include "screens/lookup/formBROWSE.h"
#include "screens/setup/formSETUP.h"
#include "station/formFINGER.h"
#include "station/multi/formFINGER.h"
#include "tests/support/DatabaseFixture.h"
#include "tests/support/TempSettings.h"
#include "tests/support/UiCapture.h"
#include "users/formACCESS.h"
#include "users/formUSER.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace gp::test {
namespace {

// The name goes into failure traces, since a loop over screens would otherwise not say which one
// failed. make builds a new dialog at each call and hands it to the caller, who owns it.
struct Screen {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
};

// T is named at the call and Args are deduced. Parameters and captures are both copies, because
// the returned factory is kept in a static list and runs long after temporaries such as
// QStringLiteral("BUDI") are gone.
template <typename T, typename... Args> std::function<std::unique_ptr<QDialog>()> made(Args... args)
{
    return [=] { return std::unique_ptr<QDialog>(new T(args...)); };
}

std::unique_ptr<QDialog> browseList()
{
    // formBROWSE takes its title and query through fields and then load(), not through its
    // constructor, so made() cannot build it and this hand-written factory stands in its place.
    auto browse = std::make_unique<lookup::formBROWSE>();
    browse->BROWSE_TITLE = QStringLiteral("Daftar Cabang");
    browse->BROWSE_SQL = {QStringLiteral("SELECT kdcab, keterangan FROM TBLCABANG ORDER BY kdcab"), {}};
    browse->load();
    return browse;
}

const std::vector<Screen>& everyScreen()
{
    // The list is built once, at the first call, and holds factories rather than dialogs. No
    // screen is constructed until make() is called, so the rows that SetUp() inserts are there by
    // then.
    static const std::vector<Screen> screens = {
        {"formSETUP (gatepass)", made<setup::formSETUP>(setup::SetupVariant::gatepass())},
        {"formSETUP (gatepass-multi)", made<setup::formSETUP>(setup::SetupVariant::multi())},
        {"formBROWSE", browseList},
        {"formFINGER (gatepass)", made<station::formFINGER>()},
        {"formFINGER (gatepass-multi)", made<multi::formFINGER>()},
        {"formUSER", made<users::formUSER>()},
        {"formACCESS", made<users::formACCESS>(QStringLiteral("BUDI"))},
        {"formREGFINGER", made<fingerprint::formREGFINGER>(QStringLiteral("BUDI"))},
        {"formREGFINGERAO", made<fingerprint::formREGFINGERAO>()},
        {"formGETFINGER", made<fingerprint::formGETFINGER>(QStringLiteral("BUDI"))},
        {"formGETFINGERAO", made<fingerprint::formGETFINGERAO>(QStringLiteral("A01"))},
        {"formPASS", made<fingerprint::formPASS>(QStringLiteral("A01"))},
    };
    return screens;
}

class EveryScreenTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or fatal failure inside the base SetUp() returns from that function alone.
        // Without this check the code below would go on to run SQL without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tables must exist before the inserts. BUDI and A01 are the keys that everyScreen()
        // passes to the screens, so renaming either means changing both places.
        createFinanceSchema();
        db::execute(QStringLiteral("INSERT INTO TBLCABANG (kdcab, keterangan) VALUES ('JKT', 'JAKARTA')"));
        db::execute(QStringLiteral("INSERT INTO TBLUSER (namauser, level, kodecab) VALUES ('BUDI', 4, 'JKT')"));
        db::execute(QStringLiteral("INSERT INTO FINGERAO (kode, nama) VALUES ('A01', 'ANI')"));
        readers::installSimulatedReader();
        gLevel = 0;
    }
    void TearDown() override
    {
        // gLevel and the reader backend are globals that outlive the fixture, so both are put back
        // here or the next test in the process would inherit them.
        gLevel = kNoLevel;
        readers::resetReaderBackend();
        DatabaseTest::TearDown();
    }

    // As members these are in place before SetUp() runs and are destroyed after TearDown(), so
    // they cover every screen that a test opens.
    TempSettings m_settings;
    MessageCapture m_boxes;
    ModalCapture m_modals;
};

TEST_P(EveryScreenTest, FitsTheBranchScreen)
{
    // A branch screen is 1024 x 768. The desktop adds a frame to the window (borders up to 8 pixels, a title bar
    // up to 32) and keeps up to 48 pixels at the bottom for its taskbar.
    constexpr int kScreenWidth = 1024;
    constexpr int kScreenHeight = 768;
    constexpr int kBorder = 8;
    constexpr int kTitleBar = 32;
    constexpr int kTaskbar = 48;
    for (const Screen& s : everyScreen()) {
        SCOPED_TRACE(s.name);
        const std::unique_ptr<QDialog> screen = s.make();
        // The size is read after the window is exposed, when the layout has been applied.
        // ASSERT_TRUE leaves the whole test, so screens later in the list go unchecked if one
        // fails to appear.
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        // With two borders of 8 the widest screen that passes is 1024 - 16 = 1008 pixels.
        EXPECT_LE(screen->width() + 2 * kBorder, kScreenWidth) << screen->width();
        // The tallest that passes is 768 - 32 - 8 - 48 = 680 pixels; the top border counts as part
        // of the title bar.
        EXPECT_LE(screen->height() + kTitleBar + kBorder + kTaskbar, kScreenHeight) << screen->height();
    }
}

TEST_P(EveryScreenTest, EnterPressesTheFocusedButton)
{
    for (const Screen& s : everyScreen()) {
        // Names are kept rather than pointers, as the buttons die with this first instance. Each
        // button is then tried on a fresh screen, because a click may change or close the one it
        // belongs to.
        QStringList buttons;
        {
            const std::unique_ptr<QDialog> screen = s.make();
            screen->show();
            // isVisibleTo() asks about visibility relative to the dialog, which leaves out buttons
            // on hidden parts. The mask also accepts StrongFocus, since that policy includes the
            // TabFocus bit.
            for (const QPushButton* b : screen->findChildren<QPushButton*>())
                if (b->isVisibleTo(screen.get()) && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus))
                    buttons << b->objectName();
        }
        for (const QString& name : buttons) {
            SCOPED_TRACE(std::string(s.name) + " " + name.toStdString());
            const std::unique_ptr<QDialog> screen = s.make();
            screen->show();
            // hasFocus() is true only in the active window, so activation has to come before
            // setFocus().
            QApplication::setActiveWindow(screen.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
            auto* button = screen->findChild<QPushButton*>(name);
            int pressed = 0;
            QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
            button->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(button->hasFocus());
            // In a QDialog, Return on a button without autoDefault goes to the dialog's default
            // button instead. Counting clicks on the focused button catches that case, and a
            // double press as well.
            QTest::keyClick(button, Qt::Key_Return);
            EXPECT_EQ(pressed, 1);
        }
    }
}

// Only SQLite: what a screen looks like does not depend on the backend.
INSTANTIATE_TEST_SUITE_P(Db, EveryScreenTest, ::testing::Values(Backend::Sqlite), backendName);

} // namespace
} // namespace gp::test
