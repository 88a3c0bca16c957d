#pragma once
// The pauses between attempts to reach a database server that went away: 1 s, then twice the
// previous pause, never more than 30 s. A station retries quickly after a short outage and
// then knocks only twice a minute, so a server coming back is not flooded by every station.

namespace gp::db {

class ReconnectBackoff
{
public:
    static constexpr int kFirstPauseMs = 1000;
    static constexpr int kLongestPauseMs = 30000;

    explicit ReconnectBackoff(int firstPauseMs = kFirstPauseMs, int longestPauseMs = kLongestPauseMs);

    // The pause before the next attempt; each call doubles the one after it, up to the longest.
    int nextPauseMs();
    // After a success: the next outage starts again with the first pause.
    void reset();

private:
    int m_firstMs;
    int m_longestMs;
    int m_nextMs;
};

} // namespace gp::db
