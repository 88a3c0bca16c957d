#pragma once
// The stored fingers made match-ready before the first touch. When the station loads (and when it turns to another
// department or database) the department's template texts are read and imported on background threads into the
// import cache, so the first touch of a large branch finds them ready and the screen stays live meanwhile: it shows
// what it shows without the preload, and a touch that comes before the import ends waits for it behind the
// "Mohon tunggu, memeriksa data ..." line (less than the import of that touch would take).

#include "core/db/SharedConnection.h"
#include "station/Identification.h"

#include <QList>
#include <QString>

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

    // Reads the department's template texts now (the connection belongs to this thread) and imports them in the
    // background, after stopping an import still running. A read that fails is logged and leaves the import to the
    // touches, which report the failure as they do.
    void start(Department department, const QSqlDatabase& db = gConn());
    // Returns once the import in progress, if any, is done.
    void wait();
    // Stops the import in progress at its next record, and waits for it.
    void cancel();

private:
    std::thread m_thread;
    std::atomic<bool> m_cancelled{false};
};

// Imports every text into the import cache on up to importThreads() threads, until `cancelled`; texts that do not
// import are left to the touches, which log them.
void importIntoCache(const QList<QString>& hex, const std::atomic<bool>& cancelled);

} // namespace gp::station
