/*
 * Tests the screen that shows and changes the password of an AO. The screen deciphers the stored
 * value on opening; Save trims the entry, checks it, and either writes its cipher text and closes,
 * or shows a message and leaves the row alone. Expected values are enciphered with the same key
 * the program options supply and compared as text, which relies on equal input giving equal cipher
 * text.
 */
#include "FingerScreensFixture.h"

#include "core/settings/ProgramOptions.h"
#include "fingerprint/screens/formPASS.h"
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
        if (IsSkipped() || HasFatalFailure())
            return;
        // The TBLAO name and the one in FINGERAO differ, so the label test can tell which of them
        // the screen shows.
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

// Each case saves one entry over a known password. A refusal must leave that password stored, the
// screen open and the focus back in the field.
TEST_P(PasswordScreen, storesOnlyTrimmedPasswordsOfAsciiLettersAndDigits)
{
    struct Case {
        const char16_t* typed;
        const char* refusal; // nullptr when the password is stored
        const char16_t* stored;
    };
    const char* const invalid = "Invalid character in password!";
    const char* const tooLong = "Password terlalu panjang (maksimal 15 karakter)";
    // Trimming comes before the length check: 15 characters with a blank on both sides make 17 and
    // are accepted, while 16 without blanks are refused. A blank inside the text is invalid, and
    // so is an accented letter. An empty or all-blank entry is stored as an empty password.
    const Case cases[] = {
        {u"Rahasia123", nullptr, u"Rahasia123"},
        {u"  pass9  ", nullptr, u"pass9"},
        {u"", nullptr, u""},
        {u"   ", nullptr, u""},
        {u"Abcdefghij12345", nullptr, u"Abcdefghij12345"},
        {u" Abcdefghij12345 ", nullptr, u"Abcdefghij12345"},
        {u"Abcdefghij123456", tooLong, nullptr},
        {u"dua kata", invalid, nullptr},
        {u"titik.", invalid, nullptr},
        {u"caf\u00e9", invalid, nullptr},
        {u"x_y", invalid, nullptr},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(typed.toStdString());
        // Restores the old password first, as an earlier accepted case has overwritten it.
        exec("UPDATE FINGERAO SET password = ? WHERE kode = ?", {cipher("lama1"), "AO001"});
        // A log of its own for each case, so that boxes from earlier cases do not appear in
        // texts().
        gp::test::MessageCapture boxes;
        gp::fingerprint::formPASS screen("AO001");
        showActive(&screen);
        passwordField(&screen)->setText(typed);
        click(&screen, "cmdSAVE");
        if (!c.refusal) {
            EXPECT_TRUE(boxes.texts().isEmpty());
            EXPECT_EQ(screen.result(), QDialog::Accepted);
            EXPECT_EQ(storedPassword(), cipher(QString::fromUtf16(c.stored)));
        } else {
            EXPECT_EQ(boxes.texts(), QStringList{c.refusal});
            EXPECT_EQ(boxes.last().title, "Info");
            EXPECT_TRUE(screen.isVisible());
            EXPECT_TRUE(passwordField(&screen)->hasFocus());
            EXPECT_EQ(storedPassword(), cipher("lama1"));
        }
    }
}

// The field must not cut a long value on loading. If it did, Save would find 15 valid characters
// and replace the 20-character password with them; instead the length check refuses it.
TEST_P(PasswordScreen, aStoredPasswordLongerThanTheFieldIsShownWholeAndNeverSavedCut)
{
    const QString stored = QStringLiteral("PanjangSekali2026xyz"); // 20 characters, set elsewhere
    exec("UPDATE FINGERAO SET password = ? WHERE kode = ?", {cipher(stored), "AO001"});
    gp::test::MessageCapture boxes;
    gp::fingerprint::formPASS screen("AO001");
    showActive(&screen);
    EXPECT_EQ(passwordField(&screen)->text(), stored);
    click(&screen, "cmdSAVE"); // unchanged
    EXPECT_EQ(boxes.texts(), QStringList{"Password terlalu panjang (maksimal 15 karakter)"});
    EXPECT_TRUE(screen.isVisible());
    EXPECT_EQ(storedPassword(), cipher(stored));
}

// Opening and saving without an edit must leave the stored value as it was, whether or not the
// password was made visible in between.
TEST_P(PasswordScreen, opensMaskedWithTheDecipheredPasswordAndSavesItBackUnchanged)
{
    exec("UPDATE FINGERAO SET password = ? WHERE kode = ?", {cipher("Rahasia9"), "AO001"});
    gp::fingerprint::formPASS screen("AO001");
    EXPECT_EQ(text(&screen, "lblUSER"), "BUDI S (AO001)");
    QLineEdit* field = passwordField(&screen);
    EXPECT_EQ(field->text(), "Rahasia9");
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    // The mask character comes from the widget's style, not from a QLineEdit property, so the
    // style has to be asked.
    EXPECT_EQ(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field), int('*'));
    click(&screen, "cmdA");
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
    click(&screen, "cmdA");
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);

    click(&screen, "cmdSAVE");
    EXPECT_EQ(storedPassword(), cipher("Rahasia9"));
    EXPECT_EQ(gp::mdlUTILS::decryptText(storedPassword(), gp::settings::cipherKey()), "Rahasia9");

    // A NULL password opens as an empty field and raises no error.
    exec("UPDATE FINGERAO SET password = NULL WHERE kode = ?", {"AO001"});
    gp::fingerprint::formPASS empty("AO001");
    EXPECT_EQ(passwordField(&empty)->text(), "");
}

GP_DATABASE_TEST_SUITE(PasswordScreen);

} // namespace
