#include "fingerprint/readers/ReaderBackendFactory.h"

#include "fingerprint/readers/ReaderError.h"
#include "fingerprint/readers/SimulatedReader.h"
#ifdef GATEPASS_HAVE_LIBFPRINT
#include "fingerprint/readers/LibfprintBackend.h"
#endif

namespace gp::readers {
namespace {

// "No reader": the station shows "FingerPrint Belum Terpasang !!!" and nothing ever arrives.
class NoReaderBackend : public ReaderBackend
{
public:
    QList<Reader*> readers() const override { return {}; }
    QString kind() const override { return QString(); }
};

std::unique_ptr<ReaderBackend>& processBackend()
{
    static std::unique_ptr<ReaderBackend> backend;
    return backend;
}

} // namespace

std::unique_ptr<ReaderBackend> createReaderBackend(const settings::ReaderSettings& settings)
{
    if (settings.driver == QLatin1String("simulated"))
        return std::make_unique<SimulatedBackend>(settings);
#ifdef GATEPASS_HAVE_LIBFPRINT
    if (settings.driver == QLatin1String("libfprint"))
        return std::make_unique<LibfprintBackend>(settings);
    // Without a choice libfprint still runs with no reader attached: the list is empty ("no reader") and a
    // reader plugged in later is picked up.
    if (settings.driver.isEmpty())
        return std::make_unique<LibfprintBackend>(settings);
#else
    if (settings.driver == QLatin1String("libfprint"))
        throw ReaderError(kErrorNotAvailable, QStringLiteral("Program ini dibuat tanpa dukungan libfprint"));
    if (settings.driver.isEmpty())
        return std::make_unique<NoReaderBackend>();
#endif
    throw ReaderError(kErrorNotAvailable, QStringLiteral("Jenis reader tidak dikenal: %1").arg(settings.driver));
}

ReaderBackend& readerBackend()
{
    auto& backend = processBackend();
    if (!backend)
        backend = createReaderBackend(settings::ReaderSettings::load());
    return *backend;
}

void setReaderBackend(std::unique_ptr<ReaderBackend> backend)
{
    processBackend() = std::move(backend);
}

void resetReaderBackend()
{
    processBackend().reset();
}

SimulatedBackend* installSimulatedReader(const settings::ReaderSettings& settings)
{
    settings::ReaderSettings s = settings;
    s.driver = QStringLiteral("simulated");
    auto backend = std::make_unique<SimulatedBackend>(s);
    SimulatedBackend* raw = backend.get();
    setReaderBackend(std::move(backend));
    return raw;
}

} // namespace gp::readers
