/*
 * Prepares the PostgreSQL database that a load run works on and disturbs it while stations use it.
 * create() builds the tables, enrols the users and then installs triggers that copy each write to
 * GENERATE and HISGENERATE into load_audit, the record the later check reads. The other methods
 * plant old rows, age or lock the shared users' rows and store station settings. The database work
 * goes through one named connection owned by the object.
 */
#include "LoadDatabase.h"

#include "core/db/Connection.h"
#include "core/db/Dialect.h"
#include "core/db/FinanceSchema.h"
#include "core/db/Query.h"
#include "core/db/mdlFIELD.h"
#include "core/settings/BranchParameterFile.h"
#include "core/settings/SessionGlobals.h"
#include "core/settings/StationSettings.h"
#include "station/KeyGenerator.h"

#include <QThread>

#include <future>
#include <vector>

namespace gp::load {
namespace {

// The audit keeps what identifies a key row (user, key, TGL_IN) before and after each write.
const QStringList kAuditSql = {
    QStringLiteral("CREATE TABLE load_audit (id BIGSERIAL PRIMARY KEY, at TIMESTAMP(3) NOT NULL DEFAULT "
                   "clock_timestamp(), tbl TEXT NOT NULL, op TEXT NOT NULL, userid TEXT, old_key TEXT, new_key TEXT, "
                   "old_tgl_in TIMESTAMP, new_tgl_in TIMESTAMP)"),
    QStringLiteral("CREATE FUNCTION load_audit_row() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                   "IF TG_OP = 'INSERT' THEN "
                   "INSERT INTO load_audit (tbl, op, userid, new_key, new_tgl_in) "
                   "VALUES (TG_TABLE_NAME, TG_OP, NEW.userid, NEW.mykey, NEW.tgl_in); "
                   "ELSIF TG_OP = 'UPDATE' THEN "
                   "INSERT INTO load_audit (tbl, op, userid, old_key, new_key, old_tgl_in, new_tgl_in) "
                   "VALUES (TG_TABLE_NAME, TG_OP, NEW.userid, OLD.mykey, NEW.mykey, OLD.tgl_in, NEW.tgl_in); "
                   "ELSE "
                   "INSERT INTO load_audit (tbl, op, userid, old_key, old_tgl_in) "
                   "VALUES (TG_TABLE_NAME, TG_OP, OLD.userid, OLD.mykey, OLD.tgl_in); "
                   "END IF; RETURN NULL; END $$"),
    QStringLiteral("CREATE TRIGGER load_audit AFTER INSERT OR UPDATE OR DELETE ON GENERATE "
                   "FOR EACH ROW EXECUTE FUNCTION load_audit_row()"),
    QStringLiteral("CREATE TRIGGER load_audit AFTER INSERT OR UPDATE OR DELETE ON HISGENERATE "
                   "FOR EACH ROW EXECUTE FUNCTION load_audit_row()"),
};

} // namespace

// The initialiser of m_db reads m_connectionName, and members are initialised in the order of
// their declaration, so the name has to be declared first in the class.
LoadDatabase::LoadDatabase(const QString& server, const QString& database, const QString& user)
    : m_connectionName(QStringLiteral("gatepass-load")),
      m_db(db::openDatabase(m_connectionName, server, database, user, QString()))
{
}

LoadDatabase::~LoadDatabase()
{
    // Qt wants no QSqlDatabase object left on a connection when it is removed, so the member is
    // replaced by an empty one before removeDatabase().
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void LoadDatabase::create(const LoadPeople& people)
{
    db::createFinanceSchema(m_db);
    mdlFIELD::createWorkTables(m_db);
    const QStringList users = people.allUsers();
    // Enrolment is the slow part; each finger is independent.
    std::vector<std::future<QString>> templates;
    // Starts one thread per user. fingerOf() runs here on the calling thread, and only the
    // enrolment runs on the new one. Templates stay in the order of users, so index i below joins
    // a name with its own template.
    for (const QString& user : users)
        templates.push_back(std::async(std::launch::async, &LoadPeople::enrolledHex, people.fingerOf(user)));
    db::Transaction transaction(m_db);
    for (qsizetype i = 0; i < users.size(); ++i)
        db::execute(QStringLiteral("INSERT INTO TBLUSER (namauser, level, kodefinger) VALUES (?, ?, ?)"),
                    {users[i], 4, templates[size_t(i)].get()}, m_db);
    transaction.commit();
    // Comes after the tables have been created, because a trigger can only be attached to a table
    // that exists.
    installAudit();
}

void LoadDatabase::installAudit()
{
    // PostgreSQL can roll back CREATE statements, so the audit appears as a whole or not at all.
    // The list runs in order, because the triggers name the function created before them.
    db::Transaction transaction(m_db);
    for (const QString& sql : kAuditSql)
        db::execute(sql, {}, m_db);
    transaction.commit();
}

void LoadDatabase::addRowsOfYesterday(int rows)
{
    // A null string variant, bound as SQL NULL, stands for a key that nobody has taken up.
    const QVariant pending(QMetaType(QMetaType::QString));
    const QVariant statuses[] = {pending, QStringLiteral("IN"), QStringLiteral("OUT")};
    db::Transaction transaction(m_db);
    // Four rows give OLD001 to OLD004 with the statuses NULL, IN, OUT and NULL again. Each TGL_IN
    // lies one day and i seconds back, so the times differ and fall on an earlier day. The OLD
    // prefix is what LoadCheck uses to tell these rows from the stations' writes.
    for (int i = 0; i < rows; ++i)
        db::execute(QStringLiteral("INSERT INTO GENERATE (USERID, MYKEY, STATUS, TGL_IN) VALUES (?, ?, ?, ") +
                        db::dialectFor(m_db).serverStampSql() +
                        QStringLiteral(" - INTERVAL '1 day' - ? * INTERVAL '1 second')"),
                    {QStringLiteral("OLD%1").arg(i + 1, 3, 10, QLatin1Char('0')), mdlGENERATE::generateKey(),
                     statuses[i % 3], i},
                    m_db);
    transaction.commit();
}

int LoadDatabase::ageSharedRows(const LoadPeople& people)
{
    // Like a finance application, this session waits for rows another session holds as long as it takes.
    db::execute(QStringLiteral("SET lock_timeout = 0"), {}, m_db);
    // SET lasts for the session, so both limits stay off for later calls on this connection too,
    // holdSharedRows() included.
    db::execute(QStringLiteral("SET statement_timeout = 0"), {}, m_db);
    int rows = 0;
    // No transaction is opened here, so unless the caller has one, each update commits by itself
    // and its row lock ends before the next user's turn. A user without rows adds 0.
    for (int i = 0; i < people.sharedUsers(); ++i)
        rows += db::execute(QStringLiteral("UPDATE GENERATE SET TGL_IN = TGL_IN - INTERVAL '1 day' WHERE USERID = ?"),
                            {people.sharedUser(i)}, m_db)
                    .numRowsAffected();
    return rows;
}

void LoadDatabase::holdSharedRows(const LoadPeople& people, int seconds)
{
    db::Transaction transaction(m_db);
    // FOR UPDATE locks rows that exist; a shared user without a row is not held.
    for (int i = 0; i < people.sharedUsers(); ++i)
        db::execute(QStringLiteral("SELECT USERID FROM GENERATE WHERE USERID = ? FOR UPDATE"), {people.sharedUser(i)},
                    m_db);
    // Blocks the calling thread with the transaction open, which is what keeps the locks. The
    // commit changes no data and only releases them.
    QThread::sleep(static_cast<unsigned long>(seconds));
    transaction.commit();
}

void LoadDatabase::writeStationSettings(const QString& parameterFile, const QString& server, const QString& database,
                                        const QString& user)
{
    // gAppName is a global, so the new value stays in force for the whole process after this call.
    gAppName = settings::readBranchParameterLine(parameterFile);
    settings::StationSettings s;
    s.server = server;
    // All three database names are the same, so a station that works with three databases meets
    // the same tables, and the same audit, through each.
    s.database = database;
    s.database2 = database;
    s.database3 = database;
    s.user = user;
    settings::saveStationSettings(s);
}

} // namespace gp::load
