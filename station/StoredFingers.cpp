#include "station/StoredFingers.h"

#include "core/db/Query.h"
#include "util/HexCodec.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

namespace gp::station {

namespace {

// The outcome of one row's template: imported, or the reason it was not.
struct Imported {
    std::optional<biometrics::Template> stored;
    QString failure;
};

Imported importRow(const QString& hex)
{
    Imported row;
    try {
        row.stored = biometrics::importTemplate(mdlUTILS::hexToBytes(hex));
    } catch (const readers::ReaderError& e) {
        row.failure = e.description();
    }
    return row;
}

// Imports every text on up to importThreads() threads, this one among them; rows are taken in turn, so a slow
// record holds up no other. A failure other than a bad template (out of memory) is raised here after all threads
// have stopped.
std::vector<Imported> importAll(const QList<QString>& hex)
{
    std::vector<Imported> rows(std::size_t(hex.size()));
    std::atomic<qsizetype> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&](std::exception_ptr& error) {
        try {
            for (qsizetype i = next++; i < hex.size() && !failed; i = next++)
                rows[std::size_t(i)] = importRow(hex.at(i));
        } catch (...) {
            error = std::current_exception();
            failed = true;
        }
    };
    // A thread costs more than a few imports: small lists (the cache already holds most rows) stay on this one.
    constexpr qsizetype kRowsPerThread = 64;
    const auto helpers = std::size_t(std::clamp<qsizetype>(hex.size() / kRowsPerThread, 1, importThreads()) - 1);
    std::vector<std::exception_ptr> errors(helpers + 1);
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t)
        threads.emplace_back(work, std::ref(errors[t + 1]));
    work(errors[0]);
    for (std::thread& t : threads)
        t.join();
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
    return rows;
}

} // namespace

int importThreads()
{
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

StoredFingers readStoredFingers(Department department, const QSqlDatabase& db)
{
    const bool finance = department == Department::Finance;
    QSqlQuery rows = db::execute(finance ? QStringLiteral("SELECT namauser, password, level, kodefinger FROM TBLUSER")
                                         : QStringLiteral("SELECT kode, nama, fingerdata FROM FINGERAO"),
                                 {}, db);
    const int templateColumn = finance ? 3 : 2;
    QList<Person> people;
    QList<QString> hex;
    while (rows.next()) {
        QString text = rows.value(templateColumn).toString();
        if (text.isEmpty())
            continue;
        Person person;
        person.code = rows.value(0).toString();
        if (finance) {
            person.storedPassword = rows.value(1);
            const QVariant level = rows.value(2);
            person.level = level.isNull() ? kNoLevel : (level.toInt() & 0xFF);
        } else {
            person.name = rows.value(1).toString().trimmed();
        }
        people.append(std::move(person));
        hex.append(std::move(text));
    }
    std::vector<Imported> imported = importAll(hex);
    StoredFingers stored;
    for (std::size_t i = 0; i < imported.size(); ++i) {
        if (!imported[i].stored) {
            // One damaged row must not lock out everybody else.
            qWarning().noquote() << "gatepass: skipping a template that does not import:" << imported[i].failure;
            continue;
        }
        stored.people.append(people.at(qsizetype(i)));
        stored.templates.append(std::move(*imported[i].stored));
    }
    return stored;
}

} // namespace gp::station
