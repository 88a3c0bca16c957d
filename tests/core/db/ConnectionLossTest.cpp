// Which driver errors mean "the connection is gone" (reopen and retry) and which are a statement
// the server refused (report and stop).
#include "core/db/ConnectionLoss.h"

#include <QSqlError>
#include <gtest/gtest.h>

using namespace gp;

// The verdict rests on driver name, error type and native code together, so some rows differ from
// others in just one of them: 20004 is a loss on QODBC but not on QPSQL, and 57P01 is a loss on
// QPSQL but not on QODBC. A code added to the classifier needs a row under its own driver and one
// under another.
TEST(ConnectionLoss, DriverErrorsTable)
{
    struct Case {
        // Only labels the row in a failure message; the classifier never sees it.
        const char* what;
        const char* driver;
        QSqlError::ErrorType type;
        const char* code;
        bool lost;
    };
    // ConnectionError alone is enough on QPSQL, even with an empty code, yet on QSQLITE the same
    // type with code 19 is no loss. The code 57p03 is in lower case because matching must ignore
    // case, and 01000;08S01 is several codes in one string, so the match has to look at each part
    // rather than the whole.
    const Case cases[] = {
        {"PostgreSQL login refused, server down", "QPSQL", QSqlError::ConnectionError, "", true},
        {"PostgreSQL connection failure 08006", "QPSQL", QSqlError::StatementError, "08006", true},
        {"PostgreSQL connection does not exist 08003", "QPSQL", QSqlError::StatementError, "08003", true},
        {"PostgreSQL admin shutdown 57P01", "QPSQL", QSqlError::StatementError, "57P01", true},
        {"PostgreSQL crash shutdown 57P02", "QPSQL", QSqlError::StatementError, "57P02", true},
        {"PostgreSQL cannot connect now 57P03", "QPSQL", QSqlError::StatementError, "57p03", true},
        {"PostgreSQL query cancelled 57014 (statement timeout)", "QPSQL", QSqlError::StatementError, "57014", false},
        {"PostgreSQL lock not available 55P03", "QPSQL", QSqlError::StatementError, "55P03", false},
        {"PostgreSQL unique violation 23505", "QPSQL", QSqlError::StatementError, "23505", false},
        {"PostgreSQL closed connection, no code", "QPSQL", QSqlError::StatementError, "", false},
        {"ODBC communication link failure 08S01", "QODBC", QSqlError::StatementError, "08S01", true},
        {"ODBC several records, one a link failure", "QODBC", QSqlError::StatementError, "01000;08S01", true},
        {"FreeTDS read from the server failed", "QODBC", QSqlError::StatementError, "20004", true},
        {"FreeTDS dead connection", "QODBC", QSqlError::StatementError, "20047", true},
        {"SQL Server connection reset", "QODBC", QSqlError::StatementError, "10054", true},
        {"FreeTDS timeout is no loss", "QODBC", QSqlError::StatementError, "20003", false},
        {"SQL Server lock timeout 1222", "QODBC", QSqlError::StatementError, "1222", false},
        {"SQL Server invalid object 208", "QODBC", QSqlError::StatementError, "208", false},
        {"ODBC login failed 28000 is a refusal", "QODBC", QSqlError::StatementError, "28000", false},
        {"SQLite trigger refusal filed as ConnectionError", "QSQLITE", QSqlError::ConnectionError, "19", false},
        {"SQLite busy", "QSQLITE", QSqlError::StatementError, "5", false},
        {"SQLite code 64 is not a SQL Server reset", "QSQLITE", QSqlError::StatementError, "64", false},
        {"SQL Server number on PostgreSQL means nothing", "QPSQL", QSqlError::StatementError, "20004", false},
        {"57P01 on ODBC is not PostgreSQL's", "QODBC", QSqlError::StatementError, "57P01", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both texts are the same for each row, so a verdict can only come from the type, the code
        // and the driver name, not from the wording of a message.
        const QSqlError error(QStringLiteral("driver text"), QStringLiteral("server text"), c.type,
                              QString::fromLatin1(c.code));
        EXPECT_EQ(db::isConnectionLoss(error, QString::fromLatin1(c.driver)), c.lost);
    }
}
