#pragma once

#include <QChar>
#include <QString>
#include <vector>

namespace gp::lookup {

// The wildcard comparison the browse screen's search boxes use: "*" any run of characters, "?" one character,
// "#" one digit, "[list]" / "[!list]" one character in (or not in) a list with ranges like "A-Z". Other characters
// match themselves. The comparison is exact (callers upper-case both sides); no regular expression is involved.
class LikePattern
{
public:
    explicit LikePattern(const QString& pattern);

    // False for a pattern the rules cannot read, such as an unclosed "[". Such a pattern matches nothing.
    bool isValid() const { return m_valid; }
    bool matches(const QString& text) const;

private:
    struct Range {
        QChar from;
        QChar to;
    };
    struct Token {
        enum Kind { Literal, AnyOne, Digit, Set, Star } kind;
        QChar ch;
        bool negated = false;
        std::vector<Range> ranges;
    };

    bool parseSet(const QString& pattern, qsizetype& pos);
    bool matchesOne(const Token& token, QChar c) const;

    std::vector<Token> m_tokens;
    bool m_valid = true;
};

} // namespace gp::lookup
