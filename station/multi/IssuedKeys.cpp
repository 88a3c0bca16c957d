#include "station/multi/IssuedKeys.h"

#include "core/db/Query.h"

#include <optional>

namespace gp::multi {

void IssuedKeys::add(const QString& database, const QString& userName, const QString& key)
{
    QList<Issued>& keys = m_keys[database];
    keys.removeIf([&userName](const Issued& issued) { return issued.userName == userName; });
    keys.append({userName, key});
}

int IssuedKeys::withdraw(const Connect& connect)
{
    int withdrawn = 0;
    std::optional<db::DbError> failure;
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        try {
            const QSqlDatabase db = connect(it.key());
            for (const Issued& issued : it.value())
                withdrawn += db::execute(QStringLiteral("DELETE FROM GENERATE WHERE USERID = ? AND MYKEY = ? "
                                                        "AND STATUS IS NULL"),
                                         {issued.userName, issued.key}, db)
                                 .numRowsAffected();
            it = m_keys.erase(it);
        } catch (const db::DbError& e) {
            if (!failure)
                failure = e;
            ++it;
        }
    }
    if (failure)
        throw *failure;
    return withdrawn;
}

} // namespace gp::multi
