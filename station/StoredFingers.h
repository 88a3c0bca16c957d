#pragma once
// The stored fingers of one department as the search takes them: every row's person and template, read from the
// database on each touch so that an enrolment or a removal counts at once. Templates already imported come from
// the import cache (biometrics::importTemplate); the others (all of them the first time, at start-up) are decoded
// and made match-ready on several threads, since a branch of 10,000 users would otherwise wait a second for its
// first touch.

#include "station/Identification.h"

#include <QList>

#include <atomic>

namespace gp::station {

struct StoredFingers {
    QList<Person> people;
    QList<biometrics::Template> templates; // templates[i] is people[i]'s
};

// Reads the department's rows (only the columns the flow needs, never the finger images) and imports their
// templates. Rows without a template, and rows whose template does not import (each logged), take no part.
// Raises db::DbError when the rows cannot be read. Once `cancelled` is set it stops at the next row and gives
// what it has.
StoredFingers readStoredFingers(Department department, const QSqlDatabase& db = gConn(),
                                const std::atomic<bool>* cancelled = nullptr);

// The threads that import templates at once: the processor's cores, at most 8 (more gain little on the memory
// the match-ready tables are written to).
int importThreads();

} // namespace gp::station
