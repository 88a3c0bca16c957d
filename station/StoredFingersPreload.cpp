#include "station/StoredFingersPreload.h"

#include "core/db/DbError.h"
#include "core/db/Query.h"
#include "fingerprint/biometrics/Biometrics.h"
#include "station/StoredFingers.h"
#include "util/HexCodec.h"

#include <QDebug>

#include <vector>

namespace gp::station {

void importIntoCache(const QList<QString>& hex, const std::atomic<bool>& cancelled)
{
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i = next++; i < hex.size() && !cancelled; i = next++) {
            try {
                biometrics::importTemplate(mdlUTILS::hexToBytes(hex.at(i)));
            } catch (const readers::ReaderError&) {
                // The touches skip and log it.
            } catch (const std::exception& e) {
                qWarning().noquote() << "gatepass: preparing the stored fingers stopped:" << e.what();
                return;
            }
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < importThreads(); ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers)
        t.join();
}

StoredFingersPreload::~StoredFingersPreload()
{
    cancel();
}

void StoredFingersPreload::start(Department department, const QSqlDatabase& db)
{
    cancel();
    QList<QString> hex;
    try {
        QSqlQuery rows =
            db::execute(department == Department::Finance ? QStringLiteral("SELECT kodefinger FROM TBLUSER")
                                                          : QStringLiteral("SELECT fingerdata FROM FINGERAO"),
                        {}, db);
        while (rows.next()) {
            QString text = rows.value(0).toString();
            if (!text.isEmpty())
                hex.append(std::move(text));
        }
    } catch (const db::DbError& e) {
        qWarning().noquote() << "gatepass: the stored fingers are read at the first touch instead:" << e.what();
        return;
    }
    m_cancelled = false;
    m_thread = std::thread([this, hex = std::move(hex)] { importIntoCache(hex, m_cancelled); });
}

void StoredFingersPreload::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void StoredFingersPreload::cancel()
{
    m_cancelled = true;
    wait();
}

} // namespace gp::station
