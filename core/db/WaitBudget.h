#pragma once
// The most one piece of work may wait for the database in all, however many statements it runs:
// a touch at the station must have its answer within the database timeout and a little more,
// not once per statement. While a budget stands on a thread, every checked call of that thread
// is bounded by what is left of it (StatementWatchdog), and a lost connection is reopened only
// when the login fits in it. Budgets nest; an inner one never outlasts the outer one.
//
//   db::WaitBudget budget(settings::databaseTimeoutMs() + db::StatementWatchdog::kAnswerSlackMs);
//   identifyAndIssue(...);

#include <QDeadlineTimer>

namespace gp::db {

class WaitBudget
{
public:
    explicit WaitBudget(qint64 milliseconds);
    ~WaitBudget();
    WaitBudget(const WaitBudget&) = delete;
    WaitBudget& operator=(const WaitBudget&) = delete;

    // Milliseconds left of the innermost budget of this thread (0 once spent), or -1 when none stands.
    static qint64 remainingMs();

private:
    QDeadlineTimer m_end;
    const WaitBudget* m_outer;
};

} // namespace gp::db
