#include "LoadStation.h"

#include "core/Startup.h"
#include "fingerprint/readers/ReaderBackendFactory.h"
#include "fingerprint/readers/SimulatedReader.h"
#include "station/StartupErrors.h"
#include "station/StationController.h"
#include "station/formFINGER.h"
#include "station/multi/formFINGER.h"
#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace gp::load {
namespace {

// How long a station that has finished touching keeps its screen open, so that the checker
// sees the rows as a running station leaves them (the three-database station withdraws its
// unused keys when it closes). The driver normally ends it sooner.
constexpr int kLingerMs = 120000;
constexpr int kGoTimeoutMs = 300000;

} // namespace

LoadStation::LoadStation(const Options& options) : m_options(options), m_journal(options.journal)
{
    const LoadPeople people(options.stations, options.sharedUsers);
    if (options.seconds == 0)
        return;
    for (int i = 0; i < people.sharedUsers(); ++i)
        m_shared << Finger{people.sharedUser(i), LoadPeople::touches(people.fingerOf(people.sharedUser(i)))};
    for (int i = 0; i < LoadPeople::kOwnUsersPerStation; ++i) {
        const QString user = people.ownUser(options.station, i);
        m_own << Finger{user, LoadPeople::touches(people.fingerOf(user))};
    }
}

int LoadStation::run()
{
    // Nothing may wait for a click: every message is answered at once and goes to the journal.
    ui::MessageBox::setTestMode(true);
    m_reader = readers::installSimulatedReader();
    core::Edition edition;
    edition.threeDatabases = m_options.multi;
    edition.parameterFile = m_options.parameterFile;
    edition.errorNumber = station::startupErrorNumber;
    edition.showStation = [this](const settings::StationSettings&) {
        if (m_options.multi)
            drive<multi::formFINGER>();
        else
            drive<station::formFINGER>();
    };
    const int code = core::mdlMAIN(edition);
    journalMessages();
    m_journal.event(QStringLiteral("exit"), QString::number(code));
    return code;
}

template <class Screen> void LoadStation::drive()
{
    Screen screen;
    m_journal.event(QStringLiteral("ready"));
    m_start = waitForGo();
    m_journal.event(QStringLiteral("load-start"));
    watchFreezes();
    try {
        screen.load();
    } catch (const std::exception& e) {
        m_journal.event(QStringLiteral("load-failed"), QString::fromUtf8(e.what()));
        throw;
    }
    m_journal.event(QStringLiteral("load-end"));
    journalMessages();
    if (m_options.seconds > 0)
        touchLoop(screen.controller());
}

void LoadStation::watchFreezes()
{
    // Lives as long as the run: the screen's load and every touch run on this event loop.
    auto* beat = new QTimer(QCoreApplication::instance());
    beat->setTimerType(Qt::PreciseTimer);
    auto last = std::make_shared<qint64>(Journal::now());
    QObject::connect(beat, &QTimer::timeout, beat, [this, last] {
        const qint64 now = Journal::now();
        if (now - *last > kBeatMs + kFreezeJournalMs)
            m_journal.event(QStringLiteral("freeze"), QString::number(now - *last - kBeatMs));
        *last = now;
    });
    beat->start(kBeatMs);
}

void LoadStation::touchLoop(station::StationController& station)
{
    const qint64 end = m_start + qint64(m_options.seconds) * 1000;
    const qint64 period = m_options.periodMs;
    QEventLoop loop;
    QTimer next;
    next.setSingleShot(true);
    // Coarse timers may fire 5 % of the interval late, which would spread the stations' touches apart.
    next.setTimerType(Qt::PreciseTimer);
    int slot = 0;
    // The event loop runs between touches, so the station's own timers work as in the program.
    QObject::connect(&next, &QTimer::timeout, &loop, [&] {
        touch(station, slot, m_start + qint64(slot) * period);
        const qint64 now = Journal::now();
        slot = period > 0 ? int(std::max<qint64>(slot + 1, (now - m_start) / period + 1)) : slot + 1;
        const qint64 at = m_start + slot * period;
        if ((period > 0 ? at : now) >= end) {
            m_journal.event(QStringLiteral("end"));
            QTimer::singleShot(kLingerMs, &loop, &QEventLoop::quit);
            return;
        }
        next.start(int(std::max<qint64>(0, at - now)));
    });
    next.start(0);
    loop.exec();
}

const LoadStation::Finger& LoadStation::fingerFor(int slot) const
{
    if (!m_shared.isEmpty() && slot % 2 == 0)
        return m_shared[(slot / 2) % m_shared.size()];
    return m_own[(slot / 2) % m_own.size()];
}

void LoadStation::touch(station::StationController& station, int slot, qint64 slotTime)
{
    const Finger& finger = fingerFor(slot);
    TouchRecord record;
    record.touched = finger.user;
    record.start = Journal::now();
    // Without slots the touch is made when it is delivered.
    record.taken = m_options.periodMs > 0 ? std::min(slotTime, record.start) : record.start;
    m_reader->reader()->touch(finger.touches[(slot / 4) % finger.touches.size()], 0, record.taken);
    record.end = Journal::now();
    record.user = station.userText();
    record.key = station.keyText();
    record.event = station.eventText();
    record.red = station.eventColour() == station::StationController::kRed;
    m_journal.touch(record);
    journalMessages();
}

qint64 LoadStation::waitForGo()
{
    QFile go(m_options.goFile);
    for (int waited = 0; !go.exists(); waited += 5) {
        if (waited > kGoTimeoutMs)
            throw std::runtime_error("no go file: " + m_options.goFile.toStdString());
        QThread::msleep(5);
    }
    if (!go.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + m_options.goFile.toStdString());
    const qint64 start = go.readAll().trimmed().toLongLong();
    const qint64 wait = start - Journal::now();
    if (wait > 0)
        QThread::msleep(static_cast<unsigned long>(wait));
    return start;
}

void LoadStation::journalMessages()
{
    const QList<ui::MessageBox::Shown> shown = ui::MessageBox::shown();
    for (; m_messagesLogged < shown.size(); ++m_messagesLogged)
        m_journal.event(QStringLiteral("message"),
                        shown[m_messagesLogged].title + QStringLiteral(": ") + shown[m_messagesLogged].text);
}

} // namespace gp::load
