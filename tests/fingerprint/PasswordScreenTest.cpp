/*
 * Drives the password dialog against a seeded FINGERAO row and checks what ends up in the
 * database. The fixture inserts one person, AO001; each test writes an enciphered password
 * straight into the row, opens the screen, clicks its buttons by object name and reads the column
 * back. Expected values go through the same cipher and key as the stored ones, so the comparisons
 * rely on equal plain text giving equal cipher text.
 */
#include "FingerScreensFixture.h"

#include "core/settings/ProgramOptions.h"
#include "fingerprint/formPASS.h"
#include "util/Cipher.h"

#include <QStyle>

namespace {

using gp::test::FingerScreensTest;

class PasswordScreen : public FingerScreensTest
{
protected:
    void SetUp() override
    {
        FingerScreensTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the inserts run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The two names differ on purpose: the label test expects "BUDI S", so it shows that the
        // name comes from TBLAO with its trailing blanks cut, not from FINGERAO.
        exec("INSERT INTO TBLAO (kdao, keterangan) VALUES (?, ?)", {"AO001", "BUDI S   "});
        exec("INSERT INTO FINGERAO (kode, nama, fingerimg, fingerdata) VALUES (?, ?, ?, ?)",
             {"AO001", "BUDI", QByteArray("BM1"), "0A0B"});
    }
    static QString cipher(const QString& plain) { return gp::mdlUTILS::encryptText(plain, gp::settings::cipherKey()); }
    static QString storedPassword()
    {
        return value("SELECT password FROM FINGERAO WHERE kode = ?", {"AO001"}).toString();
    }
    static QLineEdit* passwordField(QWidget* screen) { return child<QLineEdit>(screen, "txtPASS"); }
};

TEST_P(PasswordScreen, storesOnlyTrimmedPasswordsOfAsciiLettersAndDigits)
{
    struct Case {
        const char16_t* typed;
        bool accepted;
        // Null for refused input, and read only when accepted is true.
        const char16_t* stored;
    };
    const Case cases[] = {
        {u"Rahasia123", true, u"Rahasia123"},
        {u"  pass9  ", true, u"pass9"},
        {u"", true, u""},
        {u"   ", true, u""},
        {u"dua kata", false, nullptr},
        {u"titik.", false, nullptr},
        {u"caf\u00e9", false, nullptr},
        {u"x_y", false, nullptr},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(typed.toStdString());
        // Every case starts again from a known password, so a refused save can be told from one
        // that wrote something.
        exec("UPDATE FINGERAO SET password = ? WHERE kode = ?", {cipher("lama1"), "AO001"});
        gp::test::MessageCapture boxes;
        gp::formPASS screen("AO001");
        // The window must be active, or the hasFocus check below could not hold.
        showActive(&screen);
        passwordField(&screen)->setText(typed);
        click(&screen, "cmdSAVE");
        if (c.accepted) {
            EXPECT_TRUE(boxes.texts().isEmpty());
            EXPECT_EQ(screen.result(), QDialog::Accepted);
            EXPECT_EQ(storedPassword(), cipher(QString::fromUtf16(c.stored)));
        } else {
            EXPECT_EQ(boxes.texts(), QStringList{"Invalid character in password!"});
            EXPECT_EQ(boxes.last().title, "Info");
            EXPECT_TRUE(screen.isVisible());
            EXPECT_TRUE(passwordField(&screen)->hasFocus());
            EXPECT_EQ(storedPassword(), cipher("lama1"));
        }
    }
}

TEST_P(PasswordScreen, opensMaskedWithTheDecipheredPasswordAndSavesItBackUnchanged)
{
    exec("UPDATE FINGERAO SET password = ? WHERE kode = ?", {cipher("Rahasia9"), "AO001"});
    gp::formPASS screen("AO001");
    EXPECT_EQ(text(&screen, "lblUSER"), "BUDI S (AO001)");
    QLineEdit* field = passwordField(&screen);
    EXPECT_EQ(field->text(), "Rahasia9");
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->maxLength(), 15);
    EXPECT_EQ(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field), int('*'));
    // The button toggles: the first click reveals the text, the second masks it again.
    click(&screen, "cmdA");
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
    click(&screen, "cmdA");
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);

    click(&screen, "cmdSAVE");
    EXPECT_EQ(storedPassword(), cipher("Rahasia9"));
    EXPECT_EQ(gp::mdlUTILS::decryptText(storedPassword(), gp::settings::cipherKey()), "Rahasia9");

    // A NULL password must open as an empty field.
    exec("UPDATE FINGERAO SET password = NULL WHERE kode = ?", {"AO001"});
    gp::formPASS empty("AO001");
    EXPECT_EQ(passwordField(&empty)->text(), "");
}

GP_DATABASE_TEST_SUITE(PasswordScreen);

} // namespace
