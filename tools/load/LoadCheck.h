#pragma once
// After a load run: what the stations showed (their journals) against what the database
// holds and what its audit saw committed. Prints the figures and every kind of violation:
//   - a key shown that was never written to GENERATE;
//   - a person with more than one pending GENERATE row;
//   - a GENERATE row copied into HISGENERATE more than once, or removed without a copy;
//   - a new key written into a row of an earlier day (the next housekeeping archives it);
//   - rows of yesterday still in GENERATE after the stations' load;
//   - a touch that kept the station's window frozen for more than 6 s, and any moment the
//     window could not redraw for that long (its "freeze" events);
//   - a key shown for a touch that waited more than 3 s for the window to take it;
//   - a station whose load failed, or that stopped (crashed) before the end of the run;
//   - with a server stop: a station that does not show the failure within 1 s of its next
//     touch, or issues no stored key within 30 s of the server's return;
//   - with a silent link: the same, but the failure may take the database timeout and 1 s to
//     show, since the station cannot tell a silent server from a slow one before then.

#include "Journal.h"

#include <QSet>
#include <QSqlDatabase>
#include <QTextStream>

namespace gp::load {

class LoadCheck
{
public:
    static constexpr qint64 kShowFailureWithinMs = 1000;
    static constexpr qint64 kRecoverWithinMs = 30000;
    // A held row or a stalled server may make a touch wait about 5 s before it fails; longer,
    // and the station's window counts as frozen.
    // (The stations run with the shipped database timeout, 5 s.)
    static constexpr qint64 kFrozenAfterMs = 6000;
    static constexpr qint64 kShowSilenceWithinMs = 6000;

    // `runFolder` holds the journals (station-*.tsv, housekeeping-*.tsv) and the driver's
    // server.tsv. Raises std::runtime_error when a journal cannot be read.
    LoadCheck(const QSqlDatabase& db, const QString& runFolder, bool multi);

    // Prints the figures and returns the number of violations.
    int report(QTextStream& out);
    // After report(): how many violations of one kind (its text in the report) were found.
    qint64 found(const QString& kind) const;
    // Stations that never touched although the run asked for touches: the harness failed.
    bool harnessFailed() const { return m_harnessFailed; }

private:
    struct Finding {
        QString kind;
        qint64 count = 0;
        QString detail;
    };

    void touchFigures(QTextStream& out);
    void historyFigures(QTextStream& out);
    void freezeFigures(QTextStream& out);
    void faultFigures(QTextStream& out);
    // One fault between the driver's events `begins` and `ends` (server.tsv).
    void faultWindow(QTextStream& out, const QString& what, const QString& begins, const QString& ends,
                     qint64 showWithinMs, const QString& notShownKind, const QString& notRecoveredKind);
    QSet<QString> storedKeys() const;
    qint64 count(const QString& sql, const QVariantList& params = {}) const;
    void finding(const QString& kind, qint64 count, const QString& detail = QString());

    QSqlDatabase m_db;
    bool m_multi;
    QList<JournalContents> m_stations;
    QList<JournalContents> m_housekeeping;
    JournalContents m_server;
    QSet<QString> m_stored; // "user\tkey" of every key write the audit saw
    QList<Finding> m_findings;
    bool m_harnessFailed = false;
};

} // namespace gp::load
