#include "fingerprint/screens/DuplicateFinger.h"

#include "core/db/Dialect.h"
#include "core/db/Query.h"
#include "fingerprint/biometrics/Biometrics.h"
#include "fingerprint/screens/ScreenParts.h"
#include "util/HexCodec.h"
#include "util/Log.h"

#include <QDebug>

namespace gp::duplicatefinger {
namespace {

// Columns: code, name, template, whether the row is the one being enrolled. The server decides the
// last with the same comparison the save's WHERE uses (collation, trailing blanks), so exactly the
// rows the save would write count as the person's own.
QString usersQuery()
{
    return QStringLiteral("SELECT namauser, namauser, kodefinger, CASE WHEN %1 THEN 1 ELSE 0 END FROM TBLUSER")
        .arg(db::dialect().equalsIgnoringTrailingBlanks(QStringLiteral("namauser")));
}
const QString kAos =
    QStringLiteral("SELECT kode, nama, fingerdata, CASE WHEN kode = ? THEN 1 ELSE 0 END FROM FINGERAO");

struct Gallery {
    QList<biometrics::Template> templates;
    QStringList holders;
};

Gallery othersOf(Enrolee enrolee, const QString& ownCode)
{
    const bool user = enrolee == Enrolee::User;
    QSqlQuery rows = db::execute(user ? usersQuery() : kAos, {ownCode});
    Gallery gallery;
    while (rows.next()) {
        if (rows.value(3).toInt() != 0)
            continue;
        const QString hex = rows.value(2).toString();
        if (hex.trimmed().isEmpty())
            continue;
        biometrics::Template stored;
        try {
            stored = biometrics::importTemplate(mdlUTILS::hexToBytes(hex));
        } catch (const readers::ReaderError& e) {
            qWarning().noquote() << "gatepass: duplicate check skips a template that does not import:"
                                 << e.description();
            continue;
        }
        gallery.templates.append(stored);
        const QString code = rows.value(0).toString();
        gallery.holders << (user ? screenparts::rightTrimmed(code)
                                 : screenparts::nameWithCode(rows.value(1).toString().trimmed(), code));
    }
    return gallery;
}

} // namespace

std::optional<QString> otherHolder(Enrolee enrolee, const QString& ownCode, const QString& templateHex)
{
    const biometrics::Template enrolled = biometrics::importTemplate(mdlUTILS::hexToBytes(templateHex));
    const Gallery gallery = othersOf(enrolee, ownCode);
    if (gallery.templates.isEmpty())
        return std::nullopt;
    // Each sample is put to the station as one touch: the record is refused when the station would give any of
    // them to someone else. A sample reaching the threshold counts however close the runner-up: a finger that two
    // records hold would make the station's answer depend on which of them scores higher.
    std::optional<biometrics::Identification> strongest;
    for (const biometrics::Identification& found : biometrics::identifyEachSample(gallery.templates, enrolled)) {
        if (found.best >= 0 && found.bestScore >= found.threshold &&
            (!strongest || found.bestScore > strongest->bestScore))
            strongest = found;
    }
    if (!strongest)
        return std::nullopt;
    log::event(
        QStringLiteral("enrolment refused: the finger is enrolled for %1").arg(gallery.holders.at(strongest->best)),
        ownCode);
    return gallery.holders.at(strongest->best);
}

bool refused(QWidget* parent, Enrolee enrolee, const QString& ownCode, const QString& templateHex)
{
    const std::optional<QString> holder = otherHolder(enrolee, ownCode, templateHex);
    if (!holder)
        return false;
    screenparts::information(parent, screenparts::kInformasi, kAlreadyEnrolled.arg(*holder));
    return true;
}

} // namespace gp::duplicatefinger
