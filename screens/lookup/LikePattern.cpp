/*
 * Translates a pattern once into a list of tokens, then compares texts against that list. The
 * constructor handles single characters itself and hands each "[" to parseSet(), which moves the
 * position on. Matching changes no state, so one object can serve a whole column of cells.
 */
#include "screens/lookup/LikePattern.h"

namespace gp::lookup {

LikePattern::LikePattern(const QString& pattern)
{
    for (qsizetype pos = 0; pos < pattern.size() && m_valid; ++pos) {
        const QChar c = pattern.at(pos);
        if (c == u'*') {
            // Runs of "*" collapse into one token: "A**B" gives the same list as "A*B".
            if (m_tokens.empty() || m_tokens.back().kind != Token::Star)
                m_tokens.push_back({Token::Star, {}, false, {}});
        } else if (c == u'?') {
            m_tokens.push_back({Token::AnyOne, {}, false, {}});
        } else if (c == u'#') {
            m_tokens.push_back({Token::Digit, {}, false, {}});
        } else if (c == u'[') {
            m_valid = parseSet(pattern, pos);
        } else {
            m_tokens.push_back({Token::Literal, c, false, {}});
        }
    }
    // An empty token list alone would match empty text, so matches() tests m_valid first.
    if (!m_valid)
        m_tokens.clear();
}

// Reads "[...]" starting at pos (on the "["); leaves pos on the closing "]".
bool LikePattern::parseSet(const QString& pattern, qsizetype& pos)
{
    Token token{Token::Set, {}, false, {}};
    qsizetype i = pos + 1;
    if (i < pattern.size() && pattern.at(i) == u'!') {
        token.negated = true;
        ++i;
    }
    const qsizetype first = i;
    for (; i < pattern.size() && pattern.at(i) != u']'; ++i) {
        const QChar from = pattern.at(i);
        // A "-" first or last in the list stands for itself; between two characters it makes a range.
        if (i + 2 < pattern.size() && pattern.at(i + 1) == u'-' && pattern.at(i + 2) != u']') {
            const QChar to = pattern.at(i + 2);
            // A reversed range such as "[Z-A]" makes the whole pattern invalid, not just the set.
            if (to < from)
                return false;
            token.ranges.push_back({from, to});
            // Together with the loop's own step this passes all three characters: "[A-CX]" gives
            // the ranges A to C and X to X.
            i += 2;
        } else {
            token.ranges.push_back({from, from});
        }
    }
    if (i >= pattern.size())
        return false;
    // Set before the early return below, because the constructor goes on from here in both cases.
    pos = i;
    // "[]" matches the empty string, so it adds nothing to the pattern; "[!]" is any one character.
    if (i == first && !token.negated)
        return true;
    m_tokens.push_back(std::move(token));
    return true;
}

bool LikePattern::matchesOne(const Token& token, QChar c) const
{
    switch (token.kind) {
    case Token::Literal:
        return c == token.ch;
    case Token::AnyOne:
        return true;
    case Token::Digit:
        return c >= u'0' && c <= u'9';
    case Token::Set: {
        bool inList = false;
        for (const Range& range : token.ranges)
            inList = inList || (c >= range.from && c <= range.to);
        // With "[!]" the list is empty, so inList stays false and differs from negated for every
        // character.
        return inList != token.negated;
    }
    case Token::Star:
        break;
    }
    return false;
}

bool LikePattern::matches(const QString& text) const
{
    if (!m_valid)
        return false;
    // Every token but "*" consumes exactly one character, so backtracking to the last "*" is enough.
    size_t t = 0;
    qsizetype s = 0;
    // The token count stands for "no star met yet".
    size_t starToken = m_tokens.size();
    qsizetype starText = 0;
    while (s < text.size()) {
        if (t < m_tokens.size() && m_tokens[t].kind == Token::Star) {
            starToken = t++;
            starText = s;
        } else if (t < m_tokens.size() && matchesOne(m_tokens[t], text.at(s))) {
            ++t;
            ++s;
        } else if (starToken < m_tokens.size()) {
            // Lets the last star take one more character and retries after it. For "*AB" on "AAB",
            // B fails against the second A, so the match restarts there and succeeds.
            t = starToken + 1;
            s = ++starText;
        } else {
            return false;
        }
    }
    // The text is used up, so only a star, which can match nothing, may remain: "A*" matches "A".
    while (t < m_tokens.size() && m_tokens[t].kind == Token::Star)
        ++t;
    return t == m_tokens.size();
}

} // namespace gp::lookup
