#include "LoadPeople.h"

#include "fingerprint/biometrics/Biometrics.h"
#include "fingerprint/readers/FingerImageFile.h"
#include "fingerprint/synthetic/SyntheticFinger.h"
#include "util/HexCodec.h"

namespace gp::load {
namespace {

// Fixed, so the stations touch the very fingers the preparation enrolled.
constexpr std::uint64_t kSeed = 4242;

} // namespace

LoadPeople::LoadPeople(int stations, int sharedUsers) : m_stations(stations), m_shared(sharedUsers)
{
}

QString LoadPeople::sharedUser(int index) const
{
    return QStringLiteral("SHARED%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

QString LoadPeople::ownUser(int station, int index) const
{
    return QStringLiteral("ST%1U%2").arg(station, 2, 10, QLatin1Char('0')).arg(index + 1);
}

QStringList LoadPeople::allUsers() const
{
    QStringList users;
    for (int i = 0; i < m_shared; ++i)
        users << sharedUser(i);
    for (int s = 1; s <= m_stations; ++s)
        for (int i = 0; i < kOwnUsersPerStation; ++i)
            users << ownUser(s, i);
    return users;
}

int LoadPeople::fingerOf(const QString& user) const
{
    return int(allUsers().indexOf(user)) + 1;
}

QList<QImage> LoadPeople::touches(int finger)
{
    const engine::SyntheticFinger synthetic(kSeed, finger);
    return {readers::toQImage(synthetic.impression(kEnrolImpressions + 1)),
            readers::toQImage(synthetic.impression(kEnrolImpressions + 2))};
}

QString LoadPeople::enrolledHex(int finger)
{
    const engine::SyntheticFinger synthetic(kSeed, finger);
    QList<biometrics::FeatureExtraction> samples;
    for (int i = 1; i <= kEnrolImpressions; ++i) {
        readers::RawSample raw;
        raw.image = readers::toQImage(synthetic.impression(i));
        samples << biometrics::extractFeatures(raw);
    }
    return mdlUTILS::bytesToHex(biometrics::enrolTemplate(samples).Export());
}

} // namespace gp::load
