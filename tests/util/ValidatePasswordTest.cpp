/*
 * Tries the password rule at the edges of the permitted ranges.
 */
#include "util/ValidatePassword.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char16_t* text;
    bool accepted;
};

TEST(ValidatePassword, acceptsOnlyAsciiLettersAndDigits)
{
    // '/' and ':' enclose the digits, '@' and '[' the capitals, '`' and '{' the small letters.
    // U+FF21 is a full-width A, a letter in Unicode but not in ASCII.
    const Case cases[] = {
        {u"", true},       {u"abc123", true},     {u"ZZ09az", true},  {u"a b", false},
        {u"pass!", false}, {u"caf\u00e9", false}, {u"\u00c4", false}, {u"tab\there", false},
        {u"x-y", false},   {u"\uff21", false},    {u"[", false},      {u"@", false},
        {u"`", false},     {u"{", false},         {u"/", false},      {u":", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gp::ValidatePassword(QString::fromUtf16(c.text)), c.accepted)
            << QString::fromUtf16(c.text).toStdString();
}

} // namespace
