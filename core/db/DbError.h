#pragma once
// A failed database call: the driver's text and the statement it was running. description()
// is what a screen shows after its fixed Indonesian message ("... gagal !" + CRLF + description).

#include <stdexcept>

#include <QString>

class QSqlError;

namespace gp::db {

class DbError : public std::runtime_error
{
public:
    DbError(const QString& driverText, const QString& statement, bool connectionLost = false);
    DbError(const QSqlError& error, const QString& statement, bool connectionLost = false);

    // The driver's error text (what a message box shows).
    QString description() const { return m_driverText; }
    QString statement() const { return m_statement; }
    // The driver's native code of the failure (PostgreSQL SQLSTATE, SQL Server error number,
    // SQLite result code), empty when the failure did not come from the driver.
    QString nativeCode() const { return m_nativeCode; }
    // The connection is gone (server stopped or restarted, network down) and was not reopened:
    // the statement did not complete, and the next one on that connection reopens it first.
    bool connectionLost() const { return m_connectionLost; }
    // Writes the failure to the log; done when raised, except inside an UnloggedProbe.
    void log() const;

private:
    QString m_driverText;
    QString m_statement;
    QString m_nativeCode;
    bool m_connectionLost = false;
};

// While one lives on this thread, a failed statement is not logged when raised: a probe whose failure is an
// answer ("no such table" from a table test) is no failure. The prober logs, with DbError::log(), the
// failures it passes on.
class UnloggedProbe
{
public:
    UnloggedProbe();
    ~UnloggedProbe();
    UnloggedProbe(const UnloggedProbe&) = delete;
    UnloggedProbe& operator=(const UnloggedProbe&) = delete;
};

} // namespace gp::db
