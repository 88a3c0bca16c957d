/*
 * Links a thread's budgets into a stack through a thread-local pointer, so they must end in
 * reverse order of creation, as scoped locals do.
 */
#include "core/db/WaitBudget.h"

#include <algorithm>

namespace gp::db {
namespace {

thread_local const WaitBudget* t_innermost = nullptr;

} // namespace

WaitBudget::WaitBudget(qint64 milliseconds) : m_end(std::max<qint64>(0, milliseconds)), m_outer(t_innermost)
{
    // With 800 ms left outside, an inner budget of 5000 ms also ends after 800.
    if (m_outer && m_outer->m_end < m_end)
        m_end = m_outer->m_end;
    t_innermost = this;
}

WaitBudget::~WaitBudget()
{
    t_innermost = m_outer;
}

qint64 WaitBudget::remainingMs()
{
    if (!t_innermost)
        return -1;
    return std::max<qint64>(0, t_innermost->m_end.remainingTime());
}

} // namespace gp::db
