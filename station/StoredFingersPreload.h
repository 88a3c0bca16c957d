#pragma once
// The stored fingers made match-ready before the first touch. When the station loads (and when it turns to another
// department or database) a background thread reads the department's rows on a login of its own and imports them
// into the import cache (readStoredFingers, on several threads), so the first touch of a large branch finds them
// ready and the screen stays live meanwhile, however slow the server: it shows what it shows without the preload.
// A touch never waits for a preload still reading: over a silent link that wait would come on top of the touch's
// own bounded wait. It reads the rows itself, and the import cache (safe across threads) keeps one import of each.

#include "core/db/SharedConnection.h"
#include "station/Identification.h"

#include <atomic>
#include <thread>

namespace gp::station {

class StoredFingersPreload
{
public:
    StoredFingersPreload() = default;
    ~StoredFingersPreload();
    StoredFingersPreload(const StoredFingersPreload&) = delete;
    StoredFingersPreload& operator=(const StoredFingersPreload&) = delete;

    // Starts the preload of the department's rows from the database of `db` (after stopping one still running).
    // Nothing is started while that connection is closed or known lost; a preload that cannot log in or read is
    // logged and leaves the work to the touches, which report such failures as they always do.
    void start(Department department, const QSqlDatabase& db = gConn());
    // Returns once the preload in progress, if any, is done.
    void wait();
    // Joins a preload that has ended; one still reading goes on.
    void joinIfFinished();
    // Stops the preload in progress at its next row, and waits for it.
    void cancel();

private:
    std::thread m_thread;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_finished{false};
};

} // namespace gp::station
