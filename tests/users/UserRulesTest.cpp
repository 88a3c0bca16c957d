/*
 * Checks the rules behind the user screen as plain function calls, with no window or database. The
 * two level tests belong together: one asks which levels may be picked, the other whether a chosen
 * level may be stored. They differ in one case, since a level left unchanged may be stored
 * although no option is enabled for it. The longer rules run through tables of cases.
 */
#include "users/UserRules.h"
#include "util/ValidatePassword.h"

#include <gtest/gtest.h>

using namespace gp::users;

TEST(UserRules, LevelOptionsBySeniority)
{
    using A = std::array<bool, kLevelCount>;
    // A smaller number is more senior, so level 2 may hand out only 3 and 4.
    EXPECT_EQ(levelOptionsEnabled(2, false, 0), (A{false, false, false, true, true}));
    // With the flag set the third argument counts too: 2 is not below the acting level 2, so every
    // option is off, while 4 in the next check opens 3 and 4 again.
    EXPECT_EQ(levelOptionsEnabled(2, true, 2), (A{false, false, false, false, false}));
    EXPECT_EQ(levelOptionsEnabled(2, true, 4), (A{false, false, false, true, true}));
    EXPECT_EQ(levelOptionsEnabled(0, false, 0), (A{false, true, true, true, true}));
    EXPECT_EQ(levelOptionsEnabled(0, true, 0), (A{false, false, false, false, false}));
}

TEST(UserRules, StoredLevelMustBeWithinRights)
{
    EXPECT_TRUE(mayStoreLevel(2, false, 0, 3));
    EXPECT_FALSE(mayStoreLevel(2, false, 0, 2));
    EXPECT_TRUE(mayStoreLevel(2, true, 2, 2));  // own level, unchanged
    EXPECT_FALSE(mayStoreLevel(2, true, 3, 2)); // promote to own level
    EXPECT_FALSE(mayStoreLevel(2, true, 0, 4)); // senior row
    EXPECT_TRUE(mayStoreLevel(2, true, 4, 3));
    // Levels end at 4, so 5 is refused although it is greater than 2.
    EXPECT_FALSE(mayStoreLevel(2, false, 0, 5));
}

TEST(UserRules, ValidatePasswordAcceptsOnlyAsciiLettersAndDigits)
{
    struct Case {
        QString text;
        bool ok;
    };
    // Empty text passes here, because checkSave refuses an empty password with a message of its
    // own.
    const Case cases[] = {{"abcXYZ09", true},
                          {"", true},
                          {"ab cd", false},
                          {"ab-cd", false},
                          {"abc_", false},
                          {"ab\tc", false},
                          {QString::fromUtf8("é1"), false},
                          {"Z9z0", true}};
    for (const Case& c : cases) {
        const bool flag = gp::ValidatePassword(c.text);
        EXPECT_EQ(flag, c.ok) << c.text.toStdString();
    }
}

TEST(UserRules, ProgramCodes)
{
    EXPECT_EQ(programCode(0), QStringLiteral("A"));
    EXPECT_EQ(programCode(3), QStringLiteral("3"));
    EXPECT_EQ(programOption(QStringLiteral("A")), 0);
    EXPECT_EQ(programOption(QStringLiteral("3")), 3);
    // A null or unknown code falls back to option 0, the same as "A".
    EXPECT_EQ(programOption(QString()), 0);
    EXPECT_EQ(programOption(QStringLiteral("x")), 0);
}

TEST(UserRules, SaveChecksInOrder)
{
    const SaveInput good{"BUDI", "abc123", true, "JKT", true};
    EXPECT_FALSE(checkSave(good).has_value());
    struct Case {
        SaveInput input;
        const char* message;
        const char* focus;
    };
    // Each row mends the fault reported by the row before and leaves the later ones in place, so
    // the message proves the order. " abcd " gets as far as the level check, so outer blanks do
    // not count as invalid characters.
    const Case cases[] = {
        {{"", "", false, "", false}, "Nama user tidak boleh kosong ....!", "txtNMUSER"},
        {{"BUDI", "", false, "", false}, "Password tidak boleh kosong ....!", "txtPASSWORD"},
        {{"BUDI", "ab-cd", false, "", false}, "Invalid character in password!", "txtPASSWORD"},
        {{"BUDI", " abcd ", false, "", false}, "Level tidak boleh kosong ....!", "optLEVEL(4)"},
        {{"BUDI", "abcd", true, "", false}, "Kode Cab/Posko tidak boleh kosong ....!", "txtKODECAB"},
        {{"BUDI", "abcd", true, "JKT", false}, "Access Program tidak boleh kosong ....!", "optPROGRAM(0)"},
    };
    for (const Case& c : cases) {
        const auto failure = checkSave(c.input);
        // Stops the test before an empty optional is dereferenced.
        ASSERT_TRUE(failure.has_value()) << c.message;
        EXPECT_EQ(failure->message, QString::fromUtf8(c.message));
        EXPECT_EQ(failure->focus, QString::fromUtf8(c.focus));
    }
}
