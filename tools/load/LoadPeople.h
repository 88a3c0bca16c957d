#pragma once
// Who the load run's stations touch: users every station shares, and users of one station
// alone. Each user is enrolled from a synthetic finger of their own, so a touch identifies
// exactly one user and the journal can tell who was meant.

#include <QImage>
#include <QString>
#include <QStringList>

namespace gp::load {

class LoadPeople
{
public:
    // Users of one station alone; the shared users come first in the finger numbering.
    static constexpr int kOwnUsersPerStation = 2;
    // Impressions 1 to 4 enrol; touches use the others.
    static constexpr int kEnrolImpressions = 4;

    LoadPeople(int stations, int sharedUsers);

    int stations() const { return m_stations; }
    int sharedUsers() const { return m_shared; }
    // "SHARED01", ... touched by every station.
    QString sharedUser(int index) const;
    // "ST03U1", ... touched by station `station` (1-based) only.
    QString ownUser(int station, int index) const;
    QStringList allUsers() const;

    // The synthetic finger enrolled for `user`.
    int fingerOf(const QString& user) const;
    // The touches offered for a finger: impressions 5 and 6, as the reader delivers them.
    static QList<QImage> touches(int finger);
    // The stored form (hex text) of the user's finger enrolled from impressions 1 to 4.
    static QString enrolledHex(int finger);

private:
    int m_stations;
    int m_shared;
};

} // namespace gp::load
