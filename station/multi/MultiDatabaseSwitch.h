#pragma once
// The finance database the three-database station works in: one of DBAR1, DBAR2, DBAR3, chosen
// on screen. A switch points gDB at the chosen database, reopens the shared connection there
// through openConnection and creates the station's work tables when they are missing, since a
// finance database the station has never worked in may lack them.

#include <QString>
#include <QStringList>

class QWidget;

namespace gp::multi {

inline constexpr int kDatabaseCount = 3;

// dbTag of a choice: "AR", "AR2", "AR3".
QString databaseTag(int index);

class DatabaseSwitch
{
public:
    enum class Result { Connected, ConnectionFailed, TablesFailed };

    // The DBAR1..DBAR3 values as start-up read them. gDB follows the choice afterwards, so the
    // first name is kept here.
    explicit DatabaseSwitch(const QStringList& databases);
    // {gDB, gDB2, gDB3}.
    static DatabaseSwitch fromGlobals();

    // -1 before the first switch.
    int index() const { return m_index; }
    QString dbTag() const { return m_index < 0 ? QString() : databaseTag(m_index); }
    QString database(int index) const { return m_databases.value(index); }

    // gDB and dbTag follow `index` whatever happens next. The previous connection is always
    // closed first, so nothing keeps reading or writing the database left behind. A failed
    // connection is reported here with openConnection's message, and so is a test for the work
    // tables that the server did not answer (a table held locked); a failure to create a work
    // table is reported too (title "Error"). None ends the station.
    Result switchTo(int index, QWidget* parent);

private:
    QStringList m_databases;
    int m_index = -1;
};

} // namespace gp::multi
