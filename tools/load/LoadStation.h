#pragma once
// One station of a load run, in a process of its own as at a branch: the program's start-up
// (branch parameter file, settings, the shared connection) and the real station screen, with
// the simulated reader touched on a schedule. What the screen shows after each touch goes to
// the journal.
//
// Schedule: touches fall on slots of `periodMs` counted from the common start time, so all
// stations touch at the same moments; even slots touch a shared user (the same one at every
// station), odd slots one of the station's own users. A touch that takes longer than a slot
// makes the station skip to the next free slot. Period 0 touches one after the other.
//
// Start: the station prepares everything, writes "ready" and waits for the go file, which
// holds the common start time; the screen's load (with its housekeeping) runs at that moment
// at every station.
//
// Freezes: a timer beats every kBeatMs on the window's event loop; a beat that comes more than
// kFreezeJournalMs late means the window could not redraw for that long, and goes to the journal
// as event "freeze" with the milliseconds. A touch is stamped with its slot's time, so one that the
// window could only take later shows how long it waited.

#include "Journal.h"
#include "LoadPeople.h"

#include <QImage>
#include <QList>

namespace gp::readers {
class SimulatedBackend;
}
namespace gp::station {
class StationController;
}

namespace gp::load {

class LoadStation
{
public:
    struct Options {
        QString parameterFile;
        QString journal;
        QString goFile;
        bool multi = false; // the three-database station instead of gatepass's
        int station = 1;    // 1-based
        int stations = 1;
        int sharedUsers = 0;
        int seconds = 0; // 0: load (housekeeping) only
        int periodMs = 200;
    };

    explicit LoadStation(const Options& options);
    // Runs start-up with this station; returns the start-up's exit code.
    int run();

private:
    struct Finger {
        QString user;
        QList<QImage> touches;
    };

    static constexpr int kBeatMs = 50;
    static constexpr int kFreezeJournalMs = 1000;

    template <class Screen> void drive();
    void watchFreezes();
    void touchLoop(station::StationController& station);
    void touch(station::StationController& station, int slot, qint64 slotTime);
    const Finger& fingerFor(int slot) const;
    qint64 waitForGo();
    void journalMessages();

    Options m_options;
    Journal m_journal;
    readers::SimulatedBackend* m_reader = nullptr;
    QList<Finger> m_shared;
    QList<Finger> m_own;
    qint64 m_start = 0;
    qsizetype m_messagesLogged = 0;
};

} // namespace gp::load
