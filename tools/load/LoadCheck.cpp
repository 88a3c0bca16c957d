/*
 * Compares what the stations' journals say was shown with what the database audit says was
 * written. The constructor loads the journals; report() first collects the stored keys, then runs
 * the figure methods, which print their numbers and add findings, and finally lists the findings
 * and sums them. Findings accumulate in the object, so one object serves one report. found() has
 * results only after report() has run.
 */
#include "LoadCheck.h"

#include "core/db/Query.h"
#include "station/StationController.h"

#include <QDir>

#include <algorithm>

namespace gp::load {
namespace {

QString storedId(const QString& user, const QString& key)
{
    // The separator keeps pairs apart: without it, user "A1" with key "23" and user "A12" with key
    // "3" would both give "A123".
    return user + QLatin1Char('\t') + key;
}

QString seconds(qint64 ms)
{
    // Two decimals, so 1234 ms prints as "1.23 s".
    return QString::number(double(ms) / 1000.0, 'f', 2) + QStringLiteral(" s");
}

QList<JournalContents> readJournals(const QDir& folder, const QString& pattern)
{
    QList<JournalContents> journals;
    // Sorting by name gives the stations the same order in every report on the same folder.
    for (const QString& name : folder.entryList({pattern}, QDir::Files, QDir::Name))
        journals << Journal::read(folder.filePath(name));
    return journals;
}

} // namespace

LoadCheck::LoadCheck(const QSqlDatabase& db, const QString& runFolder, bool multi) : m_db(db), m_multi(multi)
{
    const QDir folder(runFolder);
    m_stations = readJournals(folder, QStringLiteral("station-*.tsv"));
    m_housekeeping = readJournals(folder, QStringLiteral("housekeeping-*.tsv"));
    // The driver's journal is optional. Without it m_server has no events, its event times are -1,
    // and faultWindow() prints nothing.
    if (folder.exists(QStringLiteral("server.tsv")))
        m_server = Journal::read(folder.filePath(QStringLiteral("server.tsv")));
}

qint64 LoadCheck::count(const QString& sql, const QVariantList& params) const
{
    return db::scalar(sql, params, m_db).toLongLong();
}

QSet<QString> LoadCheck::storedKeys() const
{
    // Read from the audit and not from GENERATE, because housekeeping may already have moved a row
    // away. The set keeps a pair once, however many writes carried it.
    QSet<QString> stored;
    // The rows of yesterday that the run plants (OLD...) are no station's writes.
    QSqlQuery writes = db::execute(QStringLiteral("SELECT userid, new_key FROM load_audit WHERE tbl = 'generate' "
                                                  "AND op IN ('INSERT', 'UPDATE') AND new_key IS NOT NULL "
                                                  "AND userid NOT LIKE ?"),
                                   {QStringLiteral("OLD%")}, m_db);
    while (writes.next())
        stored.insert(storedId(writes.value(0).toString(), writes.value(1).toString()));
    return stored;
}

void LoadCheck::finding(const QString& kind, qint64 count, const QString& detail)
{
    // Zero counts are recorded too, so the report also names the kinds that were checked and not
    // met.
    m_findings << Finding{kind, count, detail};
}

qint64 LoadCheck::found(const QString& kind) const
{
    // The kind's text is the lookup key, so rewording it in a figure method breaks callers that
    // ask for the old text. A result of -1 means the kind was not checked in this run, while 0
    // means it was checked and not met.
    for (const Finding& f : m_findings)
        if (f.kind == kind)
            return f.count;
    return -1;
}

int LoadCheck::report(QTextStream& out)
{
    // Has to come before touchFigures() and faultFigures(), which look keys up in m_stored; with
    // an empty set every key shown would count as not stored.
    m_stored = storedKeys();
    out << "gatepass load check: " << m_stations.size() << (m_multi ? " gatepass-multi" : " gatepass") << " stations, "
        << m_housekeeping.size() << " housekeeping starts\n";
    touchFigures(out);
    freezeFigures(out);
    historyFigures(out);
    faultFigures(out);

    int violations = 0;
    out << "violations:\n";
    for (const Finding& f : m_findings) {
        // The field width stays set on the stream until changed, so it goes back to 0 before the
        // count, or the count and all later output would be padded to 64 as well.
        out << "  " << qSetFieldWidth(64) << Qt::left << f.kind << qSetFieldWidth(0) << f.count;
        if (!f.detail.isEmpty())
            out << "  (" << f.detail << ")";
        out << "\n";
        // The cap on one kind keeps a huge 64-bit count from overflowing the int sum.
        violations += int(std::min<qint64>(f.count, 1000000));
    }
    out << (violations == 0 ? "clean\n" : "VIOLATIONS FOUND\n");
    return violations;
}

void LoadCheck::touchFigures(QTextStream& out)
{
    qint64 touches = 0, keys = 0, failuresShown = 0, silent = 0, misidentified = 0, notStored = 0, busyMs = 0;
    qint64 longestMs = 0, frozen = 0, late = 0, lateKeyed = 0;
    // Starting at the largest value lets the first touch replace it, whatever its time.
    qint64 first = std::numeric_limits<qint64>::max(), last = 0;
    QStringList notStoredExamples;
    for (const JournalContents& j : m_stations) {
        // One station without touches marks the whole run. This is kept apart from the findings
        // and does not add to the number report() returns.
        if (j.touches.isEmpty())
            m_harnessFailed = true;
        for (const TouchRecord& t : j.touches) {
            ++touches;
            busyMs += t.end - t.start;
            longestMs = std::max(longestMs, t.end - t.start);
            if (t.end - t.start > kFrozenAfterMs)
                ++frozen;
            // Delivered after the station's window had kept it waiting: whoever touched may have gone.
            const bool waited = t.taken > 0 && t.start - t.taken > station::StationController::kStaleTouchMs;
            // The bool adds 0 or 1. A taken of 0, the default, means no slot is known, so such a
            // touch does not count as having waited.
            late += waited;
            lateKeyed += waited && !t.key.isEmpty();
            first = std::min(first, t.start);
            last = std::max(last, t.end);
            if (t.key.isEmpty()) {
                // The conditional yields the counter itself, so exactly one of the two goes up. A
                // failure counts as shown only when the label is red and has text; red without
                // text is silent.
                ++(t.red && !t.event.isEmpty() ? failuresShown : silent);
                continue;
            }
            ++keys;
            // Reported as a figure only; it adds no finding. The lookup below uses the user shown,
            // not the one touched, since the key was issued under the name on the screen.
            if (t.user != t.touched)
                ++misidentified;
            if (!m_stored.contains(storedId(t.user, t.key))) {
                ++notStored;
                // Three examples are enough to search for, and the count still covers the rest.
                if (notStoredExamples.size() < 3)
                    notStoredExamples << t.user + QLatin1Char(' ') + t.key;
            }
        }
    }
    // Runs from the earliest start to the latest end over all stations: 300 touches within 60,000
    // ms give 5.0 per second. Without touches the difference is negative, and the minimum of 1
    // avoids a division by zero or a negative rate.
    const qint64 span = std::max<qint64>(1, last - first);
    out << "touches                 " << touches << "  ("
        << QString::number(double(touches) * 1000.0 / double(span), 'f', 1) << " per second over " << seconds(span)
        << "; " << (touches ? busyMs / touches : 0) << " ms per touch, longest " << longestMs << " ms)\n";
    out << "keys shown              " << keys << "  (" << misidentified << " to another user than touched)\n";
    out << "no key, failure shown   " << failuresShown << "\n";
    out << "no key, nothing shown   " << silent << "\n";
    out << "touches that waited     " << late << "  (more than " << seconds(station::StationController::kStaleTouchMs)
        << " before the window took them; " << lateKeyed << " given a key)\n";
    out << "key writes in GENERATE  " << m_stored.size() << "\n";
    finding(QStringLiteral("key shown but not stored"), notStored, notStoredExamples.join(QStringLiteral(", ")));
    finding(QStringLiteral("touches that froze the window for more than 6 s"), frozen);
    finding(QStringLiteral("keys for touches that waited more than 3 s"), lateKeyed);

    // Every row the run's stations write is pending (nobody takes a key up), so a user with two
    // rows at any moment had two pending keys. The audit shows it even after housekeeping has
    // moved the rows away.
    qint64 users = 0, worst = 0;
    // A running sum per user in audit order, +1 for an insert and -1 for a delete. Insert, insert,
    // delete gives 1, 2, 1, so the maximum of 2 reports the user although one row is left at the
    // end. Updates are left out because they do not change the number of rows.
    QSqlQuery rows = db::execute(
        QStringLiteral("SELECT MAX(live) FROM (SELECT userid, SUM(CASE op WHEN 'INSERT' THEN 1 ELSE -1 END) "
                       "OVER (PARTITION BY userid ORDER BY id) AS live FROM load_audit WHERE tbl = 'generate' "
                       "AND op IN ('INSERT', 'DELETE') AND userid NOT LIKE ?) counted "
                       "GROUP BY userid HAVING MAX(live) > 1"),
        {QStringLiteral("OLD%")}, m_db);
    while (rows.next()) {
        ++users;
        worst = std::max(worst, rows.value(0).toLongLong());
    }
    finding(QStringLiteral("users with more than one pending row"), users,
            users ? QStringLiteral("up to %1 rows").arg(worst) : QString());
    // IS DISTINCT FROM treats the missing old key of an insert as different, so inserts count. An
    // update that only moves TGL_IN, as ageSharedRows() does, keeps its key and does not count.
    finding(QStringLiteral("new key written into a row of an earlier day"),
            count(QStringLiteral("SELECT COUNT(*) FROM load_audit WHERE tbl = 'generate' AND op IN ('INSERT', "
                                 "'UPDATE') AND new_key IS DISTINCT FROM old_key AND new_tgl_in < CURRENT_DATE "
                                 "AND userid NOT LIKE ?"),
                  {QStringLiteral("OLD%")}));
    // A journal without "load-end" counts as a failed load, for housekeeping starts as well as
    // stations.
    qint64 failedLoads = 0;
    for (const JournalContents& j : m_stations + m_housekeeping)
        if (j.eventTime(QStringLiteral("load-end")) < 0)
            ++failedLoads;
    finding(QStringLiteral("stations whose load failed"), failedLoads);
    // Requires "load-end", so a station whose load failed is not reported a second time here.
    // Housekeeping starts are not expected to write "end" and are left out.
    const qint64 endedEarly = std::count_if(m_stations.cbegin(), m_stations.cend(), [](const JournalContents& j) {
        return j.eventTime(QStringLiteral("load-end")) >= 0 && j.eventTime(QStringLiteral("end")) < 0;
    });
    finding(QStringLiteral("stations that stopped before the end of the run"), endedEarly);
}

void LoadCheck::freezeFigures(QTextStream& out)
{
    qint64 longest = 0, frozen = 0, journaled = 0;
    for (const JournalContents& j : m_stations + m_housekeeping)
        for (const EventRecord& e : j.events)
            if (e.name == QLatin1String("freeze")) {
                // The detail of a "freeze" event is its length in milliseconds; text that is not a
                // number reads as 0. Every event counts as journaled, but only those above
                // kFrozenAfterMs become a finding.
                const qint64 ms = e.detail.toLongLong();
                ++journaled;
                longest = std::max(longest, ms);
                frozen += ms > kFrozenAfterMs;
            }
    out << "window not redrawn      " << journaled << " times for more than 1 s, longest " << longest << " ms\n";
    finding(QStringLiteral("moments the window was frozen for more than 6 s"), frozen);
}

void LoadCheck::historyFigures(QTextStream& out)
{
    // The three-database station has no history: its deletions withdraw unused keys.
    if (m_multi)
        return;
    // A row is its user, key and TGL_IN; each one deleted from GENERATE is copied exactly once.
    QSqlQuery moved = db::execute(
        QStringLiteral("SELECT COALESCE(SUM(GREATEST(copies - deletes, 0)), 0), "
                       "COALESCE(SUM(GREATEST(deletes - copies, 0)), 0), COALESCE(SUM(copies), 0) FROM ("
                       "SELECT SUM(CASE WHEN tbl = 'hisgenerate' THEN 1 ELSE 0 END) AS copies, "
                       "SUM(CASE WHEN tbl = 'generate' THEN 1 ELSE 0 END) AS deletes FROM load_audit "
                       "WHERE (tbl = 'hisgenerate' AND op = 'INSERT') OR (tbl = 'generate' AND op = 'DELETE') "
                       "GROUP BY userid, COALESCE(new_key, old_key), COALESCE(new_tgl_in, old_tgl_in)) rows"),
        {}, m_db);
    // The aggregates without an outer GROUP BY give exactly one row, so a single next() is enough
    // to reach it.
    moved.next();
    out << "rows copied to history  " << moved.value(2).toLongLong() << "\n";
    finding(QStringLiteral("history copies beyond one per row"), moved.value(0).toLongLong());
    finding(QStringLiteral("rows removed from GENERATE without a history copy"), moved.value(1).toLongLong());
    finding(QStringLiteral("rows of yesterday left in GENERATE after load"),
            count(QStringLiteral("SELECT COUNT(*) FROM GENERATE WHERE USERID LIKE ?"), {QStringLiteral("OLD%")}));
}

void LoadCheck::faultFigures(QTextStream& out)
{
    // The two faults differ only in their events, texts and time limit. A stopped server has to
    // show within kShowFailureWithinMs, a silent link within the longer kShowSilenceWithinMs.
    faultWindow(out, QStringLiteral("server stopped"), QStringLiteral("server-stop"), QStringLiteral("server-start"),
                kShowFailureWithinMs, QStringLiteral("stations not showing the failure within 1 s"),
                QStringLiteral("stations without a stored key within 30 s of the return"));
    faultWindow(out, QStringLiteral("link silent"), QStringLiteral("link-silent"), QStringLiteral("link-back"),
                kShowSilenceWithinMs, QStringLiteral("stations not showing a silent link within 6 s"),
                QStringLiteral("stations without a stored key within 30 s of the link's return"));
}

void LoadCheck::faultWindow(QTextStream& out, const QString& what, const QString& begins, const QString& ends,
                            qint64 showWithinMs, const QString& notShownKind, const QString& notRecoveredKind)
{
    const qint64 stop = m_server.eventTime(begins);
    const qint64 back = m_server.eventTime(ends);
    // Both ends of the fault are needed; if either is absent, no findings are added and found()
    // gives -1 for these kinds.
    if (stop < 0 || back < 0)
        return;
    out << what << " for " << seconds(back - stop) << ":\n";
    qint64 notShown = 0, notRecovered = 0;
    for (const JournalContents& j : m_stations) {
        // These point into the journal's own list, which stays unchanged while they are in use.
        // Each keeps the first touch that fits.
        const TouchRecord* failed = nullptr;
        const TouchRecord* shown = nullptr;
        const TouchRecord* recovered = nullptr;
        for (const TouchRecord& t : j.touches) {
            // The window includes the stop and excludes the return. A touch belongs to it by its
            // start, even if it ends after the return.
            if (t.start >= stop && t.start < back && t.key.isEmpty()) {
                if (!failed)
                    failed = &t;
                if (!shown && t.red && !t.event.isEmpty())
                    shown = &t;
            }
            // A key on the screen is not enough for recovery; the audit must have seen it written
            // for the same user.
            if (!recovered && t.start >= back && !t.key.isEmpty() && m_stored.contains(storedId(t.user, t.key)))
                recovered = &t;
        }
        out << "  " << j.station << ": ";
        // Without a failed touch the station had no occasion to show anything, so it does not
        // count against the limit.
        if (!failed) {
            out << "no failed touch meanwhile";
        } else if (shown) {
            out << "failure shown " << seconds(shown->end - failed->start) << " after its first failed touch ("
                << shown->event << ")";
            // Measured from the start of the first failed touch, not from the stop, because a
            // station meets the fault only when touched. With a limit of 1000 ms, a first failed
            // touch starting at 200 and a failure shown by 1300 take 1100 ms and count.
            if (shown->end - failed->start > showWithinMs)
                ++notShown;
        } else {
            out << "failure never shown";
            ++notShown;
        }
        out << "; ";
        if (recovered) {
            out << "first stored key " << seconds(recovered->end - back) << " after the return";
            // Measured from the return to the end of the touch, so the time until the next touch
            // is included: 30,000 ms still passes and 30,001 does not.
            if (recovered->end - back > kRecoverWithinMs)
                ++notRecovered;
        } else {
            out << "no stored key after the return";
            ++notRecovered;
        }
        out << "\n";
    }
    // Totals over all stations up to the end of their journals, printed for information only. If
    // another fault follows, the touches during it are included.
    qint64 after = 0, afterStored = 0;
    for (const JournalContents& j : m_stations)
        for (const TouchRecord& t : j.touches)
            if (t.start >= back) {
                ++after;
                afterStored += !t.key.isEmpty() && m_stored.contains(storedId(t.user, t.key));
            }
    out << "  touches after the return: " << after << ", with a stored key: " << afterStored << "\n";
    finding(notShownKind, notShown);
    finding(notRecoveredKind, notRecovered);
}

} // namespace gp::load
