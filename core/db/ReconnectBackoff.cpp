/*
 * Doubles a pause up to a ceiling until reset.
 */
#include "core/db/ReconnectBackoff.h"

#include <algorithm>

namespace gp::db {

ReconnectBackoff::ReconnectBackoff(int firstPauseMs, int longestPauseMs)
    : m_firstMs(std::max(1, firstPauseMs)), m_longestMs(std::max(m_firstMs, longestPauseMs)), m_nextMs(m_firstMs)
{
}

int ReconnectBackoff::nextPauseMs()
{
    const int pause = m_nextMs;
    // Comparing with half the ceiling keeps the doubling from overflowing; by default 16000
    // exceeds 15000, so 30000 follows.
    m_nextMs = m_nextMs > m_longestMs / 2 ? m_longestMs : m_nextMs * 2;
    return pause;
}

void ReconnectBackoff::reset()
{
    m_nextMs = m_firstMs;
}

} // namespace gp::db
