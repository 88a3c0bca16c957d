/*
 * Runs a throwaway PostgreSQL cluster for one object. The first start() finds the binaries'
 * cluster missing, so initialise() prepares the folder, runs initdb and picks a port; pg_ctl and
 * createdb follow. A later start() after stopImmediately() reuses that data folder and port. The
 * PostgreSQL programs go through run(), which records a failure in m_problem, while m_running and
 * m_initialised decide which steps are still due.
 */
#include "tests/support/PrivatePostgres.h"

#include "tests/support/LoopbackPort.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace gp::test {
namespace {

QString postgresBinaries()
{
    // Sorted by name as text, not by number, so "14" comes before "16" but "9.6" after both; the
    // first with an executable initdb wins.
    const QFileInfoList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& version : versions) {
        const QString bin = version.filePath() + QStringLiteral("/bin");
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable())
            return bin;
    }
    return QString();
}

bool asRoot()
{
#ifdef _WIN32
    return false;
#else
    return ::geteuid() == 0;
#endif
}

} // namespace

PrivatePostgres::PrivatePostgres() : m_bin(postgresBinaries())
{
}

PrivatePostgres::~PrivatePostgres()
{
    // The server must be down before the members are destroyed, because m_dir then removes the
    // folder it works in.
    if (m_running)
        run(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
}

bool PrivatePostgres::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    const QString path = m_bin + u'/' + program;
    // The "--" ends runuser's own options, so that -D and the like reach the program.
    if (asRoot())
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), path} +
                          arguments);
    else
        process.start(path, arguments);
    // A program that does not start, takes over 60 s, crashes or exits nonzero counts as failed.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_problem = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    return true;
}

bool PrivatePostgres::initialise()
{
    if (m_bin.isEmpty()) {
        m_problem = QStringLiteral("PostgreSQL (initdb) is not installed");
        return false;
    }
    if (!m_dir.isValid()) {
        m_problem = QStringLiteral("no temporary folder");
        return false;
    }
    // QTemporaryDir creates the folder for its owner alone; group and others may now read and
    // enter it.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    if (asRoot() && QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres"), m_dir.path()}) != 0) {
        m_problem = QStringLiteral("cannot give the folder to the postgres user");
        return false;
    }
    if (!run(QStringLiteral("initdb"), {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")),
                                        QStringLiteral("-U"), user(), QStringLiteral("-A"), QStringLiteral("trust"),
                                        QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale")}))
        return false;
    m_port = freeLoopbackPort();
    return m_port != 0;
}

bool PrivatePostgres::start()
{
    if (m_running)
        return true;
    if (!m_initialised && !initialise())
        return false;
    // The socket goes to the temporary folder, not the system's. Going without fsync suits an
    // immediate stop: the server dies but the operating system does not, so written data is still
    // there for recovery.
    const QString options = QStringLiteral("-h 127.0.0.1 -p %1 -k %2 -c fsync=off").arg(m_port).arg(m_dir.path());
    // With -w pg_ctl returns once the server is ready, so createdb can connect straight after.
    if (!run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")),
                                        QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")),
                                        QStringLiteral("-w"), QStringLiteral("-o"), options, QStringLiteral("start")}))
        return false;
    m_running = true;
    if (!m_initialised) {
        if (!run(QStringLiteral("createdb"), {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                              QString::number(m_port), QStringLiteral("-U"), user(), database()}))
            return false;
        m_initialised = true;
    }
    return true;
}

bool PrivatePostgres::stopImmediately()
{
    if (!m_running)
        return true;
    m_running = false;
    return run(QStringLiteral("pg_ctl"),
               {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
                QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
}

} // namespace gp::test
