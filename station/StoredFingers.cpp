#include "station/StoredFingers.h"

#include "core/db/Query.h"
#include "util/HexCodec.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace gp::station {

namespace {

// One row of the department: its person, its template's text, and what importing that gave.
struct Row {
    Person person;
    QString hex;
    std::optional<biometrics::Template> stored;
    QString failure;
};

void importRow(Row& row)
{
    try {
        row.stored = biometrics::importTemplate(mdlUTILS::hexToBytes(row.hex));
    } catch (const readers::ReaderError& e) {
        row.failure = e.description();
    }
    // The text takes four times the record's bytes (80 MB for 10,000 users): it goes as soon as it is decoded.
    row.hex = QString();
}

// Rows are imported while the next ones are still being read: up to importThreads() - 1 helpers take them in turn
// as they come (a slow record holds up no other), and the reading thread joins them once every row is read. The
// helpers are stopped and joined whatever ends the reading (a lost connection is raised after they stopped); a
// failure other than a bad template (out of memory) is raised after all of them stopped.
class RowImport
{
public:
    explicit RowImport(const std::atomic<bool>* cancelled)
        : m_cancelled(cancelled), m_errors(std::size_t(importThreads()))
    {
    }
    ~RowImport() { stop(); }
    RowImport(const RowImport&) = delete;
    RowImport& operator=(const RowImport&) = delete;

    // A new row for the reading thread to fill in. Rows are handed out in batches, each once the row after it was
    // added, so that the threads meet at the lock once per batch rather than once per row.
    Row& add()
    {
        Row* row = nullptr;
        bool batch = false;
        {
            const std::lock_guard lock(m_mutex);
            row = &m_rows.emplace_back(); // a deque keeps the rows handed out before in place
            batch = (m_rows.size() - 1) % kBatch == 0 && m_rows.size() > 1;
            if (batch)
                m_published = m_rows.size() - 1;
        }
        if (batch)
            m_ready.notify_all();
        // A thread costs more than a few imports: a small department (or one whose records are all imported
        // already, as on most touches) stays on this thread.
        constexpr std::size_t kRowsBeforeHelpers = 4 * kBatch;
        if (m_rows.size() == kRowsBeforeHelpers)
            for (std::size_t t = 1; t < m_errors.size(); ++t)
                m_threads.emplace_back(&RowImport::work, this, std::ref(m_errors[t]));
        return *row;
    }
    // Marks the last row read, imports along with the helpers, and gives the rows once all are done.
    std::deque<Row>& finish()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_read = true;
            m_published = m_rows.size();
        }
        m_ready.notify_all();
        work(m_errors[0]);
        stop();
        for (const std::exception_ptr& error : m_errors)
            if (error)
                std::rethrow_exception(error);
        return m_rows;
    }

private:
    static constexpr std::size_t kBatch = 32;

    // The next rows to import, at most a batch (their addresses stay while others are added; looking them up must
    // not meet the deque growing); none when the rows are all taken or the import stopped.
    void take(std::vector<Row*>& batch)
    {
        batch.clear();
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_stopped || m_read || m_next < m_published; });
        if (m_stopped)
            return;
        for (; m_next < m_published && batch.size() < kBatch; ++m_next)
            batch.push_back(&m_rows[m_next]);
    }
    void work(std::exception_ptr& error)
    {
        try {
            std::vector<Row*> batch;
            for (take(batch); !batch.empty() && !(m_cancelled && *m_cancelled); take(batch))
                for (Row* row : batch)
                    importRow(*row);
        } catch (...) {
            error = std::current_exception();
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
            m_ready.notify_all();
        }
    }
    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_read)
                m_stopped = true;
            m_read = true;
        }
        m_ready.notify_all();
        for (std::thread& t : m_threads)
            t.join();
        m_threads.clear();
    }

    const std::atomic<bool>* m_cancelled;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Row> m_rows;
    std::size_t m_published = 0, m_next = 0; // rows handed out may be taken up to m_published
    bool m_read = false, m_stopped = false;
    std::vector<std::exception_ptr> m_errors;
    std::vector<std::thread> m_threads;
};

} // namespace

int importThreads()
{
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

StoredFingers readStoredFingers(Department department, const QSqlDatabase& db, const std::atomic<bool>* cancelled)
{
    const bool finance = department == Department::Finance;
    QSqlQuery rows = db::execute(finance ? QStringLiteral("SELECT namauser, password, level, kodefinger FROM TBLUSER")
                                         : QStringLiteral("SELECT kode, nama, fingerdata FROM FINGERAO"),
                                 {}, db);
    const int templateColumn = finance ? 3 : 2;
    RowImport import(cancelled);
    while (rows.next() && !(cancelled && *cancelled)) {
        QString text = rows.value(templateColumn).toString();
        if (text.isEmpty())
            continue;
        Row& row = import.add();
        row.hex = std::move(text);
        row.person.code = rows.value(0).toString();
        if (finance) {
            row.person.storedPassword = rows.value(1);
            const QVariant level = rows.value(2);
            row.person.level = level.isNull() ? kNoLevel : (level.toInt() & 0xFF);
        } else {
            row.person.name = rows.value(1).toString().trimmed();
        }
    }
    StoredFingers stored;
    for (Row& row : import.finish()) {
        if (!row.stored) {
            // One damaged row must not lock out everybody else. (A row left when cancelled has no failure.)
            if (!row.failure.isEmpty())
                qWarning().noquote() << "gatepass: skipping a template that does not import:" << row.failure;
            continue;
        }
        stored.people.append(std::move(row.person));
        stored.templates.append(std::move(*row.stored));
    }
    return stored;
}

} // namespace gp::station
